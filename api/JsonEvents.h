// A JSON text read as a stream of events, for readers that keep only what they
// need of it. Reader rules as for every answer: comments allowed, any value as
// the root, text after the root ignored, a byte-order mark at the start passed
// over. No recursion: nesting costs a few bytes per level, and a handler bounds
// it by refusing a Start.
// Portable: no Windows header, so it can be built natively for fuzzing.
#pragma once

#include <json/value.h>

#include <cstddef>

class IJsonEvents {
public:
    // A scalar: null, a boolean, a number (an integer when it is one that fits
    // 64 bits, else a real) or a text. False stops the reading.
    virtual bool Value(Json::Value value) = 0;
    // An object or array begins; its members follow, then End.
    virtual bool Start(bool isObject) = 0;
    // The key of an object's next member.
    virtual bool Key(const char* key, size_t length) = 0;
    virtual bool End() = 0;

protected:
    ~IJsonEvents() = default;
};

// True when the text holds one well-formed value and no event answered false.
// Never throws.
bool ParseJsonEvents(const char* text, size_t length, IJsonEvents& events);
