// The guest's camera stream as the player splits it: however the bytes are
// cut into reads, the reader gives the same parts, in the same order, with
// the same ending; and its buffer stays within the largest part plus a read.
//
// Input: a flags byte, a byte for the cuts, a boundary length and that many
// boundary bytes, then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "MultipartReader.h"
#include "FuzzCheck.h"

namespace {

struct Outcome {
    std::vector<std::string> parts;  // each prefixed with its image flag
    bool ended = false;
    bool cutOff = false;
    std::string unterminated;
    size_t dropped = 0;
    bool refused = false;

    bool operator==(const Outcome& o) const {
        return parts == o.parts && ended == o.ended && cutOff == o.cutOff && unterminated == o.unterminated &&
               dropped == o.dropped && refused == o.refused;
    }
};

const size_t kMaxPart = 600;  // small, so that oversized parts are met often

// Reads `body` in pieces whose sizes come from `cuts` (0: all at once).
Outcome Read(const std::string& boundary, const uint8_t* body, size_t size, uint32_t cuts) {
    CMultipartReader reader(boundary, kMaxPart);
    Outcome outcome;
    size_t at = 0, largestRead = 0;
    while (at < size && !outcome.ended) {
        size_t piece = size - at;
        if (cuts) {
            cuts = cuts * 1103515245u + 12345u;
            piece = std::min<size_t>(piece, 1 + (cuts >> 16) % 97);
        }
        largestRead = std::max(largestRead, piece);
        reader.Append(body + at, piece);
        at += piece;
        CMultipartReader::Part part;
        CMultipartReader::Result result;
        while ((result = reader.Next(&part)) == CMultipartReader::kPart) {
            FUZZ_REQUIRE(part.size <= kMaxPart);
            outcome.parts.push_back(std::string(part.isImage ? "I" : "-") +
                                    std::string(reinterpret_cast<const char*>(part.data), part.size));
        }
        outcome.ended = result == CMultipartReader::kEnd;
    }
    if (!outcome.ended) {
        outcome.cutOff = reader.CutOff();
        CMultipartReader::Part part;
        if (reader.TakeUnterminated(&part))
            outcome.unterminated = std::string(part.isImage ? "I" : "-") +
                                   std::string(reinterpret_cast<const char*>(part.data), part.size);
    }
    outcome.dropped = reader.DroppedParts();
    outcome.refused = reader.BoundaryRefused();
    // Only the cut-up read is bounded this way: all at once, the buffer holds the whole body.
    if (cuts) FUZZ_REQUIRE(reader.Capacity() <= 2 * (kMaxPart + 16 * 1024 + 2 * 1024 + largestRead));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = bytes[0];
    const uint32_t cutSeed = bytes[1] | 0x100u;
    size_t length = bytes[2];
    if (3 + length > size) return 0;
    std::string boundary;
    switch (flags & 3) {
    case 0: break;  // learnt from the body
    case 1: boundary = "velaroframe"; break;
    case 2: boundary = "--velaroframe"; break;
    case 3: boundary.assign(reinterpret_cast<const char*>(bytes + 3), length); break;
    }
    const uint8_t* body = bytes + 3 + ((flags & 3) == 3 ? length : 0);
    const size_t bodySize = size - 3 - ((flags & 3) == 3 ? length : 0);

    const Outcome whole = Read(boundary, body, bodySize, 0);
    const Outcome cut = Read(boundary, body, bodySize, cutSeed);
    FUZZ_REQUIRE(whole == cut);
    if (flags & 4) {
        const Outcome other = Read(boundary, body, bodySize, cutSeed * 7919u + 1u);
        FUZZ_REQUIRE(whole == other);
    }
    // A boundary too long to search for cheaply is refused before any byte is read.
    FUZZ_REQUIRE(whole.refused == (boundary.size() > CMultipartReader::kMaxBoundaryLength));
    if (whole.refused) FUZZ_REQUIRE(whole.parts.empty() && (bodySize == 0 || whole.ended));
    return 0;
}
