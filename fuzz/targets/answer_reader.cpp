// An answer of the web service read as the requests read it: the envelope,
// then the payload's fields by the reading rules (the applicant list, the
// status, switch and video-info fields). Nothing may crash, leak or hand out
// records after a failure, and the bounds must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AnswerFields.h"
#include "ApiAnswer.h"
#include "ApplicantReader.h"
#include "FuzzCheck.h"

namespace {

std::string Same(const std::string& text) { return text; }

}  // namespace

namespace {

// The values of a tree, the root included.
size_t Values(const Json::Value& value) {
    size_t values = 1;
    if (value.isArray() || value.isObject())
        for (const Json::Value& member : value) values += Values(member);
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // What the value count lets through is never more than its bound.
    Json::Value root;
    if (ParseJsonText(text.data(), text.data() + size, root)) FUZZ_REQUIRE(Values(root) <= kMaxAnswerValues);

    Json::Value data(Json::objectValue);
    data["untouched"] = 1;
    int rs = -2;
    if (ParseApiAnswer(text, data, rs) != 0) {
        FUZZ_REQUIRE(rs == -2 && data.isMember("untouched"));
        return 0;
    }
    FUZZ_REQUIRE(size <= kMaxAnswerBytes);

    std::vector<std::unique_ptr<ApplicantRecord>> records;
    if (!ReadApplicants(data, Same, records)) FUZZ_REQUIRE(records.empty());
    FUZZ_REQUIRE(records.size() <= kMaxApplicantEntries);

    // The other requests' payloads: each field alone, then all through one reader.
    CFieldReader fields(data);
    int number = 0;
    std::string value;
    for (const char* key : {"result", "switch", "child_video"}) {
        fields.TextNumber(key, "0");
        ReadIntField(data, key, -1, number);
    }
    for (const char* key : {"token", "child_video_url", "child_owner"}) {
        fields.Text(key, "");
        ReadTextField(data, key, "", value);
    }
    if (!data.isNull() && !data.isObject()) FUZZ_REQUIRE(!fields.Ok());
    return 0;
}
