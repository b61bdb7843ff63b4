// The guest picture's placement: the record the source's settings hold it in,
// and the ten values of its report (PlacementReport, ApiRequests.h), in pixels
// of the host's output frame, worked out from that record and the output.
#pragma once

#include <string>

#include "ApiRequests.h"

// The placement as the source's settings hold it (its "data" element's
// "width", "height", "x", "y", "cx", "cy" and "crop.*" keys). The source keeps
// its settings in this shape (SourceConfig) and hands the session a copy; the
// report is computed from that copy alone.
struct PlacementRecord {
    int width = 0;  // native size of the guest picture; read as unsigned
    int height = 0;
    float x = 0.0f;  // the item's position in the output
    float y = 0.0f;
    float cx = 0.0f;  // the item's displayed size in the output
    float cy = 0.0f;
    float cropLeft = 0.0f;  // crop margins, in the guest picture's pixels
    float cropTop = 0.0f;
    float cropRight = 0.0f;
    float cropBottom = 0.0f;
};

// Single-precision arithmetic, every conversion truncating toward zero; the
// native size counts as unsigned. A value that cannot be had as a 32-bit
// integer (a zero native size or scale, a result out of range) is reported as
// 0. Depends on nothing but its arguments.
PlacementReport ComputePlacementReport(const PlacementRecord& record, float scale, int outputWidth, int outputHeight);

// The line of raw inputs written before each report (narrow, ANSI).
std::string FormatPlacementLogLine(const PlacementRecord& record, float scale);
