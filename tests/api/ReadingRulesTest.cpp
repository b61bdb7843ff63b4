// The reading rules and the answer envelope, each case served over HTTP and read
// by a real request, so a value that cannot be converted shows as the whole
// request failing with its out-parameters untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ApiAnswer.h"
#include "ApiFixture.h"
#include "ApiRequests.h"

namespace {

const int kFails = -999;  // marks a case in which the request must fail

// Text rule, as GetVideoInfo reads "child_video_url" (default empty).
TEST_F(ApiTest, TextRule) {
    struct Case {
        const char* field;  // the JSON of the field, or null when missing
        const char* text;   // null when the request must fail
    } cases[] = {
        {nullptr, ""},
        {"null", ""},
        {R"("rtmp://a/b?c=1")", "rtmp://a/b?c=1"},
        {R"("")", ""},
        {"42", "42"},
        {"-7", "-7"},
        {"12345678901", "12345678901"},
        {"1.5", "1.5"},
        {"true", "true"},
        {"false", "false"},
        {"[]", nullptr},
        {R"(["a"])", nullptr},
        {"{}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "(missing)");
        std::string data = R"({"child_video":"2")";
        if (c.field) data += std::string(R"(,"child_video_url":)") + c.field;
        Serve("getvideoinfo.php", R"({"rs":1,"data":)" + data + "}}");
        std::string url = "untouched", owner = "untouched";
        int childVideo = 1;
        const int ret = GetVideoInfo(url, childVideo, owner).Code();
        if (c.text) {
            EXPECT_EQ(ret, 0);
            EXPECT_EQ(url, c.text);
            EXPECT_EQ(childVideo, 2);
        } else {
            EXPECT_EQ(ret, -1);
            EXPECT_EQ(url, "untouched");
            EXPECT_EQ(childVideo, 1);
            EXPECT_EQ(owner, "untouched");
        }
    }
}

// Integer rule, as RefreshApplyList reads an entry's "status" (default 0).
TEST_F(ApiTest, IntegerRule) {
    struct Case {
        const char* field;
        int value;  // kFails when the refresh must give no records
    } cases[] = {
        {nullptr, 0},
        {"null", 0},
        {"5", 5},
        {"-3", -3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", kFails},
        {"-2147483649", kFails},
        {"4294967296", kFails},
        {"3.9", 3},
        {"-3.9", -3},
        {"2147483647.5", 2147483647},
        {"3e10", kFails},
        {R"("3")", 3},
        {R"("  -12abc")", -12},
        {R"("+7")", 7},
        {R"("abc")", 0},
        {R"("")", 0},
        {R"("2147483648")", kFails},
        {"true", 1},
        {"false", 0},
        {"[]", kFails},
        {"[1]", kFails},
        {R"({"a":1})", kFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "(missing)");
        std::string entry = R"({"tavrel_id":"1")";
        if (c.field) entry += std::string(R"(,"status":)") + c.field;
        entry += "}";
        Serve("refreshapplylist.php", R"({"rs":1,"data":{"count":"1","list":[)" + entry + "]}}");
        ApplicantList list;
        RefreshApplyList(0, list);
        if (c.value == kFails) {
            EXPECT_TRUE(list.empty());
        } else {
            EXPECT_EQ(list.size(), 1u);
            if (list.size() == 1) {
                EXPECT_EQ(list[0]->status, c.value);
            }
        }
    }
}

// Text-then-number rule, as GetVideoInfo reads "child_video" (default "1").
TEST_F(ApiTest, TextThenNumberRule) {
    struct Case {
        const char* field;
        int value;
    } cases[] = {
        {nullptr, 1},           {"null", 0},     {R"("2")", 2},          {"2", 2},    {"1.9", 1},
        {"-2.5", -2},           {R"(" 2x")", 2}, {R"("x")", 0},          {"true", 0}, {"false", 0},
        {"4294967296", kFails}, {"[]", kFails},  {R"({"v":2})", kFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "(missing)");
        std::string data = R"({"child_video_url":"u")";
        if (c.field) data += std::string(R"(,"child_video":)") + c.field;
        Serve("getvideoinfo.php", R"({"rs":1,"data":)" + data + "}}");
        std::string url = "untouched", owner = "untouched";
        int childVideo = 55;
        const int ret = GetVideoInfo(url, childVideo, owner).Code();
        if (c.value == kFails) {
            EXPECT_EQ(ret, -1);
            EXPECT_EQ(childVideo, 55);
            EXPECT_EQ(url, "untouched");
        } else {
            EXPECT_EQ(ret, 0);
            EXPECT_EQ(childVideo, c.value);
            EXPECT_EQ(url, "u");
        }
    }
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The envelope, as ChildVideoControl reads it: "rs" must read as 1, "data" must
// be an object or missing.
TEST_F(ApiTest, Envelope) {
    struct Case {
        std::string answer;
        int ret, result, state;
    } cases[] = {
        {R"({"rs":"1","data":{"result":"1","switch":"1"}})", 0, 1, 1},
        {R"({"rs":1,"data":{"result":"1","switch":"1"}})", 0, 1, 1},
        {R"({"rs":1.0,"data":{"result":1,"switch":1}})", 0, 1, 1},
        {R"({"data":{"result":"1","switch":"1"}})", -1, 77, 88},
        {R"({"rs":0,"data":{"result":"1","switch":"1"}})", -1, 77, 88},
        {R"({"rs":2,"data":{"result":"1","switch":"1"}})", -1, 77, 88},
        {R"({"rs":null,"data":{"result":"1","switch":"1"}})", -1, 77, 88},
        {R"({"rs":[1],"data":{"result":"1","switch":"1"}})", -1, 77, 88},
        {R"({"rs":1})", 0, 0, 0},
        {R"({"rs":1,"data":null})", 0, 0, 0},
        {R"({"rs":1,"data":[{"result":1}]})", -1, 77, 88},
        {R"({"rs":1,"data":"result=1"})", -1, 77, 88},
        {R"({"rs":1,"data":7})", -1, 77, 88},
        {R"([{"rs":1,"data":{"result":1,"switch":1}}])", -1, 77, 88},
        {"1", -1, 77, 88},
        {R"("rs")", -1, 77, 88},
        {"null", -1, 77, 88},
        {"/* lenient */ {\"rs\":1, // comment\n \"data\":{\"result\":1,\"switch\":1}}", 0, 1, 1},
        {R"({"rs":1,"data":{"result":1,"switch":1,"extra":)" + Nested(20) + "}}", 0, 1, 1},
        // far deeper than any answer: refused by the depth limit, the process lives on
        {R"({"rs":1,"data":{"result":1,"switch":1,"extra":)" + Nested(100000) + "}}", -1, 77, 88},
        {Nested(100000), -1, 77, 88},
        {R"({"rs":1,"data":{"result":1)", -1, 77, 88},
        // Text after the value is not read, and of a key given twice the last
        // one counts: the reader's own rules (see ApiAnswer.cpp).
        {R"({"rs":1,"data":{"result":1,"switch":1}})"
         "\n<!-- served in 3 ms -->",
         0, 1, 1},
        {R"({"rs":1,"rs":0,"data":{"result":1,"switch":1}})", -1, 77, 88},
        {R"({"rs":0,"rs":1,"data":{"result":2,"switch":1,"result":1}})", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 80));
        Serve("childvideocontrol.php", c.answer);
        int result = 77, state = 88;
        EXPECT_EQ(ChildVideoControl(true, result, state).Code(), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state, c.state);
    }
}

// An answer costs a bounded reading: over kMaxAnswerBytes bytes, or with more
// values than kMaxAnswerValues (each a node of the reader's tree, however few
// bytes it takes in the text), it is refused unread. Values are counted after
// every "[", "," and ":" outside texts, plus the root.
TEST_F(ApiTest, AnswerBounds) {
    const std::string head = R"({"rs":1,"data":{"result":1,"switch":1,"extra":)";  // 9 counted
    const auto zeros = [](size_t n) {
        std::string list = "[0";
        for (size_t i = 1; i < n; ++i) list += ",0";
        return list + "]";
    };
    struct Case {
        const char* name;
        std::string answer;
        int ret;
    } cases[] = {
        {"values at the limit", head + zeros(kMaxAnswerValues - 9) + "}}", 0},
        {"one value over", head + zeros(kMaxAnswerValues - 8) + "}}", -1},
        {"separators inside a text are no values",
         head + "\"" + std::string(kMaxAnswerValues, ',') + std::string(kMaxAnswerValues, ':') + "\"}}", 0},
        {"bytes at the limit", head + "0}}" + std::string(kMaxAnswerBytes - head.size() - 3, ' '), 0},
        {"one byte over", head + "0}}" + std::string(kMaxAnswerBytes - head.size() - 2, ' '), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve("childvideocontrol.php", c.answer);
        int result = 77, state = 88;
        EXPECT_EQ(ChildVideoControl(true, result, state).Code(), c.ret);
        EXPECT_EQ(result, c.ret == 0 ? 1 : 77);
        EXPECT_EQ(state, c.ret == 0 ? 1 : 88);
    }
}

TEST(ParseApiAnswerTest, WritesNothingWhenTheTextDoesNotParse) {
    Json::Value data("untouched");
    int rs = 42;
    for (const std::string text : {"", "{", "rs=1", "{\"rs\" 1}", "[1,2"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseApiAnswer(text, data, rs), -1);
        EXPECT_EQ(data, Json::Value("untouched"));
        EXPECT_EQ(rs, 42);
    }
    EXPECT_EQ(ParseApiAnswer(R"({"rs":"1","data":{"k":[1,2]}})", data, rs), 0);
    EXPECT_EQ(rs, 1);
    EXPECT_EQ(data["k"][1].asInt(), 2);
}

}  // namespace
