// Simulated viewers on a timetable, the command line, and the strict readers
// of form fields.
#include <chrono>
#include <thread>

#include "FormFields.h"
#include "ServiceFixture.h"
#include "ServiceOptions.h"
#include "ViewerSchedule.h"

namespace {

// Checks the viewer timetable, the command-line parser and the form-field readers, largely through
// tables of accepted and refused input. For the schedule and the options, an error text must be
// present exactly when the input is refused. One test runs a timetable on the live service and
// polls its HTTP answers, because the events fire on their own clock. Some table rows are parsed
// again by index to look at the resulting values, so the order of those rows matters.
struct ScheduleCase {
    const char* json;
    bool ok;
    size_t events;
};

TEST(ScheduleFile, IsReadOrRefusedWithAReason) {
    // An object with an "events" array and a bare array are both accepted, and an empty array is a
    // valid timetable. The refused rows lack a field their action needs, carry text where a number
    // belongs, name an unknown action or have the wrong shape. A refusal must leave no events
    // behind, hence the count of 0.
    const ScheduleCase cases[] = {
        {R"({"events":[{"at_ms":100,"action":"apply","nickname":"a","speed":8},
                       {"at_ms":50,"action":"leave","tavrel_id":"1","only_if_applying":true}]})",
         true, 2},
        {R"([{"at_ms":0,"action":"drop-stream","mode":"stall"}])", true, 1},
        {"[]", true, 0},
        {"{not json", false, 0},
        {R"({"events":{}})", false, 0},
        {R"([{"at_ms":0,"action":"dance","tavrel_id":"1"}])", false, 0},
        {R"([{"at_ms":0,"action":"leave"}])", false, 0},
        {R"([{"at_ms":0,"action":"apply"}])", false, 0},
        {R"([{"at_ms":"soon","action":"apply","nickname":"a"}])", false, 0},
        {R"([{"at_ms":0,"action":"apply","nickname":"a","speed":"fast"}])", false, 0},
    };
    for (const auto& c : cases) {
        std::vector<ScheduledEvent> events;
        std::string error;
        EXPECT_EQ(c.ok, LoadSchedule(c.json, events, error)) << c.json;
        EXPECT_EQ(c.ok, error.empty()) << c.json;
        EXPECT_EQ(c.events, events.size()) << c.json;
    }
    std::vector<ScheduledEvent> events;
    std::string error;
    ASSERT_TRUE(LoadSchedule(cases[0].json, events, error));
    // The events stay in file order and are not sorted by time: the one at 100 ms is still first,
    // ahead of the one at 50 ms.
    EXPECT_EQ(8, events[0].speed);
    EXPECT_TRUE(events[1].onlyIfApplying);
}

using Schedule = ServiceFixture;

TEST_F(Schedule, ViewersFollowTheTimetableOnceTheSwitchIsOn) {
    std::vector<ScheduledEvent> events(4);
    events[0] = {0, "apply", "30001", "a", 10};
    events[1] = {100, "apply", "30002", "b", 20};
    events[2] = {600, "leave", "30001"};
    events[3] = {600, "timeout", "30002"};
    // By 600 ms viewer 30002 should already be connected, so this event has to pass without
    // effect.
    events[3].onlyIfApplying = true;
    ASSERT_EQ(1, Switch(2).Rs());  // the video is known, the feature off
    m_service.Schedule().Start(events, "");
    // Sleeps well past both apply times, 0 and 100 ms, so an empty list shows that the events are
    // held back and not merely late.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(0u, Refresh(0).Data()["list"].size()) << "nobody applies while the feature is off";

    Switch(1);
    Reply connect;
    // Tries every 20 ms for about 2 s, since connecting fails until he has applied. The short step
    // matters: he must be connected before his timeout event comes due.
    for (int i = 0; i < 100; ++i) {  // 30002 is connected as soon as he applies
        connect = Modify(1, "30002", "");
        if (connect.Field("result") == "1") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ("1", connect.Field("result")) << connect.body;
    Json::Value a;
    // A null Json value reads as 0, so the loop polls at least once; it gives up after about 4 s
    // and lets the check below report the failure.
    for (int i = 0; i < 200 && a["status"].asInt() != 7; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        a = EntryOf(Refresh(1), "30001");
    }
    EXPECT_EQ(7, a["status"].asInt());
    // The timeout is due at the same time as the leave just seen, so it gets a moment to act;
    // checking at once could pass before it had run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1, EntryOf(Refresh(1), "30002")["status"].asInt()) << "the timeout was only for a waiting viewer";
    EXPECT_EQ("2", VideoInfo().Field("child_video"));
}

struct OptionsCase {
    std::vector<std::string> args;
    bool ok;
};

TEST(Options, AreParsedOrRefused) {
    // Rows 2, 12 and 13, counted from 0, are parsed again below, so new rows belong at the end.
    // The port is refused on both sides of its range, and an option without its value is refused
    // too.
    const OptionsCase cases[] = {
        {{}, true},
        {{"--port", "0", "--demo-schedule", "--video-id", "20002", "--port-file", "p.txt"}, true},
        {{"--stream-size", "320x180", "--stream-fps", "15", "--exit-after", "5"}, true},
        {{"--state-dump", "s.json", "--request-log", "r.jsonl", "--schedule", "x.json"}, true},
        {{"--port", "70000"}, false},
        {{"--port", "-1"}, false},
        {{"--port"}, false},
        {{"--bogus"}, false},
        {{"--stream-size", "321x180"}, false},
        {{"--stream-size", "640"}, false},
        {{"--stream-fps", "0"}, false},
        {{"--guest-transport", "mjpeg"}, true},
        {{"--media-control", "http://127.0.0.1:9/", "--media-rtmp", "rtmp://127.0.0.1:8/live", "--media-http",
          "http://127.0.0.1:7"},
         true},
        {{"--guest-transport", "hls", "--media-control", "http://127.0.0.1:9/", "--media-rtmp",
          "rtmp://127.0.0.1:8/live", "--media-http", "http://127.0.0.1:7"},
         true},
        {{"--guest-transport", "rtmp"}, false},  // a phone's stream needs the media servers
        {{"--media-control", "http://127.0.0.1:9/"}, false},
        {{"--guest-transport", "dash"}, false},
    };
    for (const auto& c : cases) {
        ServiceOptions options;
        std::string error;
        EXPECT_EQ(c.ok, ParseServiceOptions(c.args, options, error)) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(c.ok, error.empty());
    }
    ServiceOptions options;
    std::string error;
    ASSERT_TRUE(ParseServiceOptions(cases[2].args, options, error));
    EXPECT_EQ(320, options.stream.width);
    EXPECT_EQ(180, options.stream.height);
    EXPECT_EQ(15, options.stream.fps);
    // Row 2 names neither a transport nor media servers, which leaves Mjpeg.
    EXPECT_EQ(GuestTransport::Mjpeg, options.media.transport);
    // With media servers the phone's RTMP stream is the default.
    ASSERT_TRUE(ParseServiceOptions(cases[12].args, options, error));
    EXPECT_EQ(GuestTransport::Rtmp, options.media.transport);
    EXPECT_EQ("rtmp://127.0.0.1:8/live", options.media.rtmp);
    // The options object is reused, so the transport named in this row must replace the Rtmp left
    // by the previous parse.
    ASSERT_TRUE(ParseServiceOptions(cases[13].args, options, error));
    EXPECT_EQ(GuestTransport::Hls, options.media.transport);
}

TEST(FormFields, DecodeStrictly) {
    // Pairs are split before they are decoded, so %26 and %3D end up as plain characters inside
    // the value. An empty pair between two ampersands is skipped, whereas an empty key is refused.
    // The bytes %ED%A0%80 would spell U+D800, which UTF-8 does not allow.
    struct {
        const char* body;
        bool ok;
        const char* key;
        const char* value;
    } cases[] = {
        {"a=1&&b=", true, "b", ""},     {"name=%E5%B0%8F+x%26y%3D1", true, "name", "\xE5\xB0\x8F x&y=1"},
        {"flag", true, "flag", ""},     {"a=%4", false, "", ""},
        {"a=%G1", false, "", ""},       {"=x", false, "", ""},
        {"a=1&a=2", false, "", ""},     {"a=%C0%AF", false, "", ""},  // overlong "/"
        {"a=%ED%A0%80", false, "", ""},                               // a UTF-16 surrogate
    };
    for (const auto& c : cases) {
        FormFields fields;
        std::string error;
        EXPECT_EQ(c.ok, ParseFormBody(c.body, fields, error)) << c.body;
        if (c.ok) {
            EXPECT_EQ(c.value, fields[c.key]) << c.body;
        }
    }
    // Both int32_t limits are included, and 2147483648 is the first value beyond. Functions like
    // strtol would accept "+1" and " 1" and read "1.5" as 1; this reader must refuse all three.
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } numbers[] = {{"0", true, 0},
                   {"-2147483648", true, INT32_MIN},
                   {"2147483647", true, INT32_MAX},
                   {"2147483648", false, 0},
                   {"", false, 0},
                   {"-", false, 0},
                   {"+1", false, 0},
                   {" 1", false, 0},
                   {"1.5", false, 0}};
    for (const auto& n : numbers) {
        int32_t v = 0;
        EXPECT_EQ(n.ok, ParseInt32(n.text, v)) << n.text;
        // After a refusal only the return value is checked, not what `v` holds.
        if (n.ok) {
            EXPECT_EQ(n.value, v);
        }
    }
}

}  // namespace
