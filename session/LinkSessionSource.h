// What the link session needs from the image source that owns it: the inputs of
// the placement report. The source implements this; the session keeps only a
// pointer to it and never owns or deletes it.
#pragma once

#include "LinkPlacement.h"

class ILinkSessionSource {
public:
    // The guest picture's placement as the source currently holds it. Called on
    // the session's worker thread when a placement report is made; the source
    // decides how its settings stay consistent meanwhile.
    virtual PlacementRecord Placement() = 0;

protected:
    // The session never deletes its source.
    ~ILinkSessionSource() {}
};
