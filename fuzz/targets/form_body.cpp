// Round trip of the form body: texts percent-encoded by the plug-in into a
// body built from the request templates, then decoded by the service's form
// parser, give back the very texts (when they are UTF-8, which the service
// requires), and the encoding never lets a text add or change a key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FormBody.h"
#include "FormFields.h"
#include "FormatString.h"
#include "FuzzCheck.h"

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Three texts, split at the first two zero bytes of the input.
    std::string parts[3];
    size_t which = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0 && which < 2) ++which;
        else parts[which] += static_cast<char>(bytes[i]);
    }
    const std::string id = PercentEncode(parts[0]);
    const std::string applicant = PercentEncode(parts[1]);
    const std::string token = PercentEncode(parts[2]);
    for (const std::string* encoded : {&id, &applicant, &token}) {
        for (unsigned char c : *encoded) FUZZ_REQUIRE(Unreserved(c) || c == '%');
    }
    const std::string body = FormatString(
        "tavrel_id=%s&video_id=%s&operation=%d&apply_tavrel_id=%s&token=%s&platform=pc", id.c_str(), "80001", -3,
        applicant.c_str(), token.c_str());
    FUZZ_REQUIRE(body == "tavrel_id=" + id + "&video_id=80001&operation=-3&apply_tavrel_id=" + applicant +
                             "&token=" + token + "&platform=pc");

    FormFields fields;
    std::string error;
    const bool utf8 = IsValidUtf8(parts[0]) && IsValidUtf8(parts[1]) && IsValidUtf8(parts[2]);
    const bool parsed = ParseFormBody(body, fields, error);
    FUZZ_REQUIRE(parsed == utf8);
    if (!parsed) return 0;
    FUZZ_REQUIRE(fields.size() == 6);
    FUZZ_REQUIRE(fields["tavrel_id"] == parts[0]);
    FUZZ_REQUIRE(fields["apply_tavrel_id"] == parts[1]);
    FUZZ_REQUIRE(fields["token"] == parts[2]);
    FUZZ_REQUIRE(fields["video_id"] == "80001" && fields["operation"] == "-3" && fields["platform"] == "pc");
    int32_t operation = 0;
    FUZZ_REQUIRE(ParseInt32(fields["operation"], operation) && operation == -3);
    return 0;
}
