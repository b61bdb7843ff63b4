// Requests the service cannot take get a clear answer and change nothing;
// every request is recorded for read-back.
#include "ServiceFixture.h"

namespace {

// Posts requests the service has to refuse and checks both the answer and what remains afterwards.
// A table feeds one parameterized test, which compares the HTTP status, the result code and a
// fragment of the message, then sends an ordinary query to see that the service is still up. The
// other tests cover an oversized body, a wrong method and the request log, which they read back
// through /control/requests. In the table, a known /pcapi path reports a bad field with HTTP 200
// and result 0, while the /control paths use 400 or 409.
struct BadCase {
    const char* name;
    const char* path;
    const char* body;
    int httpStatus;
    // A fragment rather than the whole text, so the wording around it can change without touching
    // the row.
    const char* msgPart;
};

// Rows mostly spoil a single thing, so the message has to name that fault. The X in place of the
// dot would match if paths were treated as regular expressions. 2147483648 is one more than the
// largest int32_t, "%2" ends before its second hex digit, and %C3 announces a two-byte character
// that %28 cannot complete.
const BadCase kBadCases[] = {
    {"unknown path", "/pcapi/nothing.php", "tavrel_id=1&video_id=2", 404, "unknown path"},
    {"dot is no wildcard", "/pcapi/getvideoinfoXphp", "tavrel_id=1&video_id=2", 404, "unknown path"},
    {"missing video", "/pcapi/getvideoinfo.php", "tavrel_id=10001&platform=pc", 200, "video_id"},
    {"empty video", "/pcapi/getvideoinfo.php", "tavrel_id=10001&video_id=&platform=pc", 200, "video_id"},
    {"missing switch", "/pcapi/childvideocontrol.php", "tavrel_id=10001&video_id=20002", 200, "switch"},
    {"switch out of range", "/pcapi/childvideocontrol.php", "tavrel_id=10001&video_id=20002&switch=3", 200, "switch"},
    {"cursor not a number", "/pcapi/refreshapplylist.php",
     "tavrel_id=10001&video_id=20002&last_request_updatetime=12abc", 200, "not a number"},
    {"cursor beyond 32 bits", "/pcapi/refreshapplylist.php",
     "tavrel_id=10001&video_id=20002&last_request_updatetime=2147483648", 200, "not a number"},
    {"unknown operation", "/pcapi/modifyapplystatus.php",
     "tavrel_id=10001&video_id=20002&operation=2&apply_tavrel_id=30001&token=", 200, "operation"},
    {"no applicant", "/pcapi/modifyapplystatus.php",
     "tavrel_id=10001&video_id=20002&operation=1&apply_tavrel_id=&token=", 200, "apply_tavrel_id"},
    {"report missing a value", "/pcapi/childvideowindowinfo.php",
     "tavrel_id=10001&video_id=20002&location_in_parent_x=1", 200, "location_in_parent_y"},
    {"key twice", "/pcapi/getvideoinfo.php", "tavrel_id=10001&video_id=20002&video_id=20003", 200, "twice"},
    {"broken escape", "/pcapi/getvideoinfo.php", "tavrel_id=10001&video_id=20%2", 200, "escape"},
    {"not UTF-8", "/pcapi/getvideoinfo.php", "tavrel_id=10001&video_id=%C3%28", 200, "UTF-8"},
    {"control without nickname", "/control/apply", "video_id=20002", 400, "nickname"},
    {"control bad speed", "/control/apply", "video_id=20002&nickname=a&speed=fast", 400, "speed"},
    {"control field twice", "/control/apply?nickname=a", "video_id=20002&nickname=b", 400, "both"},
    {"leave unknown viewer", "/control/leave", "video_id=20002&tavrel_id=39999", 409, "39999"},
    {"drop without a guest", "/control/drop-stream", "video_id=20002", 409, ""},
    {"drop bad mode", "/control/drop-stream", "video_id=20002&mode=slowly", 400, "mode"},
};

// Adds only the parameter interface, because the fixture already brings in ::testing::Test;
// TestWithParam would bring in a second copy of that base.
class BadRequests : public ServiceFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadRequests, GetAnErrorAnswer) {
    const BadCase& c = GetParam();
    // Makes the video known first, so rows that name 20002 are refused for their own fault and not
    // for an unknown video.
    Switch(1);
    Reply reply = Post(c.path, c.body);
    EXPECT_EQ(c.httpStatus, reply.status) << reply.body;
    EXPECT_EQ(0, reply.Rs()) << reply.body;
    EXPECT_NE(std::string::npos, reply.Msg().find(c.msgPart)) << reply.body;
    EXPECT_EQ(1, VideoInfo().Rs()) << "the service still answers";
}

INSTANTIATE_TEST_SUITE_P(Table, BadRequests, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string name;
                             // A googletest parameter name may hold only letters, digits and
                             // underscores, so "not UTF-8" becomes not_UTF_8. Names must stay
                             // distinct after this replacement, since duplicates are rejected. The
                             // cast keeps isalnum defined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

using Requests = ServiceFixture;

TEST_F(Requests, HugeBodyAndWrongMethodAreRefused) {
    // The padding alone is one byte over the limit, and the fields before it are well formed, so
    // size is the only ground for refusal.
    std::string huge = "tavrel_id=10001&video_id=20002&pad=" + std::string(CLiveService::kMaxBodyBytes + 1, 'x');
    Reply tooLarge = Post("/pcapi/getvideoinfo.php", huge);
    EXPECT_EQ(413, tooLarge.status);
    EXPECT_EQ(0, tooLarge.Rs()) << tooLarge.body;

    // The fields would do for a POST; with GET the path counts as not found, hence 404.
    Reply get = Get("/pcapi/getvideoinfo.php?tavrel_id=10001&video_id=20002");
    EXPECT_EQ(404, get.status);
    EXPECT_EQ(0, get.Rs());
    EXPECT_EQ(0u, Get("/control/state").Data()["videos"].size()) << "neither created a video";
}

TEST_F(Requests, AreRecordedWithDecodedFieldsAndMaskedTokens) {
    std::string token = LinkViewer("30001");
    // Taken after linking, so the requests made by the setup fall outside the `since` window and
    // exactly the next two calls are listed.
    int64_t since = Get("/control/requests").Data()["last_seq"].asInt64();
    Api("modifyapplystatus.php", "operation=3&apply_tavrel_id=30001&token=" + token);
    Api("getvideoinfo.php", "video_name=%E5%B0%8F+x%26y");

    Reply all = Get("/control/requests?since=" + std::to_string(since));
    const Json::Value& list = all.Data()["requests"];
    ASSERT_EQ(2u, list.size()) << all.body;
    const Json::Value& disconnect = list[0];
    EXPECT_EQ("POST", disconnect["method"].asString());
    EXPECT_EQ("/pcapi/modifyapplystatus.php", disconnect["path"].asString());
    EXPECT_EQ("3", disconnect["fields"]["operation"].asString());
    EXPECT_EQ("30001", disconnect["fields"]["apply_tavrel_id"].asString());
    EXPECT_EQ(1, disconnect["rs"].asInt());
    EXPECT_EQ(std::string::npos, all.body.find(token)) << "the token's value is never kept";
    EXPECT_EQ("***", disconnect["fields"]["token"].asString());
    // The recorded raw body is masked as well as the decoded fields, and the mask ends at the
    // ampersand, leaving the next field readable.
    EXPECT_NE(std::string::npos, disconnect["body"].asString().find("token=***&platform=pc"));
    // The pairs are split before decoding; otherwise the %26 would end the value after the x.
    EXPECT_EQ("\xE5\xB0\x8F x&y", list[1]["fields"]["video_name"].asString());
    EXPECT_GT(list[1]["seq"].asInt64(), disconnect["seq"].asInt64());
    // Two requests can fall into the same millisecond, so equal times are accepted, while the
    // sequence number must strictly grow.
    EXPECT_GE(list[1]["elapsed_ms"].asInt64(), disconnect["elapsed_ms"].asInt64());

    // No `since` here: the filter runs over the whole log, and its single hit is the switch call
    // made inside LinkViewer.
    Reply filtered = Get("/control/requests?path=/pcapi/childvideocontrol.php");
    ASSERT_EQ(1u, filtered.Data()["requests"].size());
    EXPECT_EQ("1", filtered.Data()["requests"][0]["fields"]["switch"].asString());

    // %zz is not hexadecimal, so parsing fails, yet the request must still be logged, with result
    // 0 and the reason. It is the newest entry and therefore the last in the list.
    Post("/pcapi/getvideoinfo.php", "tavrel_id=10001&video_id=%zz");
    Reply bad = Get("/control/requests?path=/pcapi/getvideoinfo.php");
    const Json::Value& last = bad.Data()["requests"][bad.Data()["requests"].size() - 1];
    EXPECT_EQ(0, last["rs"].asInt());
    EXPECT_FALSE(last["parse_error"].asString().empty());
}

}  // namespace
