// The guest's camera: a moving test pattern as MJPEG while he is on air, and
// the ways the stream ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "MjpegParts.h"
#include "ServiceFixture.h"
#include "TestPattern.h"

namespace {

// Plays one stream address on a thread of its own, keeping every byte.
class StreamReader {
public:
    StreamReader(int port, const std::string& path) {
        // The thread fills the members as the response comes in, and the test's thread reads them
        // through the methods below. The Wait methods sleep on m_changed, which is notified for
        // every chunk and at the end.
        m_thread = std::thread([this, port, path] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10, 0);
            auto result = client.Get(
                path.c_str(),
                [this](const httplib::Response& res) {
                    // Kept as soon as the headers arrive, so the status and content type can be
                    // read while the stream is still running.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_status = res.status;
                    m_contentType = res.get_header_value("Content-Type");
                    return true;
                },
                [this](const char* data, size_t len) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_data.append(data, len);
                    m_changed.notify_all();
                    // Returning false makes httplib give up the request.
                    return !m_cancel;
                });
            std::lock_guard<std::mutex> lock(m_mutex);
            // The status still 0 here means the header handler did not run; the result's own
            // status is then used, if there is a result.
            if (result && m_status == 0) m_status = result->status;
            // Set after Get has returned, for whatever reason: closed by the service, broken off,
            // timed out or cancelled.
            m_ended = true;
            m_changed.notify_all();
        });
    }
    ~StreamReader() {
        // The flag is looked at when the next chunk arrives. On a silent stream the join therefore
        // lasts until the stream ends or the 10 second read timeout strikes.
        m_cancel = true;
        m_thread.join();
    }
    bool WaitForParts(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The end of the stream also wakes the wait, so a test does not sit out the 10 seconds. An
        // ended stream counts as failure even if n parts had arrived.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return m_ended || SplitMjpeg(m_data, CStreamHub::Boundary()).jpegs.size() >= n;
        }) && !m_ended;
    }
    bool WaitForEnd(int seconds = 10) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_ended; });
    }
    std::string Data() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data;
    }
    // Splits a copy, so the lock is not held during the parsing.
    MjpegParts Parts() { return SplitMjpeg(Data(), CStreamHub::Boundary()); }
    int Status() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }
    std::string ContentType() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_contentType;
    }

private:
    // Guards the data, content type, status and end flag, which both threads use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_data;
    std::string m_contentType;
    int m_status = 0;
    bool m_ended = false;
    // Atomic because the destructor sets it without the lock.
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

class Stream : public ServiceFixture {
protected:
    // Links the viewer and returns the path of the address the service gives out.
    std::string LinkAndGetStreamPath(const std::string& id, const std::string& nickname = "Alice") {
        Switch(1);
        EXPECT_EQ(1, ApplyViewer(id, nickname).Rs());
        m_token = Modify(1, id, "").Field("token");
        // BaseUrl ends with a slash, which is cut off along with it and put back: the result is
        // "/stream/20002/30001.mjpg" for viewer 30001.
        std::string url = VideoInfo().Field("child_video_url");
        EXPECT_EQ(0u, url.find(m_service.BaseUrl())) << url;
        return "/" + url.substr(m_service.BaseUrl().size());
    }
    // Filled by LinkAndGetStreamPath and needed by the tests that disconnect the guest themselves.
    std::string m_token;
};

bool IsBright(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// Leftmost bright column on the row through the moving block.
int BlockColumn(const Picture& pic) {
    // For a picture 360 high this is row 300. With no bright pixel on the row the answer is -1.
    int y = pic.height * 5 / 6;
    for (int x = 0; x < pic.width; ++x)
        if (IsBright(pic.At(x, y))) return x;
    return -1;
}

TEST_F(Stream, DeliversMovingTestPatternAsJpegParts) {
    StreamReader reader(m_service.Port(), LinkAndGetStreamPath("30001"));
    // Six parts, because pictures 0 and 5 are compared below.
    ASSERT_TRUE(reader.WaitForParts(6));
    EXPECT_EQ(200, reader.Status());
    EXPECT_EQ("multipart/x-mixed-replace; boundary=velaroframe", reader.ContentType());
    MjpegParts parts = reader.Parts();
    EXPECT_FALSE(parts.malformed);

    Picture first, later;
    ASSERT_TRUE(DecodeJpeg(parts.jpegs[0], first));
    ASSERT_TRUE(DecodeJpeg(parts.jpegs[5], later));
    EXPECT_EQ(640, first.width);
    EXPECT_EQ(360, first.height);

    // Colour bars: white at the left, blue at the right, above the caption band.
    const uint8_t* white = first.At(20, 10);
    // The channels are in the order blue, green, red, so p[0] must be high here and p[2] low.
    const uint8_t* blue = first.At(620, 10);
    EXPECT_TRUE(IsBright(white));
    EXPECT_GT(blue[0], 180);
    EXPECT_LT(blue[2], 80);
    // The nickname is drawn in the black band across the middle of the bars.
    int bright = 0;
    // Counts the bright pixels on row 120. Lettering gives more than a few but covers less than
    // half of the 640 columns, whereas a white bar or an empty band would fall outside these
    // limits at one end or the other.
    for (int x = 0; x < first.width; ++x) bright += IsBright(first.At(x, 120)) ? 1 : 0;
    EXPECT_GT(bright, 5);
    EXPECT_LT(bright, 320);

    int a = BlockColumn(first), b = BlockColumn(later);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b) << "the block moves";
}

TEST(TestPattern, CaptionDependsOnTheNickname) {
    CTestPattern alice(320, 180, "Alice"), other(320, 180, "\xE7\x8E\x8B\xE8\x8A\xB3");  // 王芳
    ASSERT_TRUE(alice.IsReady());
    // Both patterns are painted with the same argument and size, so the nickname is what tells
    // them apart.
    const uint8_t* pa = alice.Paint(7);
    std::vector<uint8_t> a(pa, pa + 320 * 180 * 4);
    const uint8_t* o = other.Paint(7);
    int differing = 0;
    // Compares the first byte of each pixel, four bytes apart.
    for (size_t i = 0; i < a.size(); i += 4) differing += a[i] != o[i] ? 1 : 0;
    EXPECT_GT(differing, 50) << "the CJK name is drawn, not blank";
}

// How the guest's stream ends, and whether he is still on air afterwards.
struct EndCase {
    // Becomes the last part of the test's name.
    const char* name;
    const char* action;
    // Appended to the request body, hence the leading "&".
    const char* extra;
    // Whether the multipart body ends with its closing boundary.
    bool closingBoundary;
    // Whether the last part breaks off in the middle.
    bool cutInsidePart;
    // Whether the link outlives the stream.
    bool stillOnAir;
};

// The two drop-stream rows end the connection and leave the guest linked; leave and timeout take
// him off the air. A timeout has neither a closing boundary nor a cut part: the data just stops
// between two parts.
const EndCase kEndCases[] = {
    {"leave", "leave", "", true, false, false},
    {"timeout", "timeout", "", false, false, false},
    {"dropBreak", "drop-stream", "&mode=break", false, true, true},
    {"dropEnd", "drop-stream", "&mode=end", true, false, true},
};

class StreamEnds : public Stream, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StreamEnds, AsTheEventSays) {
    const EndCase& c = GetParam();
    // The address is kept because the same one is tried again after the stream has ended.
    std::string path = LinkAndGetStreamPath("30001");
    StreamReader reader(m_service.Port(), path);
    ASSERT_TRUE(reader.WaitForParts(2));
    ASSERT_EQ(200, Control(c.action, std::string("video_id=20002&tavrel_id=30001") + c.extra).status);
    ASSERT_TRUE(reader.WaitForEnd());
    MjpegParts parts = reader.Parts();
    EXPECT_FALSE(parts.malformed);
    EXPECT_EQ(c.closingBoundary, parts.closed);
    EXPECT_EQ(c.cutInsidePart, parts.truncated);
    EXPECT_EQ(c.stillOnAir ? "2" : "1", VideoInfo().Field("child_video"));

    // A second connection tells a lost stream from a lost link: the guest still on air plays
    // again, the one who is gone gives 404.
    StreamReader again(m_service.Port(), path);
    if (c.stillOnAir) {
        EXPECT_TRUE(again.WaitForParts(1)) << "a new connection plays again";
    } else {
        ASSERT_TRUE(again.WaitForEnd());
        EXPECT_EQ(404, again.Status());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StreamEnds, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(Stream, StalledStreamSendsNothingUntilTheGuestLeaves) {
    std::string path = LinkAndGetStreamPath("30001");
    StreamReader reader(m_service.Port(), path);
    ASSERT_TRUE(reader.WaitForParts(1));
    // The request names the video and no viewer.
    ASSERT_EQ(200, Control("drop-stream", "video_id=20002&mode=stall").status);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a picture may be on its way
    size_t before = reader.Data().size();
    // Expected to run out, so this is also the second of waiting during which no byte may arrive.
    // The connection has to stay open meanwhile.
    EXPECT_FALSE(reader.WaitForEnd(1));
    EXPECT_EQ(before, reader.Data().size());
    // The disconnect must reach a stalled stream too, although no picture is being sent on it.
    ASSERT_EQ(1, Modify(3, "30001", m_token).Rs());
    EXPECT_TRUE(reader.WaitForEnd());
}

TEST_F(Stream, DisconnectEndsItAndStopEndsOpenStreams) {
    std::string path = LinkAndGetStreamPath("30001");
    {
        // The inner scope joins this reader's thread before the address is asked for again.
        StreamReader reader(m_service.Port(), path);
        ASSERT_TRUE(reader.WaitForParts(1));
        ASSERT_EQ("1", Modify(3, "30001", m_token).Field("result"));
        ASSERT_TRUE(reader.WaitForEnd());
        EXPECT_TRUE(reader.Parts().closed);
    }
    Reply missing = Get(path);
    EXPECT_EQ(404, missing.status);
    EXPECT_EQ(0, missing.Rs());

    // The switch is still on from the first guest, and his disconnect freed the place for 30002.
    Control("apply", "video_id=20002&tavrel_id=30002&nickname=b");
    ASSERT_EQ("1", Modify(1, "30002", "").Field("result"));
    StreamReader reader(m_service.Port(), "/stream/20002/30002.mjpg");
    ASSERT_TRUE(reader.WaitForParts(1));
    // Stops while a stream is open, so Stop must end it and not wait for it. TearDown calls Stop
    // once more afterwards.
    m_service.Stop();
    EXPECT_TRUE(reader.WaitForEnd());
}

}  // namespace
