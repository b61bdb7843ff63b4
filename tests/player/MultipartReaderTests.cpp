// The multipart reader over the body shapes that cameras send, fed whole, byte
// by byte and in odd pieces: the parts must come out the same each way.
#include "MultipartReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One part as plain values. It serves both for what a case expects and for what the test collected
// from the reader, so the two lists compare element by element.
struct ExpectedPart {
    std::string data;
    bool isImage;
};

// One body with everything the reader must say about it. The outcome holds for every way of
// cutting the body into pieces, so nothing here may depend on where a read ends.
struct BodyCase {
    const char* name;
    // Goes to the constructor as it stands. It may carry leading dashes of its own, and an empty
    // one makes the reader take the boundary from the first boundary line of the body.
    const char* boundary;
    std::string body;
    std::vector<ExpectedPart> parts;
    bool ends;                 // the closing boundary is read
    const char* unterminated;  // the open part TakeUnterminated gives, or null
    // The size limit for one part, in bytes. Only cases about the limit set a small one; the
    // others pass kLarge.
    size_t maxPart;
    // What DroppedParts gives once the body is read. A dropped part is missing from `parts` as
    // well.
    size_t dropped;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

const size_t kLarge = CMultipartReader::kDefaultMaxPartBytes;
const char kBoundary70[] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
const char kBoundary71[] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
// sizeof counts the closing null, hence one more than the number of characters.
static_assert(sizeof(kBoundary70) == 71 && sizeof(kBoundary71) == 72, "70 and 71 characters");

std::vector<BodyCase> Cases() {
    // In the first case the second picture is the nine bytes of a line break and "--frame". Only
    // its Content-Length of 9 keeps them from being read as a boundary.
    return {
        {"WithContentLength",
         "frame",
         "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nA\nA\r\n"
         "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 9\r\n\r\n\r\n--frame\r\n\r\n--frame--\r\n",
         {{"A\nA", true}, {"\r\n--frame", true}},
         true,
         nullptr,
         kLarge,
         0},
        // Without lengths only the boundary closes a part; a boundary text that is
        // not at a line start, or continues, is picture data.
        {"WithoutContentLength",
         "frame",
         "--frame\r\nContent-Type: image/jpeg\r\n\r\nA\r\n--frameX\r\nA\r\n"
         "--frame\r\nContent-Type: image/jpeg\r\n\r\nB--frame\r\n--frame--\r\n",
         {{"A\r\n--frameX\r\nA", true}, {"B--frame", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"PreambleExtraHeadersAndBareLineFeeds",
         "frame",
         "some preamble\r\n\r\n--frame\nX-Timestamp: 1\nContent-Type: image/jpeg\n\nAAA\n"
         "--frame\ncontent-length: 2\n\nBB\n--frame--\n",
         {{"AAA", true}, {"BB", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"DashesInTheParameterOnly",
         "--myb",
         "--myb\r\n\r\nAAA\r\n--myb\r\n\r\nBBB\r\n--myb--\r\n",
         {{"AAA", true}, {"BBB", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"DashesInTheParameterAndTheBody",
         "--myb",
         "----myb\r\n\r\nAAA\r\n----myb\r\n\r\nBBB\r\n----myb--\r\n",
         {{"AAA", true}, {"BBB", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"BoundaryLearntFromTheBody",
         "",
         "\r\n--cam\r\nContent-Type: image/jpeg\r\n\r\nAAA\r\n--cam\r\n\r\nBBB\r\n--cam--\r\n",
         {{"AAA", true}, {"BBB", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"NoLineBreakAfterALengthedPicture",
         "frame",
         "--frame\r\nContent-Length: 3\r\n\r\nAAA--frame\r\nContent-Length: 2\r\n\r\nBB--frame--",
         {{"AAA", true}, {"BB", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"PartsThatAreNoPicture",
         "frame",
         "--frame\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
         "--frame\r\nContent-Type: IMAGE/JPEG\r\n\r\nAAA\r\n--frame--\r\n",
         {{"hello", false}, {"AAA", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"LastPartOpenAtTheEnd",
         "frame",
         "--frame\r\n\r\nAAA\r\n--frame\r\n\r\nBBB\r\n",
         {{"AAA", true}},
         false,
         "BBB",
         kLarge,
         0},
        // A camera that never sends the next boundary cannot make the reader hoard bytes.
        {"OversizedPartDropped",
         "frame",
         "--frame\r\n\r\n0123456789ABCDEFGHIJ\r\n--frame\r\n\r\nok\r\n--frame--\r\n",
         {{"ok", true}},
         true,
         nullptr,
         8,
         1},
        // A part of exactly the limit is kept, whenever its boundary arrives.
        {"PartOfExactlyTheLimitKept",
         "frame",
         "--frame\r\n\r\n01234567\r\n--frame--\r\n",
         {{"01234567", true}},
         true,
         nullptr,
         8,
         0},
        {"BadContentLengthFallsBackToTheBoundary",
         "frame",
         "--frame\r\nContent-Length: -5\r\n\r\nAAA\r\n--frame\r\nContent-Length: "
         "99999999999999\r\n\r\nBB\r\n--frame--\r\n",
         {{"AAA", true}, {"BB", true}},
         true,
         nullptr,
         kLarge,
         0},
        // A line that starts like a boundary but runs on past the longest
        // boundary line is no boundary, whether its end came in the same read.
        {"BoundaryLineRunningOnIsNone",
         "frame",
         "--frame\r\n\r\nAAA\r\n--frame" + std::string(1100, ' ') + "\r\n\r\nBBB\r\n--frame--\r\n",
         {{"AAA", true}},
         true,
         nullptr,
         kLarge,
         0},
        // Boundaries are 1 to 70 characters: a longer one would make every
        // search for it cost its length again. Nothing is read with one.
        {"BoundaryOfSeventyCharacters",
         kBoundary70,
         "--" + std::string(kBoundary70) + "\r\n\r\nAAA\r\n--" + kBoundary70 + "--\r\n",
         {{"AAA", true}},
         true,
         nullptr,
         kLarge,
         0},
        {"LongerBoundaryRefused",
         kBoundary71,
         "--" + std::string(kBoundary71) + "\r\n\r\nAAA\r\n--" + kBoundary71 + "--\r\n",
         {},
         true,
         nullptr,
         kLarge,
         0},
        {"LongerBoundaryInTheBodyNotLearnt",
         "",
         "--" + std::string(kBoundary71) + "\r\n\r\nAAA\r\n--" + kBoundary71 + "--\r\n",
         {},
         false,
         nullptr,
         kLarge,
         0},
    };
}

// How a body is cut into reads. With pieces of seven bytes a body that opens with "--frame" has
// its first read end right after the boundary text, before the line break.
struct Feed {
    const char* name;
    size_t piece;  // 0: the whole body at once
};

void PrintTo(const Feed& feed, std::ostream* out) { *out << feed.name; }

// Combine pairs each body with each feed, so 16 bodies and 3 feeds make 48 tests.
class MultipartReaderTest : public ::testing::TestWithParam<std::tuple<BodyCase, Feed>> {};

// Feeds the body piece by piece and takes out every finished part after each piece, then checks
// the parts, the end, the part left open and the drop count.
TEST_P(MultipartReaderTest, GivesThePartsWhateverPiecesTheBytesCameIn) {
    const BodyCase& c = std::get<0>(GetParam());
    // A piece of 0 becomes the whole body, which also keeps the loop below moving: a step of 0
    // would never end.
    const size_t piece = std::get<1>(GetParam()).piece ? std::get<1>(GetParam()).piece : c.body.size();
    CMultipartReader reader(c.boundary, c.maxPart);
    std::vector<ExpectedPart> got;
    bool ended = false;
    // Stops at the closing boundary, so bytes after it are not fed.
    for (size_t at = 0; at < c.body.size() && !ended; at += piece) {
        // The last piece may be shorter: 20 bytes in sevens go in as 7, 7 and 6.
        const size_t length = std::min(piece, c.body.size() - at);
        reader.Append(reinterpret_cast<const uint8_t*>(c.body.data()) + at, length);
        CMultipartReader::Part part;
        CMultipartReader::Result result;
        // One piece can finish several parts, and the whole body at once finishes all of them, so
        // Next is called until it has no more.
        while ((result = reader.Next(&part)) == CMultipartReader::kPart) {
            // A Part is a pointer and a size, so its bytes are copied before the reader is called
            // again and may move or reuse them.
            got.push_back({std::string(reinterpret_cast<const char*>(part.data), part.size), part.isImage});
        }
        // Here `result` is the first answer that was not a part: either kEnd or a call for more
        // bytes. A refused boundary also has to give kEnd, with no part before it.
        ended = result == CMultipartReader::kEnd;
    }
    // Has to be an ASSERT: the loop below indexes both lists by the size of one.
    ASSERT_EQ(got.size(), c.parts.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].data, c.parts[i].data) << "part " << i;
        EXPECT_EQ(got[i].isImage, c.parts[i].isImage) << "part " << i;
    }
    EXPECT_EQ(ended, c.ends);
    CMultipartReader::Part open;
    // The part still open when the bytes run out never comes from Next. For LastPartOpenAtTheEnd
    // it is "BBB", without the line break that followed it.
    if (c.unterminated) {
        ASSERT_TRUE(reader.TakeUnterminated(&open));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.data), open.size), c.unterminated);
    } else {
        EXPECT_FALSE(reader.TakeUnterminated(&open));
    }
    EXPECT_EQ(reader.DroppedParts(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MultipartReaderTest,
    ::testing::Combine(::testing::ValuesIn(Cases()),
                       ::testing::Values(Feed{"Whole", 0}, Feed{"ByteByByte", 1}, Feed{"SevenBytePieces", 7})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// Consumed bytes are reclaimed: a long stream of equal parts leaves the buffer
// at the size of a part plus one read.
TEST(MultipartReader, BufferStaysBoundedOverALongStream) {
    CMultipartReader reader("frame");
    // 33 bytes of boundary and header lines, 1000 of picture and a line break: 1035 bytes, which
    // fit in the 4096 reserved below.
    const std::string part = "--frame\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'x') + "\r\n";
    size_t parts = 0;
    for (int i = 0; i < 5000; ++i) {
        // Reserve gives room to write into and Commit says how much of it was filled, here 1035 of
        // 4096 bytes.
        uint8_t* room = reader.Reserve(4096);
        std::copy(part.begin(), part.end(), room);
        reader.Commit(part.size());
        CMultipartReader::Part got;
        while (reader.Next(&got) == CMultipartReader::kPart) {
            EXPECT_EQ(got.size, 1000u);
            ++parts;
        }
    }
    // The last part has no boundary after it, so this count also needs a part with a length to be
    // given as soon as its bytes are there.
    EXPECT_EQ(parts, 5000u);
    // About 5 MB went through. One part and one read are 1035 + 4096 = 5131 bytes, within the 8192
    // allowed.
    EXPECT_LE(reader.Capacity(), 2 * 4096u);
}

// A Content-Type value and the boundary expected from it, empty when there is none to use.
struct BoundaryCase {
    const char* contentType;
    const char* boundary;
};

class BoundaryFromContentTypeTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(BoundaryFromContentTypeTest, ReadsTheParameter) {
    EXPECT_EQ(BoundaryFromContentType(GetParam().contentType), GetParam().boundary);
}

// Names match in any case, quotes and the space before a semicolon go, and leading dashes stay.
// "boundary=b" inside a quoted value is not a parameter, and a type that is not multipart gives
// nothing even with a boundary.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, BoundaryFromContentTypeTest,
    ::testing::Values(BoundaryCase{"multipart/x-mixed-replace; boundary=frame", "frame"},
                      BoundaryCase{"multipart/x-mixed-replace;boundary=\"my frame\"", "my frame"},
                      BoundaryCase{"Multipart/X-Mixed-Replace; charset=x; BOUNDARY=--abc ; foo=bar", "--abc"},
                      BoundaryCase{"multipart/x-mixed-replace; name=\"a;boundary=b\"; boundary=c", "c"},
                      BoundaryCase{"multipart/x-mixed-replace", ""}, BoundaryCase{"image/jpeg; boundary=frame", ""}));

}  // namespace

namespace {

struct CutCase {
    const char* name;
    const char* body;
    bool cutOff;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class MultipartReaderEndTest : public ::testing::TestWithParam<CutCase> {};

// Whether the connection ending here broke a part off.
TEST_P(MultipartReaderEndTest, TellsABrokenOffPartFromACleanEnd) {
    CMultipartReader reader("frame");
    const std::string body = GetParam().body;
    reader.Append(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    CMultipartReader::Part part;
    // The parts themselves do not matter here. Whole ones are taken out first, so that CutOff
    // speaks of what is left after them.
    while (reader.Next(&part) == CMultipartReader::kPart) {
    }
    EXPECT_EQ(reader.CutOff(), GetParam().cutOff);
}

// With a Content-Length of 10 and 3 bytes there, the part is known to be short. Without a length
// nothing tells that more was due, so "AAA" does not count as cut off.
INSTANTIATE_TEST_SUITE_P(
    Ends, MultipartReaderEndTest,
    ::testing::Values(CutCase{"InsideALengthedPicture", "--frame\r\nContent-Length: 10\r\n\r\nAAA", true},
                      CutCase{"InsideHeaders", "--frame\r\nContent-Length: 10\r\nContent-Ty", true},
                      CutCase{"AfterAWholePicture", "--frame\r\nContent-Length: 3\r\n\r\nAAA\r\n", false},
                      CutCase{"InsideAnUnlengthedPicture", "--frame\r\n\r\nAAA", false},
                      CutCase{"AfterTheClosingBoundary", "--frame--\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
