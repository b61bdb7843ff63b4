// The guests' phones as the service drives them: a stand-in for the media
// controller on loopback records what the service asks of it and says
// whether a stream is live.
#include "ServiceFixture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs the service against an in-process HTTP server that plays the media controller, and checks
// what it is asked while a guest is linked, queried, dropped and disconnected. The fake records
// calls under a mutex and answers according to two atomic switches, so a test flips a switch, acts
// through the service and then waits for the calls to arrive. The main test runs once per
// transport with its own service, since the guest's address depends on the transport. The last
// test checks stream names alone, without a server.
struct ControllerCall {
    std::string path;
    httplib::Params fields;
};

class CFakeController {
public:
    CFakeController() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            httplib::Params fields = req.params;
            // Query and body fields end up in one map, so Field finds a value whichever way it was
            // sent.
            httplib::detail::parse_query_text(req.body, fields);
            m_calls.push_back({req.path, fields});
            res.set_content(m_refuse ? "{\"ok\": false}" : "{\"ok\": true}", "application/json");
            // A refused call has already been recorded above, so it counts in Calls like an
            // accepted one.
            if (m_refuse) res.status = 409;
        };
        m_server.Post("/pusher/start", record);
        m_server.Post("/pusher/stop", record);
        m_server.Post("/pusher/lose", record);
        m_server.Get("/pusher/live", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back({req.path, req.params});
            res.set_content(m_live ? "{\"live\": true}" : "{\"live\": false}", "application/json");
        });
        // Binding happens before the thread starts, so the port is known as soon as the
        // constructor returns. The wait that follows keeps an early destructor from calling stop
        // on a server that is not yet running, which would leave join waiting.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CFakeController() {
        m_server.stop();
        m_thread.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    void SetLive(bool live) { m_live = live; }
    void SetRefuse(bool refuse) { m_refuse = refuse; }
    // The calls to `path` so far, waiting up to 5 s for at least `count`.
    std::vector<ControllerCall> Calls(const std::string& path, size_t count = 0) {
        // 500 rounds of 10 ms make up the 5 s. The lock is dropped before each sleep so that
        // handlers can record. A result may hold more than `count` calls, which lets callers
        // detect extra ones; after a timeout it is empty, even if some calls were found. With a
        // count of 0 it returns at once.
        for (int i = 0; i < 500; ++i) {
            std::vector<ControllerCall> found;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const auto& c : m_calls)
                    if (c.path == path) found.push_back(c);
            }
            if (found.size() >= count) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<ControllerCall> m_calls;
    std::atomic<bool> m_live{false};
    std::atomic<bool> m_refuse{false};
};

// The marker separates a field that was not sent from one sent empty, which the check for a
// missing back_ms needs.
std::string Field(const ControllerCall& call, const char* key) {
    auto it = call.fields.find(key);
    return it == call.fields.end() ? std::string("(none)") : it->second;
}

struct TransportCase {
    GuestTransport transport;
    const char* name;
    std::string (*url)(const std::string& stream);
};

// The expected addresses repeat the media.rtmp and media.http values set in the test below, so
// both places must change together.
const TransportCase kTransports[] = {
    {GuestTransport::Rtmp, "rtmp", [](const std::string& s) { return "rtmp://127.0.0.1:1935/live/" + s; }},
    {GuestTransport::HttpFlv, "http-flv",
     [](const std::string& s) { return "http://127.0.0.1:8080/flv/" + s + ".flv"; }},
    {GuestTransport::Hls, "hls", [](const std::string& s) { return "http://127.0.0.1:8080/hls/" + s + ".m3u8"; }},
};

class PushedGuest : public ServiceFixture, public ::testing::WithParamInterface<TransportCase> {};

}  // namespace

// The service of the fixture is not used: each test runs one with media servers.
TEST_P(PushedGuest, HisPhoneFollowsTheLinkAndHisAddressWaitsForHisStream) {
    // Declared before the service, so it is destroyed after it and can still answer calls made
    // while the service shuts down.
    CFakeController controller;
    MediaServers media;
    media.control = controller.Url();
    media.rtmp = "rtmp://127.0.0.1:1935/live/";
    media.http = "http://127.0.0.1:8080";
    media.transport = GetParam().transport;
    CLiveService service(StreamFormat(), media);
    std::string error;
    ASSERT_TRUE(service.Start(0, error)) << error;
    // Redirects the fixture's helpers, such as LinkViewer and VideoInfo, to this service instead
    // of the fixture's own.
    m_client = std::make_unique<httplib::Client>("127.0.0.1", service.Port());
    // Video id, viewer id and a tag from the port: on port 50123 the name is 20002_30001_p50123.
    const std::string stream = "20002_30001_p" + std::to_string(service.Port());

    // Linked: his phone starts with his name.
    std::string token = LinkViewer("30001");
    // Waits for the call, as it need not have arrived when the link is answered; the exact count
    // then rules out a second start.
    std::vector<ControllerCall> starts = controller.Calls("/pusher/start", 1);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(stream, Field(starts[0], "name"));
    EXPECT_EQ("viewer", Field(starts[0], "caption"));
    EXPECT_EQ("640x360", Field(starts[0], "size"));
    EXPECT_EQ("30", Field(starts[0], "fps"));

    // Until his stream plays there is no second stream to hand out.
    Reply info = VideoInfo();
    EXPECT_EQ("1", info.Field("child_video")) << info.body;
    EXPECT_EQ("", info.Field("child_video_url"));
    std::vector<ControllerCall> asked = controller.Calls("/pusher/live", 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(GetParam().name, Field(asked[0], "transport"));
    controller.SetLive(true);
    // The very next query must see the change, so an earlier "not live" answer may not be kept for
    // later queries.
    info = VideoInfo();
    EXPECT_EQ("2", info.Field("child_video")) << info.body;
    EXPECT_EQ(GetParam().url(stream), info.Field("child_video_url"));
    EXPECT_EQ("30001", info.Field("child_owner"));
    EXPECT_EQ(GetParam().url(stream), Get("/control/state").Data()["videos"][0]["child_video_url"].asString());

    // His stream lost: the phone is told how, and when it comes back.
    EXPECT_EQ(1, Control("drop-stream", "mode=stall&back_ms=2500").Rs());
    EXPECT_EQ(1, Control("drop-stream", "mode=break").Rs());
    std::vector<ControllerCall> losses = controller.Calls("/pusher/lose", 2);
    ASSERT_EQ(2u, losses.size());
    EXPECT_EQ("stall", Field(losses[0], "mode"));
    EXPECT_EQ("2500", Field(losses[0], "back_ms"));
    EXPECT_EQ("break", Field(losses[1], "mode"));
    EXPECT_EQ("(none)", Field(losses[1], "back_ms"));
    EXPECT_EQ(400, Control("drop-stream", "mode=break&back_ms=-5").status);
    controller.SetRefuse(true);  // no phone of his pushes
    Reply refused = Control("drop-stream", "mode=break");
    // The controller's refusal has to reach the caller as a 409 rather than be reported as
    // success.
    EXPECT_EQ(409, refused.status) << refused.body;
    controller.SetRefuse(false);

    // Disconnected: his phone stops; another guest's phone runs until the service stops.
    ASSERT_EQ("1", Modify(3, "30001", token).Field("result"));
    std::vector<ControllerCall> stops = controller.Calls("/pusher/stop", 1);
    ASSERT_EQ(1u, stops.size());
    EXPECT_EQ(stream, Field(stops[0], "name"));
    EXPECT_EQ(1, ApplyViewer("30002").Rs());
    ASSERT_EQ("1", Modify(1, "30002", "").Field("result"));
    // Calls accumulate over the test, so 2 means the first guest's start plus this one.
    ASSERT_EQ(2u, controller.Calls("/pusher/start", 2).size());
    // Stopping must also stop the phone of the guest who is still linked, but not repeat the stop
    // for 30001, so the total becomes 2. The port is read again afterwards and must still be the
    // one that was bound.
    service.Stop();
    stops = controller.Calls("/pusher/stop", 2);
    ASSERT_EQ(2u, stops.size());
    EXPECT_EQ("20002_30002_p" + std::to_string(service.Port()), Field(stops[1], "name"));
}

INSTANTIATE_TEST_SUITE_P(Transports, PushedGuest, ::testing::ValuesIn(kTransports),
                         [](const ::testing::TestParamInfo<TransportCase>& info) {
                             // Test names may not contain a hyphen.
                             return std::string(info.param.name == std::string("http-flv") ? "http_flv"
                                                                                           : info.param.name);
                         });

TEST(PusherNames, StayApartForOddIds) {
    CGuestPushers pushers(MediaServers{});
    pushers.SetTag("p9");
    EXPECT_EQ("v1_30001_p9", pushers.StreamName("v1", "30001"));
    // Turning both characters into an underscore would give two videos the same stream name.
    EXPECT_NE(pushers.StreamName("a-b", "1"), pushers.StreamName("a_b", "1"));
    // An odd character becomes x and its hex code: "/" is x2f and "." is x2e, so "a/." turns into
    // ax2fx2e.
    EXPECT_EQ("ax2fx2e_x2e_p9", pushers.StreamName("a/.", "."));
}
