#include "LinkPlacement.h"

#include "FormatString.h"
#include "Truncate.h"

#include <cstdint>

namespace {

// Sums and differences of reported values are made in 64 bits; one that leaves
// the 32-bit range is reported as 0 like any other value that cannot be had.
int Narrow(int64_t value) { return (value > INT32_MAX || value < INT32_MIN) ? 0 : static_cast<int>(value); }

// The native size as the report takes it: the settings' int, read as unsigned.
float NativeSide(int side) { return static_cast<float>(static_cast<unsigned>(side)); }

}  // namespace

PlacementReport ComputePlacementReport(const PlacementRecord& p, float s, int outputWidth, int outputHeight) {
    const float bw = NativeSide(p.width);
    const float bh = NativeSide(p.height);
    PlacementReport r;
    r.baseWidth = outputWidth;
    r.baseHeight = outputHeight;
    r.locationX = TruncateToInt(p.x / s);
    r.locationY = TruncateToInt(p.y / s);
    // Even sizes: clear the lowest bit.
    const int ww = TruncateToInt(p.cx / s) & ~1;
    const int wh = TruncateToInt(p.cy / s) & ~1;
    r.windowWidth = ww;
    r.windowHeight = wh;

    const float kx = p.cx / bw / s;
    const float ky = p.cy / bh / s;

    // An uncropped picture has no shear at all, even with a negative displayed
    // size, whose clamps below would otherwise give the origin a value.
    if (p.cropLeft == 0.0f && p.cropTop == 0.0f && p.cropRight == 0.0f && p.cropBottom == 0.0f) return r;

    int64_t ox = 0, oy = 0, sw = 0, sh = 0;
    {
        ox = TruncateToInt(p.cropLeft * kx);
        oy = TruncateToInt(p.cropTop * ky);
        sw = p.cropRight != 0.0f ? TruncateToInt((bw - p.cropLeft - p.cropRight) * kx) : Narrow(int64_t(ww) - ox);
        sh = p.cropBottom != 0.0f ? TruncateToInt((bh - p.cropTop - p.cropBottom) * ky) : Narrow(int64_t(wh) - oy);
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

std::string FormatPlacementLogLine(const PlacementRecord& p, float s) {
    return FormatString(
        "Vbasex:%d,Vbasey:%d,Vposx:%d,Vposy:%d,Vw:%d,Vh:%d,Vcropx:%d,Vcropy:%d,Vcropz:%d,"
        "Vcropw:%d,scale:%d \r\n",
        TruncateToInt(NativeSide(p.width)), TruncateToInt(NativeSide(p.height)), TruncateToInt(p.x), TruncateToInt(p.y),
        TruncateToInt(p.cx), TruncateToInt(p.cy), TruncateToInt(p.cropLeft), TruncateToInt(p.cropTop),
        TruncateToInt(p.cropRight), TruncateToInt(p.cropBottom), TruncateToInt(s));
}
