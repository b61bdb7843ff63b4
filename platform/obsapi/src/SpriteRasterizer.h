// Draws one texture stretched over a box of a 0xAARRGGBB frame: bilinear
// sampling, a tint, and "source over" blending. Pixels whose centre lies inside
// the box are drawn; the frame edge clips. Keeps its per-column tables between
// draws, so one rasterizer serves one drawing thread at a time.
#pragma once

#include <windows.h>

#include <vector>

struct SpriteFrame {
    DWORD* pixels;
    unsigned width;
    unsigned height;
};

struct SpriteTexels {
    const BYTE* pixels;  // 4 bytes a pixel, rows `pitch` bytes apart
    unsigned width;
    unsigned height;
    unsigned pitch;
    bool bgra;  // B, G, R, A in memory; else R, G, B, A
};

// Texture pixels cut from each side; the box shrinks in proportion.
struct SpriteCrop {
    float left, top, right, bottom;
};

class CSpriteRasterizer {
public:
    // (x, y)-(x2, y2) is where the whole uncropped texture would go; x2 < x or
    // y2 < y mirrors it.
    void Draw(const SpriteFrame& frame, const SpriteTexels& texels, const SpriteCrop& crop, DWORD color, float x,
              float y, float x2, float y2);

private:
    // One output column or row: the two texels it blends and the weight of the second.
    struct Tap {
        unsigned first;
        unsigned second;
        float weight;
    };

    static bool BuildTaps(double start, double end, unsigned texels, double cropLow, double cropHigh,
                          unsigned frameSize, std::vector<Tap>& taps, unsigned& firstPixel);

    std::vector<Tap> m_columns;
    std::vector<Tap> m_rows;
};
