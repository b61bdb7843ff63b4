// A source's settings, bound to the "data" element of its scene item: the
// guest picture's placement record (width and height are the guest picture's
// native size; position and item size are the host's; the crop margins are in
// the guest picture's pixels) and where it is stored.
#pragma once

#include <OBSApi.h>

#include "LinkPlacement.h"

struct SourceConfig : PlacementRecord {
    XElement* element = nullptr;  // not owned; may be null

    // An unbound record with the values of a new item.
    SourceConfig() { SetNewItemDefaults(); }

    void Bind(XElement* data) { element = data; }
    // Reads every key (defaults where absent); without an element, the defaults
    // of an unbound record.
    void Load();
    // Writes the native size and the margins; position and item size belong to
    // the host and are never written.
    void Save() const;
    // The record's values as a new item has them: 480 x 320, shown at that
    // size at the output's origin, uncropped.
    void SetNewItemDefaults();
};
