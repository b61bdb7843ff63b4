/*
 * Copies a placement record from its settings element and back; without an element, Load falls
 * back to the defaults and Save does nothing.
 */
#include "SourceConfig.h"

void SourceConfig::SetNewItemDefaults() {
    // Assigning through the base resets the whole placement but leaves the element pointer bound,
    // so a Save afterwards still reaches the item.
    static_cast<PlacementRecord&>(*this) = PlacementRecord();
    width = 480;
    height = 320;
    cx = 480.0f;
    cy = 320.0f;
}

void SourceConfig::Load() {
    if (!element) {
        SetNewItemDefaults();
        return;
    }
    width = element->GetInt(L"width", 0);
    height = element->GetInt(L"height", 0);
    x = element->GetFloat(L"x", 0.0f);
    y = element->GetFloat(L"y", 0.0f);
    cx = element->GetFloat(L"cx", 480.0f);
    cy = element->GetFloat(L"cy", 320.0f);
    cropLeft = element->GetFloat(L"crop.left", 0.0f);
    cropTop = element->GetFloat(L"crop.top", 0.0f);
    cropRight = element->GetFloat(L"crop.right", 0.0f);
    cropBottom = element->GetFloat(L"crop.bottom", 0.0f);
}

void SourceConfig::Save() const {
    if (!element) return;
    element->SetInt(L"width", width);
    element->SetInt(L"height", height);
    element->SetFloat(L"crop.left", cropLeft);
    element->SetFloat(L"crop.top", cropTop);
    element->SetFloat(L"crop.right", cropRight);
    element->SetFloat(L"crop.bottom", cropBottom);
}
