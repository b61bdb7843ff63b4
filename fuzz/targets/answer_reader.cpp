// An answer of the web service read as the requests read it: the envelope,
// then the payload's fields by the reading rules (the status, switch and
// video-info fields from the tree; the applicant list by the streaming
// reader). Nothing may crash, leak or hand out records after a failure; the
// bounds must hold; where both readers take the text, the streaming reader
// gives what the plain tree reading gives; and with a small bound, polls over
// the same answer hand out its entries in order, cut only between stamps.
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
#include "TreeListModel.h"

namespace {

std::string Same(const std::string& text) { return text; }

// The values of a tree, the root included.
size_t Values(const Json::Value& value) {
    size_t values = 1;
    if (value.isArray() || value.isObject())
        for (const Json::Value& member : value) values += Values(member);
    return values;
}

bool SameRecord(const ApplicantRecord& a, const ApplicantRecord& b) {
    return a.tavrel_id == b.tavrel_id && a.user_nickname == b.user_nickname && a.heartbeat_time == b.heartbeat_time &&
           a.status == b.status && a.update_time == b.update_time && a.push_url == b.push_url && a.speed == b.speed;
}

// Polls with a bound of `bound` records over one answer, as if the service
// sent the same answer each time: what they hand out, in order, must be the
// whole list's entries from the first, each cut between stamps or held
// inside one stamp.
void CheckPolls(const std::string& text, const ApplicantList& whole, size_t bound) {
    ApplyListCursor cursor;
    size_t next = 0;  // the next entry of the whole list a poll should hand out
    for (int poll = 0; poll < 8 && next < whole.size(); ++poll) {
        ApplicantList page;
        const ApplyListCursor before = cursor;
        FUZZ_REQUIRE(ReadApplyListAnswer(text.data(), text.size(), Same, cursor, page, bound) ==
                     ApplyListOutcome::Read);
        FUZZ_REQUIRE(page.size() <= bound);
        // The same answer again skips nothing unless the cursor holds a stamp.
        if (!before.withinStamp && poll > 0) return;
        if (before.withinStamp) next = before.taken;  // the held stamp's run starts the answer
        for (size_t i = 0; i < page.size(); ++i) FUZZ_REQUIRE(SameRecord(*page[i], *whole[next + i]));
        next += page.size();
        if (next < whole.size() && !cursor.withinStamp) {
            // A cut between two stamps, at the last record handed out.
            FUZZ_REQUIRE(!page.empty() && page.back()->update_time != whole[next]->update_time);
            FUZZ_REQUIRE(cursor.updateTime == page.back()->update_time);
            return;  // the rest is above the cursor: another answer's work
        }
        if (cursor.withinStamp) {
            FUZZ_REQUIRE(page.size() == bound && next < whole.size());
            FUZZ_REQUIRE(cursor.stamp == whole[next]->update_time && cursor.updateTime == cursor.stamp - 1);
            if (before.withinStamp) FUZZ_REQUIRE(cursor.taken == before.taken + bound);
            else FUZZ_REQUIRE(cursor.taken == bound);
            // Only the answer's first run can be held: the next poll starts there.
            if (whole[0]->update_time != cursor.stamp) return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // What the value count lets through is never more than its bound.
    Json::Value root;
    if (ParseJsonText(text.data(), text.data() + size, root)) FUZZ_REQUIRE(Values(root) <= kMaxAnswerValues);

    // The list, streamed: nothing moves on a failure.
    ApplyListCursor cursor;
    cursor.updateTime = 5;
    ApplicantList records;
    const ApplyListOutcome outcome = ReadApplyListAnswer(text.data(), size, Same, cursor, records);
    if (outcome != ApplyListOutcome::Read) FUZZ_REQUIRE(records.empty() && cursor.updateTime == 5);
    FUZZ_REQUIRE(records.size() <= kMaxApplicantEntries);

    Json::Value data(Json::objectValue);
    data["untouched"] = 1;
    int rs = -2;
    if (ParseApiAnswer(text, data, rs) != 0) {
        FUZZ_REQUIRE(rs == -2 && data.isMember("untouched"));
        return 0;
    }
    FUZZ_REQUIRE(size <= kMaxAnswerBytes);

    // Both readers took the text: the same outcome and the same records.
    if (outcome != ApplyListOutcome::NotJson) {
        ApplicantList whole;
        const bool read = rs == 1 && TreeReadApplicants(data, whole);
        FUZZ_REQUIRE(read == (outcome == ApplyListOutcome::Read));
        if (read && whole.size() <= kMaxApplicantEntries) {
            FUZZ_REQUIRE(records.size() == whole.size());
            for (size_t i = 0; i < whole.size(); ++i) FUZZ_REQUIRE(SameRecord(*records[i], *whole[i]));
            if (!whole.empty()) FUZZ_REQUIRE(cursor.updateTime == whole.back()->update_time);
            if (!whole.empty()) CheckPolls(text, whole, 1 + (size > 0 ? bytes[size - 1] % 3 : 0));
        }
    }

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
