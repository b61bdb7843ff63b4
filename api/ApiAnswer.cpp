#include "ApiAnswer.h"

#include <json/reader.h>

#include <memory>

#include "AnswerFields.h"

namespace {

// Answers are a few levels deep; anything much deeper is refused before the
// reader's recursion can eat the worker thread's stack.
const int kNestingLimit = 64;

// An upper bound of the values in a JSON text: one for the root and one after
// every "[", "," and ":" outside texts and comments. One pass, no allocation.
size_t CountValues(const char* at, const char* end) {
    size_t values = 1;
    while (at < end) {
        const char c = *at++;
        if (c == '"') {
            while (at < end && *at != '"') at += (*at == '\\' && at + 1 < end) ? 2 : 1;
            if (at < end) ++at;
        } else if (c == '/' && at < end && *at == '/') {
            while (at < end && *at != '\n') ++at;
        } else if (c == '/' && at < end && *at == '*') {
            for (++at; at < end && !(at[0] == '*' && at + 1 < end && at[1] == '/');) ++at;
            at = end - at > 2 ? at + 2 : end;
        } else if (c == '[' || c == ',' || c == ':') {
            ++values;
        }
    }
    return values;
}

}  // namespace

bool ParseJsonText(const char* begin, const char* end, Json::Value& root) {
    if (!begin || end < begin) return false;
    if (static_cast<size_t>(end - begin) > kMaxAnswerBytes) return false;
    if (CountValues(begin, end) > kMaxAnswerValues) return false;
    try {
        Json::CharReaderBuilder builder;
        builder.settings_["collectComments"] = false;
        builder.settings_["stackLimit"] = kNestingLimit;
        // Text after the value is ignored and of a key given twice the last
        // one counts, as with the library's defaults (and JSON readers at
        // large): the service's own encoder never writes either, an answer
        // with a stray line after it (a notice a script printed) still says
        // what the service did, and refusing it would make a switch-off or a
        // connect that the service carried out look failed.
        builder.settings_["failIfExtra"] = false;
        builder.settings_["rejectDupKeys"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        if (!reader->parse(begin, end, &parsed, nullptr)) return false;
        root.swap(parsed);
        return true;
    } catch (...) {
        return false;
    }
}

int ParseApiAnswer(const std::string& text, Json::Value& data, int& rs) {
    try {
        Json::Value root;
        if (!ParseJsonText(text.data(), text.data() + text.size(), root)) return -1;
        int readRs = -1;
        Json::Value readData;
        // Any root that is not an object (an array, a bare number) has neither
        // field, which the caller sees as a refused request.
        if (root.isObject()) {
            if (!ReadIntField(root, "rs", -1, readRs)) readRs = -1;
            // Taken out of the root, not copied: the root is thrown away.
            if (FindMember(root, "data")) readData.swap(root["data"]);
        }
        data.swap(readData);
        rs = readRs;
        return 0;
    } catch (...) {
        return -1;
    }
}

int ParseApiAnswer(const std::string& text, ApiAnswer& answer) { return ParseApiAnswer(text, answer.data, answer.rs); }
