// Playing a loopback camera: the size before the pictures, the pictures in
// R, G, B, A, new sizes, the body shapes cameras send, broken pictures, the end
// of the stream and the ways a stream is lost.
#include "PlayerTestSupport.h"

#include "PlayerErrors.h"

namespace player_testing {
namespace {

// Serves scripted camera streams from a loopback server, plays them through the real player and
// checks the calls the recording callback wrote down. A test registers its stream, starts the
// server, calls Play, waits for the ended or lost event, and then works on one copy of the calls,
// so its indexes stay valid. Play only starts the work: apart from a refused address, failures
// arrive later as an event. The parameterised suites run one test body over a table of body
// shapes, losses or bad addresses. The last test counts heap blocks instead of calls.
const Quadrants kFirst{{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
// Differs from kFirst in all four quadrants, each by a full 255 in at least one channel, far
// beyond the 48 that Near allows. Swapping red and blue in kFirst gives blue, green, red, white,
// which still fails here in the second and fourth quadrants, so a channel mix-up can't pass as the
// other picture.
const Quadrants kSecond{{0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}};
const Quadrants kRed = Solid(0xFF0000);
const Quadrants kBlue = Solid(0x0000FF);

// True when the frames show pictures of `sent` in sending order, none twice
// and the last one sent last.
bool ShowsInOrder(const std::vector<Seen>& frames, const std::vector<Quadrants>& sent) {
    if (frames.empty()) return false;
    // Index of the first sent picture not yet used up. Each frame takes the earliest match from
    // here on, so skipped pictures are allowed but no entry serves two frames. With A, B, A sent,
    // frames A, A take entries 0 and 2 and pass; frames A, B stop at 2 and fail, because the last
    // A is missing.
    size_t next = 0;
    for (const Seen& frame : frames) {
        while (next < sent.size() && !Shows(frame, sent[next])) ++next;
        if (next == sent.size()) return false;
        ++next;
    }
    return next == sent.size();
}

TEST_F(PlayerTest, SizeComesFirstThenRgbaPicturesThenTheEnd) {
    const std::vector<Quadrants> sent = {kFirst, kSecond, kFirst};
    std::vector<std::string> jpegs;
    for (const Quadrants& picture : sent) jpegs.push_back(EncodeJpeg(64, 48, picture));
    ASSERT_FALSE(jpegs[0].empty());
    ServePictures("/cam", jpegs);
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/cam"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 10000));
    const std::vector<Seen> calls = callback.Calls();

    // The least a good run can give: size, one picture, first-frame event, ended event. It must be
    // an ASSERT, as the checks below index up to calls[2].
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Seen::kSize);
    EXPECT_EQ(calls[0].a, 64);
    EXPECT_EQ(calls[0].b, 48);
    EXPECT_EQ(CRecordingCallback::Count(calls, Seen::kSize), 1u);
    const std::vector<Seen> frames = FramesOf(calls);
    EXPECT_TRUE(ShowsInOrder(frames, sent));
    for (const Seen& frame : frames) {
        EXPECT_TRUE(frame.fitsSize);
        EXPECT_EQ(frame.alpha, 255);
    }
    // Event 6 right after the first picture, 8 as the very last call.
    EXPECT_EQ(calls[1].kind, Seen::kFrame);
    EXPECT_TRUE(IsEvent(calls[2], RVPLAYER_EVENT_FIRST_FRAME));
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_FIRST_FRAME), 1u);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_ENDED));
    // First-frame and ended make two, so this also rules out a lost event or a second ending.
    EXPECT_EQ(CRecordingCallback::Count(calls, Seen::kEvent), 2u);
    EXPECT_FALSE(callback.Overlapped());
    // Compared with the frames delivered, not with the three sent, since the player may drop a
    // picture.
    EXPECT_EQ(player->GetPlayedFrames(), frames.size());
    EXPECT_EQ(player->GetVideoWidth(), 64);
    EXPECT_FALSE(player->IsPlaying());

    // The stream already ended on its own: stopping reports nothing more.
    player->StopPlay();
    EXPECT_EQ(callback.Calls().size(), calls.size());
}

TEST_F(PlayerTest, NewPictureSizeIsAnnouncedBeforeItsFirstPicture) {
    struct Sent {
        int width, height;
        Quadrants picture;
    };
    // Each small and first large size comes twice, so a size reported per picture instead of per
    // change would be noticed. The return to 64x48 checks that going back to an earlier size is
    // announced too.
    const std::vector<Sent> sent = {
        {64, 48, kFirst}, {64, 48, kFirst}, {32, 24, kSecond}, {32, 24, kSecond}, {64, 48, kRed}};
    std::vector<std::string> jpegs;
    for (const Sent& s : sent) jpegs.push_back(EncodeJpeg(s.width, s.height, s.picture));
    ServePictures("/cam", jpegs);
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/cam"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 10000));
    const std::vector<Seen> calls = callback.Calls();

    // Starts at 0x0, which no picture has, so the first announcement counts as a change.
    int width = 0, height = 0;
    std::vector<std::pair<int, int>> sizes;
    bool sawSmall = false;
    for (const Seen& seen : calls) {
        if (seen.kind == Seen::kSize) {
            EXPECT_FALSE(seen.a == width && seen.b == height) << "size repeated without a change";
            width = seen.a;
            height = seen.b;
            sizes.push_back({width, height});
        } else if (seen.kind == Seen::kFrame) {
            // The callback worked out fitsSize against the last size it was told: 64x48 needs
            // 12288 bytes and 32x24 needs 3072. A picture that overtakes its size call therefore
            // fails here.
            ASSERT_TRUE(seen.fitsSize) << "a picture of " << seen.a << " bytes after size " << width << "x" << height;
            if (width == 32) {
                EXPECT_TRUE(Shows(seen, kSecond));
                sawSmall = true;
            }
        }
    }
    // Without this the colour check in the loop could pass by never running.
    EXPECT_TRUE(sawSmall);
    const std::vector<std::pair<int, int>> expected = {{64, 48}, {32, 24}, {64, 48}};
    EXPECT_EQ(sizes, expected);
    EXPECT_TRUE(Shows(FramesOf(calls).back(), kRed));
}

// The body shapes of real cameras; each sends a red picture, then a blue one.
struct ShapeCase {
    const char* name;
    const char* contentType;
    // A plain function pointer, so the table's lambdas can't capture anything and get the pictures
    // as arguments. The result is handed on as the stream script's own result.
    bool (*write)(CPartWriter& writer, const std::string& red, const std::string& blue);
};

const ShapeCase kShapes[] = {
    {"LengthsGiven", "multipart/x-mixed-replace; boundary=frame",
     [](CPartWriter& w, const std::string& red, const std::string& blue) {
         return w.Part(red) && w.Pause(60) && w.Part(blue) && w.Pause(60) && w.Final();
     }},
    {"NoLengths", "multipart/x-mixed-replace; boundary=frame",
     [](CPartWriter& w, const std::string& red, const std::string& blue) {
         return w.Part(red, false) && w.Pause(60) && w.Part(blue, false) && w.Pause(60) && w.Final();
     }},
    {"QuotedBoundaryWithDashes", "multipart/x-mixed-replace; boundary=\"--myb\"",
     [](CPartWriter& w, const std::string& red, const std::string& blue) {
         // The header's boundary value already holds the two dashes. By the multipart rules the
         // delimiter would be ----myb, but this body writes just --myb, so the player has to
         // accept the value as the whole delimiter.
         return w.Raw("--myb\r\nContent-Type: image/jpeg\r\n\r\n" + red + "\r\n") && w.Pause(60) &&
                w.Raw("--myb\r\nContent-Type: image/jpeg\r\n\r\n" + blue + "\r\n") && w.Pause(60) &&
                w.Raw("--myb--\r\n");
     }},
    // The closing boundary, then the connection closes without ending its
    // chunked body (what the local service does).
    {"ClosingBoundaryThenConnectionCloses", "multipart/x-mixed-replace; boundary=frame",
     [](CPartWriter& w, const std::string& red, const std::string& blue) {
         // The chain still stops at the first failed write, but its result is dropped: this shape
         // returns false even when everything was sent.
         w.Part(red) && w.Pause(60) && w.Part(blue) && w.Pause(60) && w.Final();
         return false;
     }},
    // The server just closes after the last picture, without a closing boundary.
    {"EndsWithoutClosingBoundary", "multipart/x-mixed-replace; boundary=frame",
     [](CPartWriter& w, const std::string& red, const std::string& blue) {
         // With no length and no closing boundary, only the end of the body marks where the blue
         // picture stops.
         return w.Part(red, false) && w.Pause(60) && w.Part(blue, false) && w.Pause(60);
     }},
};

class StreamShapeTest : public PlayerTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(StreamShapeTest, ShowsBothPicturesAndEnds) {
    const std::string red = EncodeJpeg(48, 32, kRed);
    const std::string blue = EncodeJpeg(48, 32, kBlue);
    const ShapeCase shape = GetParam();
    // The script captures copies, because the server runs it later, when a client asks for the
    // path.
    server.Stream(
        "/cam", [shape, red, blue](CPartWriter& w) { return shape.write(w, red, blue); }, shape.contentType, "frame");
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/cam"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 10000));
    const std::vector<Seen> calls = callback.Calls();
    EXPECT_TRUE(ShowsInOrder(FramesOf(calls), {kRed, kBlue}));
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_ENDED));
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST), 0u);
}

// The name becomes part of the test's name, so googletest needs it unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cameras, StreamShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, BrokenPicturesAreSkippedAndPlaybackGoesOn) {
    const std::string red = EncodeJpeg(48, 32, kRed);
    const std::string blue = EncodeJpeg(48, 32, kBlue);
    // Begins as a JPEG does, so a look at the first bytes is not enough to reject it.
    std::string garbage = "\xFF\xD8\xFF\xE0";
    for (int i = 0; i < 400; ++i) garbage.push_back(static_cast<char>(i * 37 + 11));
    const std::string truncatedHeader = red.substr(0, 20);
    server.Stream("/cam", [=](CPartWriter& w) {
        return w.Part(red) && w.Pause(80) && w.Part(garbage) && w.Pause(80) && w.Part(truncatedHeader) && w.Pause(80) &&
               w.Part(blue) && w.Pause(80) && w.Final();
    });
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/cam"));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_ENDED, 10000));
    const std::vector<Seen> calls = callback.Calls();
    const std::vector<Seen> frames = FramesOf(calls);
    EXPECT_TRUE(ShowsInOrder(frames, {kRed, kBlue}));
    EXPECT_LE(frames.size(), 2u);
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_FIRST_FRAME), 1u);
    EXPECT_EQ(CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST), 0u);
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_ENDED));
}

// Every way a stream can be lost ends in exactly one event 9.
struct LossCase {
    const char* name;
    // Runs before the server starts. NotFound registers nothing, which leaves its path unknown to
    // the server.
    void (*setUp)(CMjpegServer& server, const std::string& picture);
    const char* path;
    bool pictureFirst;  // the stream showed a picture before it was lost
    int error;          // GetLastError afterwards
};

const LossCase kLosses[] = {
    {"NotFound", [](CMjpegServer&, const std::string&) {}, "/missing", false, kPlayerHttpStatus},
    {"ServerError", [](CMjpegServer& s, const std::string&) { s.Plain("/cam", 500, "text/plain", "broken"); }, "/cam",
     false, kPlayerHttpStatus},
    {"NotAStream", [](CMjpegServer& s, const std::string&) { s.Plain("/cam", 200, "text/html", "<html></html>"); },
     "/cam", false, kPlayerNotAStream},
    {"ServerStopsSending",
     [](CMjpegServer& s, const std::string& picture) {
         // The connection stays open but silent, so the loss has to come from the stall time-out,
         // which the fixture sets to 1000 ms.
         s.Stream("/cam", [picture](CPartWriter& w) {
             if (w.Part(picture)) w.Hold();
             return false;
         });
     },
     "/cam", true, kPlayerStreamLost},
    {"ConnectionDropped",
     [](CMjpegServer& s, const std::string& picture) {
         s.Stream("/cam", [picture](CPartWriter& w) {
             // Announces 5000 bytes and sends 7. A stream cut inside a part counts as lost, while
             // EndsWithoutClosingBoundary, which stops after a whole picture, counts as ended. The
             // pause before it gives the first picture time to be shown, as pictureFirst expects.
             w.Part(picture) && w.Pause(100) && w.Raw("--frame\r\nContent-Length: 5000\r\n\r\npartial");
             w.Pause(100);
             return false;
         });
     },
     "/cam", true, kPlayerStreamLost},
};

class StreamLossTest : public PlayerTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(StreamLossTest, ReportsLostOnce) {
    GetParam().setUp(server, EncodeJpeg(48, 32, kRed));
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play(GetParam().path));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_LOST, 8000));
    // Nothing follows the loss.
    Sleep(200);
    const std::vector<Seen> calls = callback.Calls();
    EXPECT_TRUE(IsEvent(calls.back(), RVPLAYER_EVENT_LOST));
    // A picture brings its first-frame event, so the loss is the second event; without a picture
    // it is the only one.
    EXPECT_EQ(CRecordingCallback::Count(calls, Seen::kEvent), GetParam().pictureFirst ? 2u : 1u);
    EXPECT_EQ(CRecordingCallback::Count(calls, Seen::kFrame) > 0, GetParam().pictureFirst);
    EXPECT_EQ(player->GetLastError(), GetParam().error);
    EXPECT_FALSE(player->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Ways, StreamLossTest, ::testing::ValuesIn(kLosses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, ServerDownIsLost) {
    std::string url;
    {
        // Started only to obtain a port. Its destructor runs at the end of this block, so the
        // address then points at a port where this server no longer listens.
        CMjpegServer gone;
        ASSERT_TRUE(gone.Start());
        url = gone.Url("/cam");
    }
    ASSERT_TRUE(player->Play(url.c_str(), 2));
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_LOST, 8000));
    const std::vector<Seen> calls = callback.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(player->GetLastError(), kPlayerConnectFailed);
}

// The real time-out, once: a camera that falls silent is given up after about 5 s.
TEST_F(PlayerTest, SilentCameraIsLostAfterAboutFiveSeconds) {
    // Replaces the fixture's short time-out with the player's own.
    PlayerLibrary::Get().setStallTimeout(0);
    const std::string picture = EncodeJpeg(48, 32, kRed);
    server.Stream("/cam", [picture](CPartWriter& w) {
        if (w.Part(picture)) w.Hold();
        return false;
    });
    ASSERT_TRUE(server.Start());

    ASSERT_TRUE(Play("/cam"));
    ASSERT_TRUE(callback.WaitForFrames(1, 5000));
    // The clock starts once the picture has been seen, slightly after the camera fell silent, so
    // the measured wait can come out a little under the real one.
    const ULONGLONG silentSince = GetTickCount64();
    // Waits longer than the 9000 ms limit below, so a late loss is reported with its measured
    // time.
    ASSERT_TRUE(callback.WaitForEvent(RVPLAYER_EVENT_LOST, 12000));
    const ULONGLONG waited = GetTickCount64() - silentSince;
    EXPECT_GE(waited, 4000u);
    EXPECT_LE(waited, 9000u);
}

struct BadAddress {
    const char* name;
    const char* url;
};

class BadAddressTest : public PlayerTest, public ::testing::WithParamInterface<BadAddress> {};

TEST_P(BadAddressTest, PlayFailsAndNothingIsCalled) {
    // Refused at once by the return value, unlike an unreachable server, where Play succeeds and
    // the loss follows as an event.
    EXPECT_FALSE(player->Play(GetParam().url, 2));
    EXPECT_EQ(player->GetLastError(), kPlayerBadAddress);
    EXPECT_FALSE(player->IsPlaying());
    player->StopPlay();
    Sleep(100);
    EXPECT_TRUE(callback.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, BadAddressTest,
                         ::testing::Values(BadAddress{"Null", nullptr}, BadAddress{"Empty", ""},
                                           BadAddress{"OtherScheme", "ftp://127.0.0.1/cam"},
                                           BadAddress{"NoHost", "http://"}, BadAddress{"NotAnAddress", "camera one"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Busy blocks of the C runtime's heap, which FFmpeg allocates from.
size_t CrtHeapBlocks() {
    typedef intptr_t(__cdecl * HeapHandleFn)();
    const HeapHandleFn heapHandle = reinterpret_cast<HeapHandleFn>(
        GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "_get_heap_handle"));
    // The caller asserts a count other than 0, so a missing runtime fails the test instead of
    // comparing 0 with 0.
    if (!heapHandle) return 0;
    const HANDLE heap = reinterpret_cast<HANDLE>(heapHandle());
    size_t blocks = 0;
    // Keeps other threads, such as the player's, from changing the heap during the walk.
    HeapLock(heap);
    // HeapWalk starts from the beginning only when the entry's data pointer is null.
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++blocks;
    }
    HeapUnlock(heap);
    return blocks;
}

// A camera address that fails while connecting, and a restart that stops the
// previous playback while it connects, give back everything they took.
TEST_F(PlayerTest, FailedAndRestartedOpensLeaveNothingBehind) {
    ServeEndless("/cam", EncodeJpeg(48, 32, kRed));
    ASSERT_TRUE(server.Start());
    ASSERT_NE(CrtHeapBlocks(), 0u);
    const int kRounds = 150;
    size_t before = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The first rounds warm up FFmpeg's and the runtime's lasting state.
        if (round == 10) before = CrtHeapBlocks();
        ASSERT_TRUE(Play("/missing"));
        ASSERT_TRUE(callback.WaitFor(
            [round](const std::vector<Seen>& calls) {
                // The record is never cleared, so the count grows by one per round: round 0 waits
                // for the first loss, round 3 for the fourth. This relies on the /cam plays adding
                // no loss of their own.
                return CRecordingCallback::CountEvents(calls, RVPLAYER_EVENT_LOST) > static_cast<size_t>(round);
            },
            8000));
        ASSERT_TRUE(Play("/cam"));
        // Follows the previous Play without a wait, so that one is likely still connecting when it
        // is replaced; StopPlay then does the same to this one.
        ASSERT_TRUE(Play("/cam"));
        player->StopPlay();
    }
    Sleep(500);
    const size_t after = CrtHeapBlocks();
    // Before the fix each failed open kept four blocks (about 600 here).
    EXPECT_LE(after, before + 100) << "C heap blocks before " << before << ", after " << after;
}

}  // namespace
}  // namespace player_testing
