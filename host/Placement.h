// Where a scene item sits in the output picture, and how the streamer's mouse
// drags in the preview change that. Positions and sizes are output pixels; the
// crop margins are pixels of the source's own picture, the unit in which the
// source and the graphics system cut them.
#pragma once

struct ItemPlacement {
    float x = 0.0f;  // top-left of the uncropped box
    float y = 0.0f;
    float cx = 480.0f;  // size of the uncropped box
    float cy = 320.0f;
    float cropLeft = 0.0f;
    float cropTop = 0.0f;
    float cropRight = 0.0f;
    float cropBottom = 0.0f;
    float nativeWidth = 0.0f;   // the source's picture size; 0 when unknown, then the
    float nativeHeight = 0.0f;  // box size stands in (one picture pixel per output pixel)
};

struct PlacementRect {
    float left, top, right, bottom;
};

// The smallest visible side a drag may leave, in output pixels.
const float kMinVisibleSide = 8.0f;

// The part of the box that the crop leaves visible, in output pixels.
PlacementRect VisibleRect(const ItemPlacement& placement);

enum class DragKind { None, Move, Resize, CropLeft, CropTop, CropRight, CropBottom };

// What a press at (px, py) (output pixels) starts: with the crop modifier an
// edge of the visible part crops; without it the bottom-right corner resizes.
// Inside the visible part it moves. `grip` is the reach of edges and the corner.
DragKind HitTestPlacement(const ItemPlacement& placement, float px, float py, float grip, bool cropModifier);

// The placement after the pointer travelled (dx, dy) output pixels since the
// drag began at `atStart`. Resizing keeps the box's aspect ratio and the visible
// part's top-left corner; cropping moves one visible edge and keeps the box.
// Results are whole pixels; nothing gets smaller than kMinVisibleSide.
ItemPlacement ApplyDrag(const ItemPlacement& atStart, DragKind kind, float dx, float dy);

// How the output picture is shown in the preview: preview = offset + output * scale,
// the whole picture fitted into the area and centred (letterboxed).
struct PreviewMapping {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scale = 1.0f;
};

PreviewMapping FitPreview(float outputWidth, float outputHeight, float areaWidth, float areaHeight);

inline float PreviewToOutputX(const PreviewMapping& m, float px) { return (px - m.offsetX) / m.scale; }
inline float PreviewToOutputY(const PreviewMapping& m, float py) { return (py - m.offsetY) / m.scale; }
inline float OutputToPreviewX(const PreviewMapping& m, float x) { return m.offsetX + x * m.scale; }
inline float OutputToPreviewY(const PreviewMapping& m, float y) { return m.offsetY + y * m.scale; }
