#include "ApiAnswer.h"

#include <json/reader.h>

#include <memory>

#include "AnswerFields.h"

namespace {

// Answers are a few levels deep; anything much deeper is refused before the
// reader's recursion can eat the worker thread's stack.
const int kNestingLimit = 64;

}  // namespace

bool ParseJsonText(const char* begin, const char* end, Json::Value& root) {
    try {
        Json::CharReaderBuilder builder;
        builder.settings_["collectComments"] = false;
        builder.settings_["stackLimit"] = kNestingLimit;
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
            if (const Json::Value* found = FindMember(root, "data")) readData = *found;
        }
        data.swap(readData);
        rs = readRs;
        return 0;
    } catch (...) {
        return -1;
    }
}

int ParseApiAnswer(const std::string& text, ApiAnswer& answer) {
    return ParseApiAnswer(text, answer.data, answer.rs);
}
