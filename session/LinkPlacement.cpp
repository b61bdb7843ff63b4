#include "LinkPlacement.h"

#include "FormatString.h"

#include <cmath>
#include <cstdint>

int TruncateToInt(float value) {
    // 2^31 is exact in float; everything below it and at or above -2^31 fits.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) return 0;
    return static_cast<int>(value);
}

namespace {

// Sums and differences of reported values are made in 64 bits; one that leaves
// the 32-bit range is reported as 0 like any other value that cannot be had.
int Narrow(int64_t value) {
    return (value > INT32_MAX || value < INT32_MIN) ? 0 : static_cast<int>(value);
}

}  // namespace

namespace {

// The record in the float form the report is computed in.
struct Blocks {
    float baseWidth, baseHeight;  // the native size, from unsigned
    float x, y, cx, cy;
    float left, top, right, bottom;
};

Blocks BlocksOf(const PlacementRecord& record) {
    return {static_cast<float>(static_cast<unsigned>(record.width)),
            static_cast<float>(static_cast<unsigned>(record.height)),
            record.x, record.y, record.cx, record.cy,
            record.cropLeft, record.cropTop, record.cropRight, record.cropBottom};
}

}  // namespace

PlacementReport ComputePlacementReport(const PlacementRecord& record, float s, int outputWidth,
                                       int outputHeight) {
    const Blocks b = BlocksOf(record);
    PlacementReport r;
    r.baseWidth = outputWidth;
    r.baseHeight = outputHeight;
    r.locationX = TruncateToInt(b.x / s);
    r.locationY = TruncateToInt(b.y / s);
    // Even sizes: clear the lowest bit.
    const int ww = TruncateToInt(b.cx / s) & ~1;
    const int wh = TruncateToInt(b.cy / s) & ~1;
    r.windowWidth = ww;
    r.windowHeight = wh;

    const float kx = b.cx / b.baseWidth / s;
    const float ky = b.cy / b.baseHeight / s;

    // An uncropped picture has no shear at all, even with a negative displayed
    // size, whose clamps below would otherwise give the origin a value.
    if (b.left == 0.0f && b.top == 0.0f && b.right == 0.0f && b.bottom == 0.0f) return r;

    int64_t ox = 0, oy = 0, sw = 0, sh = 0;
    {
        ox = TruncateToInt(b.left * kx);
        oy = TruncateToInt(b.top * ky);
        sw = b.right != 0.0f ? TruncateToInt((b.baseWidth - b.left - b.right) * kx)
                             : Narrow(int64_t(ww) - ox);
        sh = b.bottom != 0.0f ? TruncateToInt((b.baseHeight - b.top - b.bottom) * ky)
                              : Narrow(int64_t(wh) - oy);
        if (ox < 0) ox = 0;
    }
    if (ox > ww) ox = ww;
    if (oy < 0) oy = 0;
    if (oy > wh) oy = wh;
    if (sw < 0 || sh < 0) ox = oy = sw = sh = 0;
    if (ox + sw > ww) sw = Narrow(int64_t(ww) - ox);
    if (oy + sh > wh) sh = Narrow(int64_t(wh) - oy);

    r.shearX = static_cast<int>(ox);
    r.shearY = static_cast<int>(oy);
    r.shearWidth = static_cast<int>(sw);
    r.shearHeight = static_cast<int>(sh);
    return r;
}

std::string FormatPlacementLogLine(const PlacementRecord& record, float s) {
    const Blocks b = BlocksOf(record);
    return FormatString(
        "Vbasex:%d,Vbasey:%d,Vposx:%d,Vposy:%d,Vw:%d,Vh:%d,Vcropx:%d,Vcropy:%d,Vcropz:%d,"
        "Vcropw:%d,scale:%d \r\n",
        TruncateToInt(b.baseWidth), TruncateToInt(b.baseHeight), TruncateToInt(b.x),
        TruncateToInt(b.y), TruncateToInt(b.cx), TruncateToInt(b.cy), TruncateToInt(b.left),
        TruncateToInt(b.top), TruncateToInt(b.right), TruncateToInt(b.bottom),
        TruncateToInt(s));
}
