// What the service must be told about the guest picture's place: the ten
// window-info fields worked out from the item's settings, in single precision
// and truncated as the streamer's client does, written here independently of
// the plug-in so the two can be compared.
#pragma once

#include <array>
#include <cmath>
#include <string>

namespace e2e {

struct PlacementInputs {
    float width = 0, height = 0;  // the picture's own size
    float x = 0, y = 0, cx = 0, cy = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float scale = 1;
    int outputWidth = 0, outputHeight = 0;
};

// The field names in the order of the values below.
inline const std::array<const char*, 10>& PlacementFields() {
    static const std::array<const char*, 10> names = {
        "location_in_parent_x", "location_in_parent_y", "window_width", "window_height", "shear_origin_x",
        "shear_origin_y",       "shear_width",          "shear_height", "base_width",    "base_height"};
    return names;
}

inline std::array<int, 10> ExpectedPlacement(const PlacementInputs& in) {
    const float s = in.scale;
    int lx = static_cast<int>(in.x / s), ly = static_cast<int>(in.y / s);
    int ww = static_cast<int>(in.cx / s) & ~1, wh = static_cast<int>(in.cy / s) & ~1;
    const float kx = in.cx / in.width / s, ky = in.cy / in.height / s;
    int ox = 0, oy = 0, sw = 0, sh = 0;
    if (in.left != 0 || in.top != 0 || in.right != 0 || in.bottom != 0) {
        ox = static_cast<int>(in.left * kx);
        oy = static_cast<int>(in.top * ky);
        sw = in.right != 0 ? static_cast<int>((in.width - in.left - in.right) * kx) : ww - ox;
        sh = in.bottom != 0 ? static_cast<int>((in.height - in.top - in.bottom) * ky) : wh - oy;
        if (ox < 0) ox = 0;
    }
    if (ox > ww) ox = ww;
    if (oy < 0) oy = 0;
    if (oy > wh) oy = wh;
    if (sw < 0 || sh < 0) ox = oy = sw = sh = 0;
    if (ox + sw > ww) sw = ww - ox;
    if (oy + sh > wh) sh = wh - oy;
    return {lx, ly, ww, wh, ox, oy, sw, sh, in.outputWidth, in.outputHeight};
}

}  // namespace e2e
