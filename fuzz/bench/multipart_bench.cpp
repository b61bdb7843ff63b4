// What the multipart reader costs to search for its boundary: 4 MB of body
// read in the player's 64 KB pieces, with boundaries of several lengths, over
// the body that is hardest for the search (bytes that match the boundary but
// for its last character). A boundary over kMaxBoundaryLength is refused
// before anything is read. A benchmark, not a test: run it and read its report.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "MultipartReader.h"

namespace {

const size_t kBodyBytes = 4u << 20;
const size_t kReadChunk = 64 * 1024;

struct Run {
    double ms;
    size_t parts;
    bool refused;
};

// One picture, then a part that runs on with boundary-like bytes to the end.
Run Read(size_t boundaryLength) {
    const std::string boundary = std::string(boundaryLength - 1, 'a') + "b";
    std::string body = "--" + boundary + "\r\nContent-Type: image/jpeg\r\n\r\nJPEG\r\n--" + boundary + "\r\n\r\n";
    const std::string near = "\n--" + std::string(boundaryLength - 1, 'a') + "c";
    while (body.size() < kBodyBytes) body += near;
    body.resize(kBodyBytes);

    const auto start = std::chrono::steady_clock::now();
    CMultipartReader reader(boundary);
    size_t parts = 0;
    for (size_t at = 0; at < body.size();) {
        const size_t piece = std::min(kReadChunk, body.size() - at);
        std::copy(body.begin() + at, body.begin() + at + piece, reader.Reserve(piece));
        reader.Commit(piece);
        at += piece;
        CMultipartReader::Part part;
        CMultipartReader::Result result;
        while ((result = reader.Next(&part)) == CMultipartReader::kPart) ++parts;
        if (result == CMultipartReader::kEnd) break;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Run{ms, parts, reader.BoundaryRefused()};
}

}  // namespace

int main() {
    std::printf("multipart: %zu bytes of body in %zu-byte reads\n", kBodyBytes, kReadChunk);
    for (size_t length : {5, 20, 70, 71, 1000, 16000}) {
        const Run run = Read(length);
        std::printf("boundary %5zu characters: %9.1f ms  %zu part(s)%s\n", length, run.ms, run.parts,
                    run.refused ? "  (refused: longer than any boundary)" : "");
    }
    return 0;
}
