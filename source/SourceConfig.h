// A source's settings, bound to the "data" element of its scene item.
// Width and height are the guest picture's native size; position and item size
// are the host's; the crop margins are in the guest picture's pixels.
#pragma once

#include <OBSApi.h>

struct SourceConfig {
    int width = 480;
    int height = 320;
    float x = 0.0f;
    float y = 0.0f;
    float cx = 480.0f;
    float cy = 320.0f;
    float cropLeft = 0.0f;
    float cropTop = 0.0f;
    float cropRight = 0.0f;
    float cropBottom = 0.0f;
    XElement* element = nullptr;  // not owned; may be null

    void Bind(XElement* data) { element = data; }
    // Reads every key (defaults where absent); without an element, the defaults
    // of an unbound record.
    void Load();
    // Writes the native size and the margins; position and item size belong to
    // the host and are never written.
    void Save() const;
    // The record's values as a new item has them.
    void SetNewItemDefaults();
};
