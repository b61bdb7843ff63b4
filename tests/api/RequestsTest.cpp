// The five requests over real HTTP: what the service receives, what the caller
// gets back and what goes to the host's log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <algorithm>
#include <map>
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
        ASSERT_EQ(ChildVideoControl(on, result, state).Code(), 0);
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
        OBSControl::ClearLogLines();
        int result = 77, state = 88;
        EXPECT_EQ(ChildVideoControl(true, result, state).Code(), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state, c.state);
        EXPECT_THAT(FixedLines(), IsEmpty());
        EXPECT_EQ(ModuleLines().size(), c.ret == 0 ? 0u : 1u) << "a failure's one line";
    }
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

// An entry of the test's service: its id and stamp.
struct Stamped {
    std::string id;
    int stamp;
};

std::string ListAnswer(const std::vector<Stamped>& entries, const std::string& nickname = "n") {
    std::string answer = R"({"rs":1,"data":{"count":")" + std::to_string(entries.size()) + R"(","list":[)";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) answer += ",";
        answer += R"({"tavrel_id":")" + entries[i].id + R"(","user_nickname":")" + nickname +
                  R"(","status":0,"update_time":)" + std::to_string(entries[i].stamp) + "}";
    }
    return answer + "]}}";
}

// As the service answers a poll: the entries above the cursor, oldest change first.
std::vector<Stamped> Above(const std::vector<Stamped>& all, int cursor) {
    std::vector<Stamped> above;
    for (const Stamped& e : all)
        if (e.stamp > cursor) above.push_back(e);
    std::stable_sort(above.begin(), above.end(), [](const Stamped& x, const Stamped& y) { return x.stamp < y.stamp; });
    return above;
}

std::vector<Stamped> Numbered(size_t from, size_t to, int (*stamp)(size_t i)) {
    std::vector<Stamped> entries;
    for (size_t i = from; i <= to; ++i) entries.push_back({std::to_string(i), stamp(i)});
    return entries;
}

// A refresh hands out at most kMaxApplicantEntries records, the first ones,
// and cuts only between stamps: the next poll's cursor is the last stamp read,
// from which the service sends the rest. When one stamp alone holds more, the
// cursor holds on to it and the next poll goes on inside it.
TEST_F(RefreshApplyListTest, ReadsAtMostTheEntryCapAndCutsBetweenStamps) {
    const size_t cap = kMaxApplicantEntries, sent = kMaxApplicantEntries + 5;
    struct Case {
        const char* name;
        int (*stamp)(size_t i);  // of the i-th entry, from 1
        size_t records;
        int cursor;
        bool withinStamp;
    } cases[] = {
        {"each its own stamp", [](size_t i) { return static_cast<int>(i); }, cap, static_cast<int>(cap), false},
        {"one stamp across the cut",
         [](size_t i) { return i + 3 <= kMaxApplicantEntries ? static_cast<int>(i) : 5000; }, cap - 3,
         static_cast<int>(cap - 3), false},
        {"a new stamp right after the cut", [](size_t i) { return i <= kMaxApplicantEntries ? 7 : 8; }, cap, 7, false},
        {"one stamp for all", [](size_t) { return 7; }, cap, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve("refreshapplylist.php", ListAnswer(Numbered(1, sent, c.stamp)));
        ApplyListCursor cursor;
        OwnedList list;
        RefreshApplyList(cursor, list.records);
        ASSERT_EQ(list.records.size(), c.records);
        EXPECT_EQ(list.records.front()->tavrel_id, "1");
        EXPECT_EQ(list.records.back()->tavrel_id, std::to_string(c.records));
        EXPECT_EQ(cursor.updateTime, c.cursor);
        EXPECT_EQ(cursor.withinStamp, c.withinStamp);
        if (c.withinStamp) {
            EXPECT_EQ(cursor.stamp, 7);
            EXPECT_EQ(cursor.taken, cap);
            EXPECT_EQ(cursor.lastId, std::to_string(cap));
        }
    }
}

// Polls against a service that sends what is above the cursor: every entry
// arrives, once, however many share a stamp, also when entries of the held
// stamp change between polls (a change gives an entry a new stamp).
TEST_F(RefreshApplyListTest, PollsBringEveryEntryOnceAlsoWhenManyShareAStamp) {
    const size_t cap = kMaxApplicantEntries;
    struct Case {
        const char* name;
        std::vector<Stamped> entries;
        // Between the first and the second poll, this entry changes (empty: none).
        std::string changes;
        size_t polls;
    } cases[] = {
        {"one stamp for all", Numbered(1, 2 * cap + 1000, [](size_t) { return 7; }), "", 3},
        {"stamps, then a crowd of one stamp",
         Numbered(1, 3 * cap, [](size_t i) { return i <= 1000 ? static_cast<int>(i) : 2000; }), "", 4},
        {"an entry handed out leaves the stamp", Numbered(1, cap + 500, [](size_t) { return 7; }), "10", 2},
        // Its place is lost: that stamp is read again from its first entry.
        {"the last entry handed out leaves the stamp", Numbered(1, cap + 500, [](size_t) { return 7; }),
         std::to_string(cap), 3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> seen;
        ApplyListCursor cursor;
        for (size_t poll = 0; poll < c.polls + 1; ++poll) {
            if (poll == 1 && !c.changes.empty()) {
                for (auto& e : c.entries)
                    if (e.id == c.changes) e.stamp = 9;
            }
            Serve("refreshapplylist.php", ListAnswer(Above(c.entries, cursor.updateTime)));
            OwnedList list;
            RefreshApplyList(cursor, list.records);
            EXPECT_LE(list.records.size(), cap);
            if (poll == c.polls) {
                EXPECT_THAT(list.records, IsEmpty()) << "all was read in " << c.polls << " polls";
            }
            for (const auto& r : list.records) ++seen[r->tavrel_id];
        }
        for (const Stamped& e : c.entries) EXPECT_GE(seen[e.id], 1) << e.id;
        EXPECT_EQ(cursor.updateTime,
                  c.entries.empty()
                      ? 0
                      : std::max_element(c.entries.begin(), c.entries.end(), [](const Stamped& x, const Stamped& y) {
                            return x.stamp < y.stamp;
                        })->stamp);
        EXPECT_FALSE(cursor.withinStamp);
        if (c.changes.empty()) {
            for (const auto& s : seen) EXPECT_EQ(s.second, 1) << s.first;
        } else {
            EXPECT_EQ(seen[c.changes], 2) << "once before its change, once after";
        }
    }
}

// A long list (far over the old tree reader's 1 MB and 32,768 values) is read,
// not refused: the records up to the cap, and the cursor moves.
TEST_F(RefreshApplyListTest, AListOfMegabytesIsReadUpToTheCap) {
    const std::string longName(600, 'x');
    Serve("refreshapplylist.php", ListAnswer(Numbered(1, 12000, [](size_t i) { return static_cast<int>(i); }),
                                             longName));  // about 8 MB
    ApplyListCursor cursor;
    OwnedList list;
    RefreshApplyList(cursor, list.records);
    ASSERT_EQ(list.records.size(), kMaxApplicantEntries);
    EXPECT_EQ(list.records.back()->user_nickname, longName);
    EXPECT_EQ(cursor.updateTime, static_cast<int>(kMaxApplicantEntries));
}

TEST_F(RefreshApplyListTest, NicknameIsKeptAsSentAndTheOtherTextsInCodePage936) {
    OwnedList list;
    Refresh(R"({"rs":1,"data":{"list":[{"tavrel_id":"9","user_nickname":"小明😀🎉",)"
            R"("heartbeat_time":"三点"}]}})",
            list);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0]->user_nickname, "\xE5\xB0\x8F\xE6\x98\x8E\xF0\x9F\x98\x80\xF0\x9F\x8E\x89");  // UTF-8
    EXPECT_EQ(Utf8ToWide(list.records[0]->user_nickname), L"小明\U0001F600\U0001F389");
    EXPECT_EQ(list.records[0]->heartbeat_time, "\xC8\xFD\xB5\xE3");  // GBK bytes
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
        ASSERT_EQ(ModifyApplyStatus(c.operation, result, token, c.applicant, c.token).Code(), 0);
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
        EXPECT_EQ(ModifyApplyStatus(1, result, token, "30003", "").Code(), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(FixedLines().size(), 1u);  // the body line, whatever the answer
        EXPECT_EQ(ModuleLines().size(), c.ret == 0 ? 0u : 1u) << "a failure's one line";
    }
}

class GetVideoInfoTest : public ApiTest {};

TEST_F(GetVideoInfoTest, SendsIdentityOnly) {
    Serve("getvideoinfo.php", R"({"rs":1,"data":{}})");
    std::string url, owner;
    int childVideo = 1;
    ASSERT_EQ(GetVideoInfo(url, childVideo, owner).Code(), 0);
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
        OBSControl::ClearLogLines();
        std::string url = "keep-url", owner = "keep-owner";
        int childVideo = 1;
        EXPECT_EQ(GetVideoInfo(url, childVideo, owner).Code(), c.ret);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(childVideo, c.childVideo);
        EXPECT_EQ(owner, c.owner);
        EXPECT_THAT(FixedLines(), IsEmpty());
        EXPECT_EQ(ModuleLines().size(), c.ret == 0 ? 0u : 1u) << "a failure's one line";
    }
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
        bool failed;  // the request itself: its one failure line
    } cases[] = {
        {R"({"rs":1,"data":{"result":"1"}})", false, false},
        {R"({"rs":1,"data":{"result":1}})", false, false},
        {R"({"rs":1,"data":{"result":"0"}})", true, false},
        {R"({"rs":1,"data":{}})", true, false},
        {R"({"rs":1})", true, false},
        {R"({"rs":0,"data":{"result":"0"}})", false, true},
        {R"({"rs":0,"data":{"result":"1"}})", false, true},
        {R"({"rs":1,"data":{"result":[0]}})", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve("childvideowindowinfo.php", c.answer);
        OBSControl::ClearLogLines();
        EXPECT_EQ(ChildVideoWindowInfo({0, 0, 2, 2, 0, 0, 0, 0, 2, 2}).Code(), c.failed ? -1 : 0);
        if (c.refusalLogged) EXPECT_THAT(FixedLines(), ElementsAre(body, refused));
        else EXPECT_THAT(FixedLines(), ElementsAre(body));
        EXPECT_EQ(ModuleLines().size(), c.failed ? 1u : 0u);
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
