#include "SpriteRasterizer.h"

#include <algorithm>
#include <cmath>

namespace {

double Margin(float value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

inline DWORD Channel(float value) {
    value += 0.5f;
    return value >= 255.0f ? 255u : value <= 0.0f ? 0u : static_cast<DWORD>(value);
}

}  // namespace

bool CSpriteRasterizer::BuildTaps(double start, double end, unsigned texels, double cropLow, double cropHigh,
                                  unsigned frameSize, std::vector<Tap>& taps, unsigned& firstPixel) {
    taps.clear();
    const double extent = end - start;
    if (!std::isfinite(start) || !std::isfinite(extent) || extent == 0.0) return false;
    const double low = cropLow;
    const double high = texels - cropHigh;
    if (!(high > low)) return false;

    // The part of the box that shows the texels left by the crop.
    double boxLow = start + low * extent / texels;
    double boxHigh = start + high * extent / texels;
    if (boxLow > boxHigh) std::swap(boxLow, boxHigh);
    const double first = std::min(std::max(std::ceil(boxLow - 0.5), 0.0), double(frameSize));
    const double last = std::min(std::max(std::ceil(boxHigh - 0.5), 0.0), double(frameSize));
    if (!(last > first)) return false;
    firstPixel = static_cast<unsigned>(first);
    const unsigned count = static_cast<unsigned>(last) - firstPixel;

    // Samples never reach into the cropped texels.
    const double minTexel = std::floor(low);
    const double maxTexel = std::min(std::ceil(high) - 1.0, double(texels - 1));
    const double texelsPerPixel = texels / extent;
    taps.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        const double centre = (firstPixel + i + 0.5 - start) * texelsPerPixel - 0.5;
        const double base = std::floor(centre);
        const double a = std::min(std::max(base, minTexel), maxTexel);
        const double b = std::min(std::max(base + 1.0, minTexel), maxTexel);
        taps[i] = {static_cast<unsigned>(a), static_cast<unsigned>(b), float(centre - base)};
    }
    return true;
}

void CSpriteRasterizer::Draw(const SpriteFrame& frame, const SpriteTexels& texels, const SpriteCrop& crop, DWORD color,
                             float x, float y, float x2, float y2) {
    if (!frame.pixels || !texels.pixels || texels.width == 0 || texels.height == 0) return;
    unsigned firstColumn = 0;
    unsigned firstRow = 0;
    if (!BuildTaps(x, x2, texels.width, Margin(crop.left), Margin(crop.right), frame.width, m_columns, firstColumn) ||
        !BuildTaps(y, y2, texels.height, Margin(crop.top), Margin(crop.bottom), frame.height, m_rows, firstRow))
        return;

    const float tintA = ((color >> 24) & 0xFF) / 255.0f;
    const float tintR = ((color >> 16) & 0xFF) / 255.0f;
    const float tintG = ((color >> 8) & 0xFF) / 255.0f;
    const float tintB = (color & 0xFF) / 255.0f;
    if (tintA == 0.0f) return;
    // Colours are weighted by their alpha before they are mixed, so transparent
    // texels lend no colour to their neighbours.
    const float scaleR = tintA * tintR / 255.0f;
    const float scaleG = tintA * tintG / 255.0f;
    const float scaleB = tintA * tintB / 255.0f;
    const int red = texels.bgra ? 2 : 0;
    const int blue = texels.bgra ? 0 : 2;

    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Tap& row = m_rows[r];
        const BYTE* top = texels.pixels + static_cast<size_t>(row.first) * texels.pitch;
        const BYTE* bottom = texels.pixels + static_cast<size_t>(row.second) * texels.pitch;
        const float wy = row.weight;
        DWORD* out = frame.pixels + static_cast<size_t>(firstRow + r) * frame.width + firstColumn;
        for (const Tap& column : m_columns) {
            const float wx = column.weight;
            const BYTE* p00 = top + column.first * 4;
            const BYTE* p01 = top + column.second * 4;
            const BYTE* p10 = bottom + column.first * 4;
            const BYTE* p11 = bottom + column.second * 4;
            const float a00 = p00[3] * (1.0f - wx) * (1.0f - wy);
            const float a01 = p01[3] * wx * (1.0f - wy);
            const float a10 = p10[3] * (1.0f - wx) * wy;
            const float a11 = p11[3] * wx * wy;
            const float alpha = (a00 + a01 + a10 + a11) * tintA;
            if (alpha <= 0.0f) {
                ++out;
                continue;
            }
            const float sr = (p00[red] * a00 + p01[red] * a01 + p10[red] * a10 + p11[red] * a11) * scaleR;
            const float sg = (p00[1] * a00 + p01[1] * a01 + p10[1] * a10 + p11[1] * a11) * scaleG;
            const float sb = (p00[blue] * a00 + p01[blue] * a01 + p10[blue] * a10 + p11[blue] * a11) * scaleB;
            const float keep = 1.0f - alpha / 255.0f;
            const DWORD d = *out;
            *out = Channel(alpha + ((d >> 24) & 0xFF) * keep) << 24 | Channel(sr + ((d >> 16) & 0xFF) * keep) << 16 |
                   Channel(sg + ((d >> 8) & 0xFF) * keep) << 8 | Channel(sb + (d & 0xFF) * keep);
            ++out;
        }
    }
}
