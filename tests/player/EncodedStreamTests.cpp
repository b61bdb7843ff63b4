// Playing real encoded streams (H.264 + AAC made by the native ffmpeg): HTTP-FLV
// and HLS served by the test program, RTMP from nginx. The pictures must show
// the four coloured quadrants of the source; bad input must end in one final
// event without a picture of garbage; stopping must not wait for the network.
#include "MediaFiles.h"
#include "PlayerTestSupport.h"
#include "SilentServer.h"

#include "PlayerErrors.h"

#include <cstdio>

namespace player_testing {
namespace {

// Red, green, blue and white quadrants, as make-media draws quad.flv.
const Quadrants kQuad{{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};

// The byte offset of the middle of the first video tag past `from` in an FLV
// file; 0 when there is none.
size_t MiddleOfVideoTag(const std::string& flv, size_t from) {
    size_t at = 13;  // header and the first previous-tag size
    while (at + 11 <= flv.size()) {
        const unsigned char* tag = reinterpret_cast<const unsigned char*>(flv.data()) + at;
        const size_t size = (size_t(tag[1]) << 16) | (size_t(tag[2]) << 8) | tag[3];
        if (tag[0] == 9 && at >= from && size > 64) return at + 11 + size / 2;
        at += 11 + size + 4;
    }
    return 0;
}

class EncodedStreamTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        quadFlv = MediaFile("quad.flv");
        ASSERT_FALSE(quadFlv.empty()) << "player-media/quad.flv missing (the player_media fixture makes it)";
    }

public:
    void ServeHls(const std::string& prefix, const std::string& playlist, bool allSegments = true) {
        server.Plain(prefix + "/index.m3u8", 200, "application/vnd.apple.mpegurl", playlist);
        for (int i = 0; i < 4; ++i) {
            if (!allSegments && i == 1) continue;
            const std::string name = "seg" + std::to_string(i) + ".ts";
            server.Plain(prefix + "/" + name, 200, "video/mp2t", MediaFile("quad-hls/" + name));
        }
    }

    std::string quadFlv;
};

// Every picture fits the size announced before it, and the size is 320x240.
void ExpectQuadPictures(const std::vector<Seen>& calls) {
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, Seen::kSize);
    EXPECT_EQ(calls[0].a, 320);
    EXPECT_EQ(calls[0].b, 240);
    const std::vector<Seen> frames = FramesOf(calls);
    ASSERT_FALSE(frames.empty());
    size_t showing = 0;
    for (const Seen& frame : frames) {
        EXPECT_TRUE(frame.fitsSize);
        EXPECT_EQ(frame.alpha, 255);
        if (Shows(frame, kQuad)) ++showing;
    }
    EXPECT_EQ(showing, frames.size()) << "pictures that do not show the source's quadrants";
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_FIRST_FRAME), 1u);
    EXPECT_FALSE(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_FIRST_FRAME) == 1 &&
                 IsEvent(calls[0], RVPLAYER_EVENT_FIRST_FRAME));
}

TEST_F(EncodedStreamTest, HttpFlvPlaysInRealTimeAndEnds) {
    server.Plain("/guest.flv", 200, "video/x-flv", quadFlv);
    ASSERT_TRUE(server.Start());
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(Play("/guest.flv"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 15000));
    const ULONGLONG took = GetTickCount64() - started;
    const std::vector<Seen> calls = callback.Calls();
    ExpectQuadPictures(calls);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_ENDED));
    // The whole file arrives at once; the pictures are shown at their times
    // (4 s of them), not all in a burst.
    EXPECT_GE(took, 3000u);
    EXPECT_GE(FramesOf(calls).size(), 60u);
    EXPECT_EQ(player->GetVideoWidth(), 320);
}

TEST_F(EncodedStreamTest, HlsPlaysEverySegmentAndEnds) {
    ServeHls("/hls", MediaFile("quad-hls/index.m3u8"));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Play("/hls/index.m3u8"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 15000));
    const std::vector<Seen> calls = callback.Calls();
    ExpectQuadPictures(calls);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_ENDED));
    EXPECT_GE(FramesOf(calls).size(), 60u);
}

TEST_F(EncodedStreamTest, RtmpFromNginxPlaysUntilStopped) {
    const std::string url = RtmpQuadUrl();
    ASSERT_FALSE(url.empty()) << "no RTMP server (the player_rtmp fixture starts it)";
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    ASSERT_TRUE(callback.WaitForFrames(30, 15000));
    player->StopPlay();
    const std::vector<Seen> calls = callback.Calls();
    ExpectQuadPictures(calls);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_STOPPED));
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST), 0u);
}

// Bad input: one final event, the right one, no garbage shown.
struct BadInput {
    const char* name;
    void (*setUp)(EncodedStreamTest& test, CMjpegServer& server, const std::string& flv);
    const char* path;
    int event;      // the final event
    int error;      // GetLastError afterwards, -1: any
    bool pictures;  // pictures of the source come before the end
};

const BadInput kBadInputs[] = {
    // The server says the file is this long, but it stops inside a tag.
    {"TruncatedFlv",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string& flv) {
         s.Plain("/g.flv", 200, "video/x-flv", flv.substr(0, MiddleOfVideoTag(flv, flv.size() / 2)));
     },
     "/g.flv", RVPLAYER_EVENT_LOST, kPlayerStreamLost, true},
    // The connection breaks in the middle of a picture.
    {"H264CutMidPicture",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string& flv) {
         const std::string head = flv.substr(0, MiddleOfVideoTag(flv, flv.size() / 3));
         s.Stream(
             "/g.flv",
             [head](CPartWriter& w) {
                 w.Raw(head);
                 w.Pause(300);
                 return false;
             },
             "video/x-flv");
     },
     "/g.flv", RVPLAYER_EVENT_LOST, kPlayerStreamLost, true},
    {"GarbageBytes",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string&) {
         std::string garbage(256 * 1024, '\0');
         uint32_t x = 12345;
         for (char& c : garbage) {
             x = x * 1103515245 + 12345;
             c = static_cast<char>(x >> 24);
         }
         s.Plain("/g.flv", 200, "video/x-flv", garbage);
     },
     "/g.flv", RVPLAYER_EVENT_LOST, kPlayerNotAStream, false},
    {"PicturesOverTheCap",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string&) {
         s.Plain("/g.flv", 200, "video/x-flv", MediaFile("wide.flv"));
     },
     "/g.flv", RVPLAYER_EVENT_LOST, kPlayerTooLarge, false},
    {"PlaylistNamesItself",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string&) {
         s.Plain("/loop.m3u8", 200, "application/vnd.apple.mpegurl",
                 "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nloop.m3u8\n");
     },
     "/loop.m3u8", RVPLAYER_EVENT_LOST, kPlayerNotAStream, false},
    {"PlaylistSegmentIsItself",
     [](EncodedStreamTest&, CMjpegServer& s, const std::string&) {
         s.Plain("/loop.m3u8", 200, "application/vnd.apple.mpegurl",
                 "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nloop.m3u8\n#EXT-X-ENDLIST\n");
     },
     "/loop.m3u8", RVPLAYER_EVENT_LOST, kPlayerNotAStream, false},
    // A segment that is not there is skipped; the others play.
    {"SegmentNotFound",
     [](EncodedStreamTest& t, CMjpegServer&, const std::string&) {
         t.ServeHls("/hls", MediaFile("quad-hls/index.m3u8"), false);
     },
     "/hls/index.m3u8", RVPLAYER_EVENT_ENDED, 0, true},
};

class BadInputTest : public EncodedStreamTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, EndsOnceWithoutGarbage) {
    const BadInput& input = GetParam();
    input.setUp(*this, server, quadFlv);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Play(input.path));
    ASSERT_TRUE(callback.WaitFor(
        [](const std::vector<Seen>& calls) {
            return CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_ENDED) +
                       CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST) >
                   0;
        },
        15000));
    Sleep(200);
    const std::vector<Seen> calls = callback.Calls();
    const Seen& last = calls.back();
    ASSERT_EQ(last.kind, Seen::kEvent);
    if (input.event > 0) {
        EXPECT_EQ(last.a, input.event);
    }
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_ENDED) +
                  CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST),
              1u);
    if (input.error >= 0) {
        EXPECT_EQ(player->GetLastError(), input.error);
    }
    const std::vector<Seen> frames = FramesOf(calls);
    if (input.pictures) {
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(Shows(frames.front(), kQuad));
    } else {
        EXPECT_TRUE(frames.empty());
    }
    for (const Seen& frame : frames) EXPECT_TRUE(frame.fitsSize);
    EXPECT_FALSE(player->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopping while FFmpeg waits on the network. Without the interrupt the wait
// lasts the full stall time-out (5 s here); the bound below is far from it and
// far above what a loaded machine needs (the benchmark prints the real figure).
struct BlockedCase {
    const char* name;
    // The address, or a path on the test server.
    std::string (*url)(CMjpegServer& server, CSilentServer& silent, const std::string& flv);
};

const BlockedCase kBlocked[] = {
    {"HttpNeverAnswers",
     [](CMjpegServer&, CSilentServer& silent, const std::string&) {
         return "http://127.0.0.1:" + std::to_string(silent.Port()) + "/g.flv";
     }},
    {"RtmpNeverAnswers",
     [](CMjpegServer&, CSilentServer& silent, const std::string&) {
         return "rtmp://127.0.0.1:" + std::to_string(silent.Port()) + "/live/g";
     }},
    {"HlsNeverAnswers",
     [](CMjpegServer&, CSilentServer& silent, const std::string&) {
         return "http://127.0.0.1:" + std::to_string(silent.Port()) + "/g.m3u8";
     }},
    {"StallsMidStream",
     [](CMjpegServer& server, CSilentServer&, const std::string& flv) {
         const std::string head = flv.substr(0, flv.size() / 4);
         server.Stream(
             "/g.flv",
             [head](CPartWriter& w) {
                 if (w.Raw(head)) w.Hold();
                 return false;
             },
             "video/x-flv");
         return std::string("/g.flv");
     }},
};

class BlockedStopTest : public EncodedStreamTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedStopTest, StopPlayAndFreeingDoNotWaitForTheNetwork) {
    PlayerLibrary::Get().setStallTimeout(5000);
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    std::string url = GetParam().url(server, silent, quadFlv);
    ASSERT_TRUE(server.Start());
    if (url[0] == '/') url = server.Url(url);
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    Sleep(700);  // well into the blocked open or read
    EXPECT_EQ(CRecordingCallback::CountEvents(callback.Calls(), RVPLAYER_EVENT_LOST), 0u);

    ULONGLONG before = GetTickCount64();
    player->StopPlay();
    const ULONGLONG stopMs = GetTickCount64() - before;
    EXPECT_TRUE(IsEvent(callback.Calls().back(), RVPLAYER_EVENT_STOPPED));

    // Again with freeing instead of stopping.
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    Sleep(700);
    before = GetTickCount64();
    player.End();
    const ULONGLONG endMs = GetTickCount64() - before;
    std::printf("[ figures  ] %s: StopPlay %llu ms, StopPlay+SetCallback(null)+Pure %llu ms\n", GetParam().name, stopMs,
                endMs);
    EXPECT_LT(stopMs, 1500u);
    EXPECT_LT(endMs, 1500u);
}

INSTANTIATE_TEST_SUITE_P(Servers, BlockedStopTest, ::testing::ValuesIn(kBlocked),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncodedStreamTest, RefusedConnectionIsLostAtOnce) {
    PlayerLibrary::Get().setStallTimeout(5000);
    std::string url;
    {
        CMjpegServer gone;
        ASSERT_TRUE(gone.Start());
        url = gone.Url("/g.flv");
    }
    const ULONGLONG before = GetTickCount64();
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_LOST, 8000));
    // Not the whole time-out: a refused connect is seen as refused.
    EXPECT_LT(GetTickCount64() - before, 2500u);
    EXPECT_EQ(player->GetLastError(), kPlayerConnectFailed);
}

}  // namespace
}  // namespace player_testing
