// Splits a multipart/x-mixed-replace body (the stream of a network camera) into
// its parts while the bytes arrive. Reads outside input without needing Windows,
// so it includes no Windows header and also builds natively for fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The boundary parameter of a Content-Type value, without quotes; empty when
// there is none or the type is not multipart.
std::string BoundaryFromContentType(const std::string& contentType);

// True when the Content-Type names a multipart body.
bool IsMultipartContentType(const std::string& contentType);

class CMultipartReader {
public:
    enum Result { kPart, kNeedMore, kEnd };

    struct Part {
        const uint8_t* data = nullptr;  // inside the reader; valid until the next Reserve/Append
        size_t size = 0;
        bool isImage = false;  // Content-Type image/jpeg, or no Content-Type at all
    };

    // A part larger than this is dropped whole, and the reader waits for the next
    // boundary: a camera that never sends one must not make the buffer grow forever.
    static const size_t kDefaultMaxPartBytes = 16u << 20;

    // The longest boundary there is (MIME allows 1 to 70 characters); the
    // search for it then costs at most that many times the bytes read.
    static const size_t kMaxBoundaryLength = 70;

    // `boundary` as in the Content-Type; empty: learnt from the first line of the
    // body that starts with "--" and a token of at most kMaxBoundaryLength.
    // A longer boundary is refused: nothing is read (Next answers kEnd).
    explicit CMultipartReader(const std::string& boundary, size_t maxPartBytes = kDefaultMaxPartBytes);

    // Room for `bytes` more bytes at the end of the buffer; write into it and
    // Commit what was written. Moves the buffer, so earlier parts become invalid.
    uint8_t* Reserve(size_t bytes);
    void Commit(size_t bytes);
    void Append(const uint8_t* data, size_t bytes);

    // The next complete part, kNeedMore until more bytes arrive, or kEnd once the
    // closing boundary was read (and from then on).
    Result Next(Part* part);

    // At the end of the connection: the part that was still open, when it had no
    // Content-Length (so only the end of the data could close it). False otherwise.
    bool TakeUnterminated(Part* part);

    // At the end of the connection: true when it ended inside a part whose
    // Content-Length promised more, or inside a part's headers.
    bool CutOff() const;

    // The boundary given was longer than kMaxBoundaryLength.
    bool BoundaryRefused() const { return m_boundaryRefused; }

    // Parts given up: larger than the limit, or with headers that never ended.
    size_t DroppedParts() const { return m_dropped; }
    // Bytes the buffer holds room for; it grows only with the largest part.
    size_t Capacity() const { return m_buffer.size(); }

private:
    enum State { kSeekBoundary, kHeaders, kBody, kDone };

    struct Delimiter {
        size_t lineStart;  // first byte of the boundary line
        size_t tokenEnd;   // just after the boundary text
    };

    bool FindDelimiter(size_t from, Delimiter* found) const;
    bool LearnBoundary();
    bool IsLineStart(size_t at) const;
    void Consume(size_t to);
    Result SeekBoundary();
    Result ReadHeaders();
    Result ReadBody(Part* part);
    void DropPart(size_t resumeAt);

    std::string m_boundary;
    size_t m_maxPart;
    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0;  // first byte not consumed
    size_t m_end = 0;    // end of the received bytes
    uint8_t m_byteBeforeBegin = '\n';
    size_t m_assumedLineStart;  // where a boundary counts as a line start even without a line feed
    State m_state = kSeekBoundary;
    size_t m_scan = 0;  // where the next boundary search starts
    size_t m_headersStart = 0;
    size_t m_bodyStart = 0;
    long long m_contentLength = -1;
    bool m_partIsImage = true;
    size_t m_dropped = 0;
    bool m_boundaryRefused = false;
};
