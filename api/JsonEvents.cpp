#include "JsonEvents.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

// RapidJSON's events, handed on with the values as the reading rules take them.
struct CEventAdapter {
    IJsonEvents& events;

    bool Null() { return events.Value(Json::Value()); }
    bool Bool(bool b) { return events.Value(Json::Value(b)); }
    bool Int(int i) { return events.Value(Json::Value(i)); }
    bool Uint(unsigned u) { return events.Value(Json::Value(u)); }
    bool Int64(int64_t i) { return events.Value(Json::Value(static_cast<Json::Int64>(i))); }
    bool Uint64(uint64_t u) { return events.Value(Json::Value(static_cast<Json::UInt64>(u))); }
    bool Double(double d) { return events.Value(Json::Value(d)); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
    bool String(const char* s, rapidjson::SizeType length, bool) { return events.Value(Json::Value(s, s + length)); }
    bool StartObject() { return events.Start(true); }
    bool Key(const char* s, rapidjson::SizeType length, bool) { return events.Key(s, length); }
    bool EndObject(rapidjson::SizeType) { return events.End(); }
    bool StartArray() { return events.Start(false); }
    bool EndArray(rapidjson::SizeType) { return events.End(); }
};

// Iterative: the reader keeps its own small stack instead of recursing.
// Full precision: a real number reads as the nearest double, as strtod does.
const unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                        rapidjson::kParseCommentsFlag | rapidjson::kParseFullPrecisionFlag;

}  // namespace

bool ParseJsonEvents(const char* text, size_t length, IJsonEvents& events) {
    try {
        if (!text) return false;
        if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
            static_cast<unsigned char>(text[2]) == 0xBF) {
            text += 3;
            length -= 3;
        }
        rapidjson::MemoryStream stream(text, length);
        CEventAdapter adapter{events};
        rapidjson::Reader reader;
        return !reader.Parse<kFlags>(stream, adapter).IsError();
    } catch (...) {
        return false;
    }
}
