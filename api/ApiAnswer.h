// The envelope of every answer of the web service: {"rs": 1, "data": {...}}.
// Portable: no Windows header, so it can be built natively for fuzzing.
#pragma once

#include <json/value.h>
#include <string>

struct ApiAnswer {
    int rs = -1;        // 1 when the service accepted the request
    Json::Value data;   // the operation's payload; null when the answer had none
};

// Parses the whole answer text (comments allowed, any JSON value as the root,
// nesting bounded). Returns 0 and writes `data` (a copy of the root's "data")
// and `rs` (the root's "rs" by the integer rule, -1 when missing or not
// readable); returns -1 and leaves both untouched when the text does not parse.
// Never throws.
int ParseApiAnswer(const std::string& text, Json::Value& data, int& rs);
int ParseApiAnswer(const std::string& text, ApiAnswer& answer);

// Parses a JSON text with the same reader settings as the answers. Returns
// false (and leaves `root` untouched) when it does not parse. Never throws.
bool ParseJsonText(const char* begin, const char* end, Json::Value& root);
