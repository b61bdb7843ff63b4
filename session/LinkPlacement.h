// The ten values of the guest picture's placement report, in pixels of the
// host's output frame, computed from the source's settings and the output scale.
#pragma once

#include <string>

struct PlacementReport {
    int locationX = 0;     // left edge of the picture in the output
    int locationY = 0;
    int windowWidth = 0;   // even
    int windowHeight = 0;  // even
    int shearX = 0;        // visible (cropped) part, from the picture's top-left
    int shearY = 0;
    int shearWidth = 0;    // all four shear values 0 when nothing is cropped
    int shearHeight = 0;
    int baseWidth = 0;     // the output frame
    int baseHeight = 0;
};

// The inputs in the float form the report is computed in.
struct PlacementBlocks {
    float baseWidth = 0.0f, baseHeight = 0.0f;  // source size, from unsigned
    float x = 0.0f, y = 0.0f;
    float cx = 0.0f, cy = 0.0f;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Single-precision arithmetic, every conversion truncating toward zero. A value
// that cannot be had as a 32-bit integer (a zero source size or scale, a result
// out of range) is reported as 0.
PlacementReport ComputePlacementReport(const PlacementBlocks& blocks, float scale,
                                       int outputWidth, int outputHeight);

// The line of raw inputs written before each report (narrow, ANSI).
std::string FormatPlacementLogLine(const PlacementBlocks& blocks, float scale);

// Float to int, truncating toward zero; 0 for NaN, infinities and values
// outside the signed 32-bit range.
int TruncateToInt(float value);
