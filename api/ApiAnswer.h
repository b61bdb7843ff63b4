// The envelope of every answer of the web service: {"rs": 1, "data": {...}}.
// Portable: no Windows header, so it can be built natively for fuzzing.
#pragma once

#include <json/value.h>
#include <cstddef>
#include <string>

// Bounds of what is read as a tree, so that an answer costs a small multiple
// of its size in time and memory whatever it holds. The answers read so are
// a few fields each; the applicant list, the one answer that grows with the
// audience, is streamed instead (ApplicantReader.h) and has no such bound.
const size_t kMaxAnswerBytes = 1u << 20;
// The JSON reader keeps every value as a node of about a hundred bytes, even
// a "0," of two bytes in the text; so the values are counted before parsing
// (each one but the root follows a "[", "," or ":").
const size_t kMaxAnswerValues = 32768;

struct ApiAnswer {
    int rs = -1;       // 1 when the service accepted the request
    Json::Value data;  // the operation's payload; null when the answer had none
};

// Parses the whole answer text (comments allowed, any JSON value as the root,
// nesting bounded; a text over kMaxAnswerBytes or with more than
// kMaxAnswerValues values does not parse). Returns 0 and writes `data` (a copy of the root's "data")
// and `rs` (the root's "rs" by the integer rule, -1 when missing or not
// readable); returns -1 and leaves both untouched when the text does not parse.
// Never throws.
int ParseApiAnswer(const std::string& text, Json::Value& data, int& rs);
int ParseApiAnswer(const std::string& text, ApiAnswer& answer);

// Parses a JSON text with the same reader settings and bounds as the answers.
// Returns false (and leaves `root` untouched) when it does not parse. Never
// throws.
bool ParseJsonText(const char* begin, const char* end, Json::Value& root);
