// A live stream that is lost and one that ended reach the source as different
// events: 9 (the session reconnects) and 8. Over HTTP the body tells which by
// how it ends; over HLS the playlist does (finished, or live and no longer
// growing or gone).
#include "MediaFiles.h"
#include "PlayerTestSupport.h"
#include "RawHttpServer.h"

#include "PlayerErrors.h"

#include <memory>

namespace player_testing {
namespace {

const Quadrants kQuad{{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};

// The offset of the first FLV tag that starts at or after `from`: a body cut
// there ends between two whole packets, so only HTTP can tell it was cut.
size_t TagStartFrom(const std::string& flv, size_t from) {
    size_t at = 13;  // header and the first previous-tag size
    while (at + 11 <= flv.size() && at < from) {
        const unsigned char* tag = reinterpret_cast<const unsigned char*>(flv.data()) + at;
        at += 11 + ((size_t(tag[1]) << 16) | (size_t(tag[2]) << 8) | tag[3]) + 4;
    }
    return at;
}

const char kFlvHead[] = "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nCache-Control: no-cache\r\n";

// Each body is sent in pieces of 16 KB (a chunk each when chunked).
void SendPieces(CRawConnection& c, const std::string& body, bool chunked) {
    for (size_t at = 0; at < body.size(); at += 16384) {
        const std::string piece = body.substr(at, 16384);
        if (!(chunked ? c.Chunk(piece) : c.Send(piece))) return;
    }
}

struct FlvEnding {
    const char* name;
    void (*serve)(CRawConnection& c, const std::string& flv, const std::string& head);  // head: up to a tag
    int event;
};

const FlvEnding kFlvEndings[] = {
    {"WholeContentLength",
     [](CRawConnection& c, const std::string& flv, const std::string&) {
         c.Send(std::string(kFlvHead) + "Content-Length: " + std::to_string(flv.size()) + "\r\n\r\n");
         SendPieces(c, flv, false);
     },
     RVPLAYER_EVENT_ENDED},
    {"ChunkedWithItsLastChunk",
     [](CRawConnection& c, const std::string& flv, const std::string&) {
         c.Send(std::string(kFlvHead) + "Transfer-Encoding: chunked\r\n\r\n");
         SendPieces(c, flv, true);
         c.Send("0\r\n\r\n");
     },
     RVPLAYER_EVENT_ENDED},
    {"ChunkedClosedBetweenChunks",
     [](CRawConnection& c, const std::string&, const std::string& head) {
         c.Send(std::string(kFlvHead) + "Transfer-Encoding: chunked\r\n\r\n");
         SendPieces(c, head, true);
     },
     RVPLAYER_EVENT_LOST},
    // What a live edge that drops its players sends.
    {"ChunkedConnectionCloseClosedBetweenChunks",
     [](CRawConnection& c, const std::string&, const std::string& head) {
         c.Send(std::string(kFlvHead) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
         SendPieces(c, head, true);
     },
     RVPLAYER_EVENT_LOST},
    {"ChunkedConnectionCloseClosedInsideAChunk",
     [](CRawConnection& c, const std::string& flv, const std::string& head) {
         c.Send(std::string(kFlvHead) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
         char size[16];
         std::snprintf(size, sizeof(size), "%zx\r\n", flv.size());
         c.Send(size + head);
     },
     RVPLAYER_EVENT_LOST},
    {"FewerBytesThanContentLength",
     [](CRawConnection& c, const std::string& flv, const std::string& head) {
         c.Send(std::string(kFlvHead) + "Content-Length: " + std::to_string(flv.size()) + "\r\n\r\n");
         SendPieces(c, head, false);
     },
     RVPLAYER_EVENT_LOST},
    {"ConnectionReset",
     [](CRawConnection& c, const std::string&, const std::string& head) {
         c.Send(std::string(kFlvHead) + "Transfer-Encoding: chunked\r\n\r\n");
         SendPieces(c, head, true);
         c.Pause(200);
         c.Reset();
     },
     RVPLAYER_EVENT_LOST},
};

class FlvEndingTest : public PlayerTest, public ::testing::WithParamInterface<FlvEnding> {};

// The pictures sent before the end are shown, then exactly one final event.
void ExpectPicturesThen(const std::vector<Seen>& calls, int event) {
    ASSERT_FALSE(calls.empty());
    const std::vector<Seen> frames = FramesOf(calls);
    ASSERT_GE(frames.size(), 15u);
    EXPECT_TRUE(Shows(frames.back(), kQuad));
    EXPECT_TRUE(IsEvent(calls.back(), event)) << "the last call is not event " << event;
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_ENDED) +
                  CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST),
              1u);
}

bool Ended(const std::vector<Seen>& calls) {
    return CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_ENDED) +
               CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST) >
           0;
}

TEST_P(FlvEndingTest, TheBodysEndTellsAnEndFromALoss) {
    const std::string flv = MediaFile("quad.flv");
    ASSERT_FALSE(flv.empty()) << "player-media/quad.flv missing (the player_media fixture makes it)";
    const std::string head = flv.substr(0, TagStartFrom(flv, flv.size() / 3));
    const FlvEnding ending = GetParam();
    CRawHttpServer server([&](CRawConnection& c) { ending.serve(c, flv, head); });
    const std::string url = server.Url("/guest.flv");
    ASSERT_FALSE(url.empty());
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    ASSERT_TRUE(callback.WaitFor(Ended, 15000));
    Sleep(200);
    ExpectPicturesThen(callback.Calls(), ending.event);
    EXPECT_EQ(player->GetLastError(), ending.event == RVPLAYER_EVENT_LOST ? kPlayerStreamLost : kPlayerNoError);
    player.End();
}

INSTANTIATE_TEST_SUITE_P(Bodies, FlvEndingTest, ::testing::ValuesIn(kFlvEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// A live playlist of the four one-second segments of quad-hls, one more each
// second from the first request on, then as `after` says.
struct LivePlaylist {
    enum After { kFinished, kStaysAsItIs, kGone };
    const char* name;
    After after;
    int event;
};

const LivePlaylist kLivePlaylists[] = {
    {"FinishedOnceGrown", LivePlaylist::kFinished, RVPLAYER_EVENT_ENDED},
    {"StopsGrowing", LivePlaylist::kStaysAsItIs, RVPLAYER_EVENT_LOST},
    {"GoesAway", LivePlaylist::kGone, RVPLAYER_EVENT_LOST},
};

class LivePlaylistTest : public PlayerTest, public ::testing::WithParamInterface<LivePlaylist> {};

TEST_P(LivePlaylistTest, AFinishedPlaylistEndsALiveOneThatStopsIsLost) {
    const LivePlaylist c = GetParam();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "seg" + std::to_string(i) + ".ts";
        const std::string segment = MediaFile("quad-hls/" + name);
        ASSERT_FALSE(segment.empty()) << "player-media/quad-hls missing (the player_media fixture makes it)";
        server.Plain("/live/" + name, 200, "video/mp2t", segment);
    }
    auto first = std::make_shared<std::atomic<ULONGLONG>>(0);
    auto lastGrown = std::make_shared<std::atomic<ULONGLONG>>(0);
    server.Computed("/live/index.m3u8", "application/vnd.apple.mpegurl", [c, first, lastGrown](std::string& body) {
        const ULONGLONG now = GetTickCount64();
        ULONGLONG expected = 0;
        first->compare_exchange_strong(expected, now);
        const ULONGLONG age = now - first->load();
        const int listed = age >= 3000 ? 4 : static_cast<int>(age / 1000) + 1;
        if (listed == 4 && lastGrown->load() == 0) lastGrown->store(now);
        if (c.after == LivePlaylist::kGone && age >= 4500) return false;
        body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
        for (int i = 0; i < listed; ++i) body += "#EXTINF:1.000,\nseg" + std::to_string(i) + ".ts\n";
        if (c.after == LivePlaylist::kFinished && listed == 4) body += "#EXT-X-ENDLIST\n";
        return true;
    });
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Play("/live/index.m3u8"));
    ASSERT_TRUE(callback.WaitFor(Ended, 20000));
    const ULONGLONG endedAt = GetTickCount64();
    Sleep(200);
    const std::vector<Seen> calls = callback.Calls();
    ExpectPicturesThen(calls, c.event);
    // Every segment was played: a live playlist that grows a segment a
    // target duration is not taken for one that stopped.
    EXPECT_GE(FramesOf(calls).size(), 90u);
    if (c.after == LivePlaylist::kStaysAsItIs) {
        // Three target durations without a new segment; the segment in hand
        // plays meanwhile. Far below FFmpeg's own give-up (1000 reloads).
        ASSERT_NE(lastGrown->load(), 0u);
        const ULONGLONG silentMs = endedAt - lastGrown->load();
        EXPECT_GE(silentMs, 3000u);
        EXPECT_LT(silentMs, 9000u);
    }
    EXPECT_EQ(player->GetLastError(), c.event == RVPLAYER_EVENT_LOST ? kPlayerStreamLost : kPlayerNoError);
}

INSTANTIATE_TEST_SUITE_P(Playlists, LivePlaylistTest, ::testing::ValuesIn(kLivePlaylists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player_testing
