// The five requests over real HTTP: what the service receives, what the caller
// gets back and what goes to the host's log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <algorithm>
#include <memory>

#include "ApiFixture.h"
#include "ApiRequests.h"
#include "ApplicantReader.h"
#include "TextCodec.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char kForm[] = "application/x-www-form-urlencoded; charset=UTF-8";

// The records a test received.
struct OwnedList {
    ApplicantList records;
};

class ChildVideoControlTest : public ApiTest {};

TEST_F(ChildVideoControlTest, SendsSwitchOneForOnAndTwoForOff) {
    Serve("childvideocontrol.php", R"({"rs":1,"data":{"result":"1","switch":"1"}})");
    for (bool on : {true, false}) {
        Server().ClearRequests();
        int result = 0, state = 0;
        ASSERT_EQ(ChildVideoControl(on, result, state), 0);
        const RecordedRequest request = OnlyRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/pcapi/childvideocontrol.php");
        EXPECT_EQ(request.contentType, kForm);
        EXPECT_EQ(request.body, on ? "tavrel_id=10001&video_id=20002&switch=1&platform=pc"
                                   : "tavrel_id=10001&video_id=20002&switch=2&platform=pc");
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(ChildVideoControlTest, AnswersGiveResultAndSwitchOrLeaveThemAlone) {
    struct Case {
        const char* answer;
        int ret, result, state;
    } cases[] = {
        {R"({"rs":1,"data":{"result":"1","switch":"1"}})", 0, 1, 1},
        {R"({"rs":1,"data":{"result":1,"switch":1}})", 0, 1, 1},
        {R"({"rs":1,"data":{"result":1,"switch":"2"}})", 0, 1, 2},
        {R"({"rs":1,"data":{"switch":1}})", 0, 0, 1},
        {R"({"rs":1,"data":{"result":1}})", 0, 1, 0},
        {R"({"rs":0,"data":{"result":1,"switch":1}})", -1, 77, 88},
        {R"({"rs":1,"data":{"result":1,"switch":[1]}})", -1, 77, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve("childvideocontrol.php", c.answer);
        int result = 77, state = 88;
        EXPECT_EQ(ChildVideoControl(true, result, state), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state, c.state);
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

class RefreshApplyListTest : public ApiTest {
protected:
    // The records of one refresh answered with `answer`.
    static void Refresh(const std::string& answer, OwnedList& list, int cursor = 0) {
        Serve("refreshapplylist.php", answer);
        RefreshApplyList(cursor, list.records);
    }
};

TEST_F(RefreshApplyListTest, SendsTheCursorInDecimal) {
    Serve("refreshapplylist.php", R"({"rs":1,"data":{"count":"0","list":[]}})");
    for (int cursor : {0, 1712345678, -5}) {
        Server().ClearRequests();
        OwnedList list;
        RefreshApplyList(cursor, list.records);
        const RecordedRequest request = OnlyRequest();
        EXPECT_EQ(request.path, "/pcapi/refreshapplylist.php");
        EXPECT_EQ(request.contentType, kForm);
        EXPECT_EQ(request.body,
                  "tavrel_id=10001&video_id=20002&last_request_updatetime=" + std::to_string(cursor) + "&platform=pc");
        EXPECT_THAT(list.records, IsEmpty());
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(RefreshApplyListTest, FillsEveryFieldInTheAnswersOrder) {
    OwnedList list;
    Refresh(R"({"rs":1,"data":{"count":"0","list":[
        {"tavrel_id":"501","user_nickname":"alice","heartbeat_time":"2024-05-01 10:00:00",
         "status":0,"update_time":1700000001,"push_url":"rtmp://push/501","speed":125},
        {"tavrel_id":502,"user_nickname":"bob","heartbeat_time":"t2",
         "status":"3","update_time":"1700000002","push_url":"rtmp://push/502"}]}})",
            list);
    ASSERT_EQ(list.records.size(), 2u);
    const ApplicantRecord& first = *list.records[0];
    EXPECT_EQ(first.tavrel_id, "501");
    EXPECT_EQ(first.user_nickname, "alice");
    EXPECT_EQ(first.heartbeat_time, "2024-05-01 10:00:00");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.update_time, 1700000001);
    EXPECT_EQ(first.push_url, "rtmp://push/501");
    EXPECT_EQ(first.speed, 125);
    const ApplicantRecord& second = *list.records[1];
    EXPECT_EQ(second.tavrel_id, "502");
    EXPECT_EQ(second.status, 3);  // the text 3
    EXPECT_EQ(second.update_time, 1700000002);
    EXPECT_EQ(second.speed, 0);  // missing
}

TEST_F(RefreshApplyListTest, CountAndListDecideWhetherThereAreEntries) {
    const char* entry = R"({"tavrel_id":"7","status":1})";
    struct Case {
        std::string data;
        size_t records;
    } cases[] = {
        {std::string(R"({"count":-1,"list":[)") + entry + "," + entry + "]}", 0},
        {std::string(R"({"count":"-1","list":[)") + entry + "]}", 0},
        {std::string(R"({"count":"0","list":[)") + entry + "," + entry + "]}", 2},
        {std::string(R"({"list":[)") + entry + "]}", 1},
        {R"({"count":"3"})", 0},
        {R"({"count":"3","list":{"a":1}})", 0},
        {R"({"count":"3","list":"x"})", 0},
        {R"({"count":"3","list":[]})", 0},
        {R"(null)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        OwnedList list;
        Refresh(R"({"rs":1,"data":)" + c.data + "}", list);
        EXPECT_EQ(list.records.size(), c.records);
    }
}

TEST_F(RefreshApplyListTest, NullEntryGivesDefaults) {
    OwnedList list;
    Refresh(R"({"rs":1,"data":{"list":[null]}})", list);
    ASSERT_EQ(list.records.size(), 1u);
    const ApplicantRecord& record = *list.records[0];
    EXPECT_EQ(record.tavrel_id, "");
    EXPECT_EQ(record.user_nickname, "");
    EXPECT_EQ(record.heartbeat_time, "");
    EXPECT_EQ(record.status, 0);
    EXPECT_EQ(record.update_time, 0);
    EXPECT_EQ(record.push_url, "");
    EXPECT_EQ(record.speed, 0);
}

TEST_F(RefreshApplyListTest, OneUnreadableEntryOrFieldFailsTheWholeRefresh) {
    const char* good = R"({"tavrel_id":"1"})";
    const std::string lists[] = {
        std::string("[") + good + R"(,"just a text"])",
        std::string("[") + good + R"(,5])",
        std::string("[") + good + R"(,[1]])",
        std::string("[") + good + R"(,{"status":[1]}])",
        std::string("[") + good + R"(,{"speed":2147483648}])",
        std::string("[") + good + R"(,{"user_nickname":{"a":1}}])",
        std::string("[") + good + R"(,{"update_time":"99999999999"}])",
    };
    for (const std::string& entries : lists) {
        SCOPED_TRACE(entries);
        OwnedList list;
        Refresh(R"({"rs":1,"data":{"count":"2","list":)" + entries + "}}", list);
        EXPECT_THAT(list.records, IsEmpty());
    }
    {
        OwnedList list;
        Refresh(R"({"rs":1,"data":{"count":[2],"list":[{}]}})", list);
        EXPECT_THAT(list.records, IsEmpty());
    }
}

// A refresh hands out at most kMaxApplicantEntries records, the first ones;
// the last one's stamp is the next poll's cursor, from which the service sends
// the rest. A cut between entries of one stamp would lose those after it, so
// it moves before them (unless every entry has that stamp).
TEST_F(RefreshApplyListTest, ReadsAtMostTheEntryCapAndCutsBetweenStamps) {
    const size_t cap = kMaxApplicantEntries, sent = kMaxApplicantEntries + 5;
    struct Case {
        const char* name;
        int (*stamp)(size_t i);  // of the i-th entry, from 1
        size_t records;
        int lastStamp;
    } cases[] = {
        {"each its own stamp", [](size_t i) { return static_cast<int>(i); }, cap, static_cast<int>(cap)},
        {"one stamp across the cut",
         [](size_t i) { return i + 3 <= kMaxApplicantEntries ? static_cast<int>(i) : 5000; }, cap - 3,
         static_cast<int>(cap - 3)},
        {"a new stamp right after the cut", [](size_t i) { return i <= kMaxApplicantEntries ? 7 : 8; }, cap, 7},
        {"one stamp for all", [](size_t) { return 7; }, cap, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = R"({"rs":1,"data":{"count":")" + std::to_string(sent) + R"(","list":[)";
        for (size_t i = 1; i <= sent; ++i) {
            if (i > 1) answer += ",";
            answer += R"({"tavrel_id":")" + std::to_string(i) + R"(","update_time":)" + std::to_string(c.stamp(i)) +
                      "}";
        }
        OwnedList list;
        Refresh(answer + "]}}", list);
        ASSERT_EQ(list.records.size(), c.records);
        EXPECT_EQ(list.records.front()->tavrel_id, "1");
        EXPECT_EQ(list.records.back()->tavrel_id, std::to_string(c.records));
        EXPECT_EQ(list.records.back()->update_time, c.lastStamp);
    }
}

TEST_F(RefreshApplyListTest, ChineseNicknameIsHeldInCodePage936AndShownAgain) {
    OwnedList list;
    Refresh(R"({"rs":1,"data":{"list":[{"tavrel_id":"9","user_nickname":"张三丰",)"
            R"("heartbeat_time":"三点"}]}})",
            list);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0]->user_nickname, "\xD5\xC5\xC8\xFD\xB7\xE1");  // GBK bytes
    EXPECT_EQ(AnsiToWide(list.records[0]->user_nickname), L"张三丰");
    EXPECT_EQ(AnsiToWide(list.records[0]->heartbeat_time), L"三点");
}

class ModifyApplyStatusTest : public ApiTest {};

TEST_F(ModifyApplyStatusTest, SendsOperationApplicantAndTokenAndLogsTheBodyMasked) {
    Serve("modifyapplystatus.php", R"({"rs":1,"data":{"result":"1","token":"t-1"}})");
    struct Case {
        int operation;
        const char* applicant;
        const char* token;
        const char* body;
        const char* logged;
    } cases[] = {
        {1, "30003", "", "tavrel_id=10001&video_id=20002&operation=1&apply_tavrel_id=30003&token=&platform=pc",
         "tavrel_id=10001&video_id=20002&operation=1&apply_tavrel_id=30003&token=***&platform=pc"},
        {3, "30003", "Secret-77_x",
         "tavrel_id=10001&video_id=20002&operation=3&apply_tavrel_id=30003&token=Secret-77_x"
         "&platform=pc",
         "tavrel_id=10001&video_id=20002&operation=3&apply_tavrel_id=30003&token=***&platform=pc"},
        {3, "a&b=c", "k=v&x%",
         "tavrel_id=10001&video_id=20002&operation=3&apply_tavrel_id=a%26b%3Dc&token=k%3Dv%26x%25"
         "&platform=pc",
         "tavrel_id=10001&video_id=20002&operation=3&apply_tavrel_id=a%26b%3Dc&token=***"
         "&platform=pc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Server().ClearRequests();
        OBSControl::ClearLogLines();
        int result = 0;
        std::string token;
        ASSERT_EQ(ModifyApplyStatus(c.operation, result, token, c.applicant, c.token), 0);
        const RecordedRequest request = OnlyRequest();
        EXPECT_EQ(request.path, "/pcapi/modifyapplystatus.php");
        EXPECT_EQ(request.contentType, kForm);
        EXPECT_EQ(request.body, c.body);
        const std::vector<std::wstring> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], AnsiToWide(c.logged));
    }
}

TEST_F(ModifyApplyStatusTest, AnswersGiveResultAndTokenOrLeaveThemAlone) {
    struct Case {
        const char* answer;
        int ret, result;
        const char* token;
    } cases[] = {
        {R"({"rs":1,"data":{"result":"1","token":"abc","push_url":"rtmp://x","apply_tavrel_id":"5"}})", 0, 1, "abc"},
        {R"({"rs":1,"data":{"result":1,"token":12345}})", 0, 1, "12345"},
        {R"({"rs":1,"data":{"result":"0"}})", 0, 0, ""},
        {R"({"rs":1,"data":{}})", 0, 0, ""},
        {R"({"rs":1})", 0, 0, ""},
        {R"({"rs":0,"data":{"result":"1","token":"abc"}})", -1, 77, "before"},
        {R"({"rs":1,"data":{"result":"1","token":["abc"]}})", -1, 77, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve("modifyapplystatus.php", c.answer);
        OBSControl::ClearLogLines();
        int result = 77;
        std::string token = "before";
        EXPECT_EQ(ModifyApplyStatus(1, result, token, "30003", ""), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(LogLines().size(), 1u);  // the body line, whatever the answer
    }
}

class GetVideoInfoTest : public ApiTest {};

TEST_F(GetVideoInfoTest, SendsIdentityOnly) {
    Serve("getvideoinfo.php", R"({"rs":1,"data":{}})");
    std::string url, owner;
    int childVideo = 1;
    ASSERT_EQ(GetVideoInfo(url, childVideo, owner), 0);
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.path, "/pcapi/getvideoinfo.php");
    EXPECT_EQ(request.contentType, kForm);
    EXPECT_EQ(request.body, "tavrel_id=10001&video_id=20002&platform=pc");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(GetVideoInfoTest, AnswersGiveTheGuestStreamOrLeaveItAlone) {
    struct Case {
        const char* answer;
        int ret;
        const char* url;
        int childVideo;
        const char* owner;
    } cases[] = {
        {R"({"rs":1,"data":{"child_video":"2","child_video_url":"http://g/live.mjpg",)"
         R"("child_owner":"501","video_owner":"x","video_url":["a","b"]}})",
         0, "http://g/live.mjpg", 2, "501"},
        {R"({"rs":1,"data":{"child_video":2,"child_video_url":"u","child_owner":"o"}})", 0, "u", 2, "o"},
        {R"({"rs":1,"data":{"child_video_url":"u"}})", 0, "u", 1, ""},
        {R"({"rs":1,"data":{"child_video":"3"}})", 0, "", 3, ""},
        // kept as the service sends it: UTF-8, no code-page conversion
        {R"({"rs":1,"data":{"child_video":"2","child_owner":"张"}})", 0, "", 2, "\xE5\xBC\xA0"},
        {R"({"rs":0,"data":{"child_video":"2","child_video_url":"u","child_owner":"o"}})", -1, "keep-url", 1,
         "keep-owner"},
        {R"({"rs":1,"data":{"child_video":"2","child_owner":{}}})", -1, "keep-url", 1, "keep-owner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve("getvideoinfo.php", c.answer);
        std::string url = "keep-url", owner = "keep-owner";
        int childVideo = 1;
        EXPECT_EQ(GetVideoInfo(url, childVideo, owner), c.ret);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(childVideo, c.childVideo);
        EXPECT_EQ(owner, c.owner);
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

class ChildVideoWindowInfoTest : public ApiTest {};

TEST_F(ChildVideoWindowInfoTest, SendsTheTenValuesInOrderWithSigns) {
    Serve("childvideowindowinfo.php", R"({"rs":1,"data":{"result":"1"}})");
    ChildVideoWindowInfo({-40, -12, 640, 360, 10, 20, 600, 320, 1920, 1080});
    const char* body =
        "tavrel_id=10001&video_id=20002&location_in_parent_x=-40&location_in_parent_y=-12"
        "&window_width=640&window_height=360&shear_origin_x=10&shear_origin_y=20"
        "&shear_width=600&shear_height=320&base_width=1920&base_height=1080&platform=pc";
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.path, "/pcapi/childvideowindowinfo.php");
    EXPECT_EQ(request.contentType, kForm);
    EXPECT_EQ(request.body, body);
    EXPECT_THAT(LogLines(), ElementsAre(AnsiToWide(body)));
}

TEST_F(ChildVideoWindowInfoTest, LogsTheRefusalOnlyWhenTheServiceAnsweredWithoutResult) {
    const std::wstring body =
        L"tavrel_id=10001&video_id=20002&location_in_parent_x=0&location_in_parent_y=0"
        L"&window_width=2&window_height=2&shear_origin_x=0&shear_origin_y=0"
        L"&shear_width=0&shear_height=0&base_width=2&base_height=2&platform=pc";
    const std::wstring refused = L"error 设置窗口位置错误";
    struct Case {
        const char* answer;
        bool refusalLogged;
    } cases[] = {
        {R"({"rs":1,"data":{"result":"1"}})", false},
        {R"({"rs":1,"data":{"result":1}})", false},
        {R"({"rs":1,"data":{"result":"0"}})", true},
        {R"({"rs":1,"data":{}})", true},
        {R"({"rs":1})", true},
        {R"({"rs":0,"data":{"result":"0"}})", false},
        {R"({"rs":0,"data":{"result":"1"}})", false},
        {R"({"rs":1,"data":{"result":[0]}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve("childvideowindowinfo.php", c.answer);
        OBSControl::ClearLogLines();
        ChildVideoWindowInfo({0, 0, 2, 2, 0, 0, 0, 0, 2, 2});
        if (c.refusalLogged) EXPECT_THAT(LogLines(), ElementsAre(body, refused));
        else EXPECT_THAT(LogLines(), ElementsAre(body));
    }
}

// Identity texts with separators, "%", space and UTF-8 bytes go out encoded,
// add no keys, and the logged body keeps its "%" signs as they stand.
TEST_F(ApiTest, IdentityTextsArrivePercentEncoded) {
    TavrelHelpSetIdentity("a&b=c", "50% off \xE5\xBC\xA0~._-");
    const std::string identity = "tavrel_id=a%26b%3Dc&video_id=50%25%20off%20%E5%BC%A0~._-";
    Serve("childvideocontrol.php", R"({"rs":1,"data":{"result":1,"switch":1}})");
    Serve("refreshapplylist.php", R"({"rs":1})");
    Serve("modifyapplystatus.php", R"({"rs":1})");
    Serve("getvideoinfo.php", R"({"rs":1})");
    Serve("childvideowindowinfo.php", R"({"rs":1,"data":{"result":1}})");

    int result, state, childVideo;
    std::string text, owner;
    OwnedList list;
    ChildVideoControl(true, result, state);
    RefreshApplyList(0, list.records);
    ModifyApplyStatus(1, result, text, "9", "");
    GetVideoInfo(text, childVideo, owner);
    ChildVideoWindowInfo({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    const std::vector<RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 5u);
    const char* keys[] = {"switch=", "last_request_updatetime=", "operation=", "platform=", "location_in_parent_x="};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].path);
        EXPECT_EQ(requests[i].body.rfind(identity + "&" + keys[i], 0), 0u) << requests[i].body;
        // as many keys as the template has, each separated by a single "&"
        const size_t separators = std::count(requests[i].body.begin(), requests[i].body.end(), '&');
        const size_t expected[] = {3, 3, 5, 2, 12};
        EXPECT_EQ(separators, expected[i]);
    }
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(AnsiToWide(identity), 0), 0u);
    EXPECT_EQ(lines[1], AnsiToWide(requests[4].body));
}

}  // namespace
