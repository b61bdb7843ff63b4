// What the link session needs from the image source that owns it: the inputs of
// the placement report. The source implements this; the session keeps only a
// pointer to it and never owns or deletes it.
#pragma once

// The guest picture's settings as the source currently holds them (its "data"
// element's "width", "height", "x", "y", "cx", "cy" and "crop.*" keys).
struct LinkPlacementInputs {
    int width = 0;          // native size of the guest picture; read as unsigned
    int height = 0;
    float x = 0.0f;         // the item's position in the output
    float y = 0.0f;
    float cx = 0.0f;        // the item's displayed size in the output
    float cy = 0.0f;
    float cropLeft = 0.0f;  // crop margins, in the guest picture's pixels
    float cropTop = 0.0f;
    float cropRight = 0.0f;
    float cropBottom = 0.0f;
};

class ILinkSessionSource {
public:
    // Called on the session's worker thread when a placement report is made; the
    // source decides how its settings stay consistent meanwhile.
    virtual void GetPlacementInputs(LinkPlacementInputs& inputs) = 0;

protected:
    // The session never deletes its source.
    ~ILinkSessionSource() {}
};
