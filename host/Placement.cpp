#include "Placement.h"

#include <algorithm>
#include <cmath>

namespace {

// Output pixels per picture pixel; an unknown picture size counts as the box size.
float ScaleOf(float box, float native) {
    if (box <= 0.0f) return 1.0f;
    return native > 0.0f ? box / native : 1.0f;
}

float Distance(float a, float b) { return std::fabs(a - b); }

bool Inside(const PlacementRect& r, float px, float py) {
    return px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
}

// A margin after a drag: never negative, and never leaving less than the
// smallest visible side, unless it already did so before the drag (then it
// may only shrink).
float ClampMargin(float value, float before, float limit) {
    float upper = std::max(limit, 0.0f);
    if (before > upper) upper = before;
    return std::round(std::max(0.0f, std::min(value, upper)));
}

}  // namespace

PlacementRect VisibleRect(const ItemPlacement& p) {
    float fx = ScaleOf(p.cx, p.nativeWidth);
    float fy = ScaleOf(p.cy, p.nativeHeight);
    return {p.x + p.cropLeft * fx, p.y + p.cropTop * fy, p.x + p.cx - p.cropRight * fx, p.y + p.cy - p.cropBottom * fy};
}

DragKind HitTestPlacement(const ItemPlacement& placement, float px, float py, float grip, bool cropModifier) {
    PlacementRect v = VisibleRect(placement);
    if (cropModifier) {
        bool alongY = py >= v.top - grip && py <= v.bottom + grip;
        bool alongX = px >= v.left - grip && px <= v.right + grip;
        struct Edge {
            DragKind kind;
            float distance;
            bool along;
        } edges[] = {{DragKind::CropLeft, Distance(px, v.left), alongY},
                     {DragKind::CropRight, Distance(px, v.right), alongY},
                     {DragKind::CropTop, Distance(py, v.top), alongX},
                     {DragKind::CropBottom, Distance(py, v.bottom), alongX}};
        const Edge* nearest = nullptr;
        for (const Edge& edge : edges) {
            if (!edge.along || edge.distance > grip) continue;
            if (!nearest || edge.distance < nearest->distance) nearest = &edge;
        }
        if (nearest) return nearest->kind;
    } else if (Distance(px, v.right) <= grip && Distance(py, v.bottom) <= grip) {
        return DragKind::Resize;
    }
    return Inside(v, px, py) ? DragKind::Move : DragKind::None;
}

ItemPlacement ApplyDrag(const ItemPlacement& start, DragKind kind, float dx, float dy) {
    ItemPlacement p = start;
    float fx = ScaleOf(start.cx, start.nativeWidth);
    float fy = ScaleOf(start.cy, start.nativeHeight);
    float pictureWidth = start.nativeWidth > 0.0f ? start.nativeWidth : start.cx;
    float pictureHeight = start.nativeHeight > 0.0f ? start.nativeHeight : start.cy;
    switch (kind) {
    case DragKind::None: break;
    case DragKind::Move:
        p.x = std::round(start.x + dx);
        p.y = std::round(start.y + dy);
        break;
    case DragKind::Resize: {
        PlacementRect v = VisibleRect(start);
        float vw = v.right - v.left;
        float vh = v.bottom - v.top;
        if (vw <= 0.0f || vh <= 0.0f) break;
        // The corner follows the pointer's projection on the diagonal, so the
        // picture keeps its shape.
        float k = ((vw + dx) * vw + (vh + dy) * vh) / (vw * vw + vh * vh);
        k = std::max(k, kMinVisibleSide / std::min(vw, vh));
        p.cx = std::round(start.cx * k);
        p.cy = std::round(start.cy * k);
        float nfx = ScaleOf(p.cx, p.nativeWidth);
        float nfy = ScaleOf(p.cy, p.nativeHeight);
        p.x = std::round(v.left - start.cropLeft * nfx);
        p.y = std::round(v.top - start.cropTop * nfy);
        break;
    }
    case DragKind::CropLeft:
        p.cropLeft = ClampMargin(start.cropLeft + dx / fx, start.cropLeft,
                                 pictureWidth - start.cropRight - kMinVisibleSide / fx);
        break;
    case DragKind::CropRight:
        p.cropRight = ClampMargin(start.cropRight - dx / fx, start.cropRight,
                                  pictureWidth - start.cropLeft - kMinVisibleSide / fx);
        break;
    case DragKind::CropTop:
        p.cropTop = ClampMargin(start.cropTop + dy / fy, start.cropTop,
                                pictureHeight - start.cropBottom - kMinVisibleSide / fy);
        break;
    case DragKind::CropBottom:
        p.cropBottom = ClampMargin(start.cropBottom - dy / fy, start.cropBottom,
                                   pictureHeight - start.cropTop - kMinVisibleSide / fy);
        break;
    }
    return p;
}

PreviewMapping FitPreview(float outputWidth, float outputHeight, float areaWidth, float areaHeight) {
    PreviewMapping m;
    if (outputWidth <= 0.0f || outputHeight <= 0.0f || areaWidth <= 0.0f || areaHeight <= 0.0f) return m;
    m.scale = std::min(areaWidth / outputWidth, areaHeight / outputHeight);
    m.offsetX = (areaWidth - outputWidth * m.scale) * 0.5f;
    m.offsetY = (areaHeight - outputHeight * m.scale) * 0.5f;
    return m;
}
