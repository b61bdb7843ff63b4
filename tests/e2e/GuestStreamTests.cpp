// The guest's stream by each way a platform serves it: the service's own
// MJPEG camera, or his phone pushing H.264 and AAC to nginx by RTMP, played
// back by RTMP, HTTP-FLV (the edge's remux) or HLS. For each: his picture in
// the host's output, his stream lost and the session's recovery, and the
// disconnect that ends it.
#include "RoadFixture.h"

#include <cstring>
#include <ostream>

namespace e2e {
namespace {

const char kModify[] = "/pcapi/modifyapplystatus.php";
const char kVideoInfo[] = "/pcapi/getvideoinfo.php";
// The video-info poll's period; a poll sooner than this after the one before
// is the session's own doing.
const long long kPollPeriodMs = 5000;

struct TransportCase {
    const char* transport;
    const char* urlStart;  // the address the service hands out: how it starts,
    const char* urlPart;   // a part of it
    const char* urlEnd;    // and how it ends
    bool pushed;           // by the guest's phone through the media servers
    const char* drop;      // the drop-stream request's fields
};

void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.transport; }

class GuestStreamTest : public RoadTest, public ::testing::WithParamInterface<TransportCase> {
protected:
    std::string Transport() const override { return GetParam().transport; }

    // The requests to `path` from the whole record.
    std::vector<Json::Value> All(const std::string& path) {
        std::vector<Json::Value> list;
        for (const Json::Value& r : m_stage.Requests(0, path)) list.push_back(r);
        return list;
    }

    // When the polls came, for a failure's message.
    std::string PollTimes(long long mark) {
        std::string times = " (polls at";
        for (const Json::Value& r : All(kVideoInfo))
            times += (r["seq"].asInt64() > mark ? " *" : " ") + std::to_string(r["elapsed_ms"].asInt64());
        return times + " ms; * after the loss)";
    }

    int PhonesRunning() {
        int running = 0;
        for (const Json::Value& phone : m_stage.Phones()) running += phone["running"].asBool() ? 1 : 0;
        return running;
    }
};

TEST_P(GuestStreamTest, HisPictureComesIsLostComesBackAndADisconnectEndsIt) {
    const TransportCase& c = GetParam();
    Apply("30001", L"小明", 64);
    ASSERT_TRUE(WaitForCaption(1)) << "the applicant's row did not appear";
    ConsoleShot shot;
    ASSERT_TRUE(Shoot(shot));
    long long mark = m_stage.LastSeq();
    ClickOperateButton(shot, 0);
    ASSERT_FALSE(WaitForRequest(mark, kModify, {{"operation", "1"}, {"apply_tavrel_id", "30001"}}).isNull())
        << "the click sent no connect";
    ParkPointer(shot);

    // The service hands out the transport's address, and his moving pattern plays.
    const std::string url = m_stage.Video()["child_video_url"].asString();
    EXPECT_EQ(url.rfind(c.urlStart, 0), 0u) << url;
    EXPECT_NE(url.find(c.urlPart), std::string::npos) << url;
    EXPECT_TRUE(url.size() > std::strlen(c.urlEnd) &&
                url.compare(url.size() - std::strlen(c.urlEnd), std::string::npos, c.urlEnd) == 0)
        << url;
    ASSERT_TRUE(WaitForMovingPattern()) << "the guest's picture did not appear in the scene";
    if (c.pushed) {
        EXPECT_TRUE(m_stage.Requests(0, "/stream/80001/30001.mjpg").empty())
            << "the service's own camera was played instead of the phone's stream";
        Json::Value phones = m_stage.Phones();
        ASSERT_EQ(phones.size(), 1u) << "one phone pushes for the linked guest";
        EXPECT_TRUE(phones[0]["running"].asBool());
        EXPECT_EQ(phones[0]["url"].asString().rfind("rtmp://127.0.0.1:", 0), 0u);
    }

    // His stream is lost right after a video-info poll, so that the poll the
    // lost stream brings comes well before the next periodic one. The phone's
    // pusher is killed and pushes again some seconds later; the service's own
    // camera is cut inside a picture (and plays again on the next connection).
    const size_t pollsBefore = All(kVideoInfo).size();
    ASSERT_TRUE(WaitFor([&]() { return All(kVideoInfo).size() > pollsBefore; }, kSeenLimitMs, 50));
    mark = m_stage.LastSeq();
    ServiceReply drop = m_stage.Post("/control/drop-stream", c.drop);
    ASSERT_EQ(drop.Rs(), 1) << drop.root.toStyledString();
    if (c.pushed) EXPECT_TRUE(WaitFor([&]() { return PhonesRunning() == 0; }, 5000)) << "the phone's pusher still runs";
    // The loss reaches the player as a stream broken off (HTTP-FLV: the edge
    // drops the body without its last chunk; HLS: the live playlist stops
    // growing): event 9, so the session closes the stream and asks for the
    // video info at once, before the period is over.
    Json::Value soon;
    ASSERT_TRUE(WaitFor(
        [&]() {
            std::vector<Json::Value> polls = All(kVideoInfo);
            for (size_t i = 1; i < polls.size(); ++i)
                if (polls[i]["seq"].asInt64() > mark &&
                    polls[i]["elapsed_ms"].asInt64() - polls[i - 1]["elapsed_ms"].asInt64() < kPollPeriodMs - 500) {
                    soon = polls[i];
                    return true;
                }
            return false;
        },
        kSeenLimitMs, 200))
        << "no video-info poll came before the period was over: the loss was not reported as a lost stream"
        << PollTimes(mark);
    // The pictures of the phone that pushes again (HLS plays the segment
    // it has for a while after the loss: those are not it).
    if (c.pushed) {
        Json::Value phones;
        EXPECT_TRUE(WaitFor(
            [&]() {
                phones = m_stage.Phones();
                return phones.size() == 1 && phones[0]["starts"].asInt() == 2 && phones[0]["running"].asBool();
            },
            kSeenLimitMs))
            << "the phone did not push again once";
    }
    EXPECT_TRUE(WaitForMovingPattern()) << "the pictures did not come back";

    // "断开" on his row (the top one): the placeholder comes back and his phone stops.
    ASSERT_TRUE(Shoot(shot));
    mark = m_stage.LastSeq();
    ClickOperateButton(shot, 0);
    ASSERT_FALSE(WaitForRequest(mark, kModify, {{"operation", "3"}, {"apply_tavrel_id", "30001"}}).isNull())
        << "the click sent no disconnect";
    Picture frame;
    ItemView item;
    EXPECT_TRUE(WaitForFrame(ShowsPlaceholder, frame, item)) << "the placeholder did not come back";
    EXPECT_EQ(CountPatternBars(frame, item).matching, 0);
    EXPECT_TRUE(WaitFor([&]() { return m_stage.Video()["child_video"].asInt() == 1; }, kSeenLimitMs));
    if (c.pushed)
        EXPECT_TRUE(WaitFor([&]() { return m_stage.Phones().size() == 0; }, kSeenLimitMs))
            << "the disconnected guest's phone still pushes";
}

INSTANTIATE_TEST_SUITE_P(
    Transports, GuestStreamTest,
    ::testing::Values(
        TransportCase{"mjpeg", "http://127.0.0.1:", "/stream/80001/30001", ".mjpg", false, "mode=break"},
        TransportCase{"rtmp", "rtmp://127.0.0.1:", "/live/80001_30001_p", "", true, "mode=break&back_ms=4000"},
        // The phone stays away longer than the loss takes to be seen (the
        // edge's relay ends a second later; a playlist is given three target
        // durations to grow).
        TransportCase{"http-flv", "http://127.0.0.1:", "/flv/80001_30001_p", ".flv", true, "mode=break&back_ms=9000"},
        TransportCase{"hls", "http://127.0.0.1:", "/hls/80001_30001_p", ".m3u8", true, "mode=break&back_ms=9000"}),
    [](const ::testing::TestParamInfo<TransportCase>& info) {
        std::string name = info.param.transport;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
}  // namespace e2e
