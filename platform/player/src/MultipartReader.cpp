#include "MultipartReader.h"

#include <algorithm>
#include <cstring>

namespace {

const size_t kNone = static_cast<size_t>(-1);
// Header blocks of camera parts are a few lines; more than this is not a header.
const size_t kMaxHeaderBytes = 16 * 1024;
// A boundary line is the boundary and perhaps some padding before its line feed.
const size_t kMaxBoundaryLine = 1024;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string LowerCopy(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A piece of the buffer; header lines are looked at in place, so reading a part
// allocates nothing.
struct Range {
    const char* begin;
    const char* end;

    Range Trimmed() const {
        Range r = *this;
        while (r.begin < r.end && (*r.begin == ' ' || *r.begin == '\t')) ++r.begin;
        while (r.end > r.begin && (r.end[-1] == ' ' || r.end[-1] == '\t' || r.end[-1] == '\r')) --r.end;
        return r;
    }
    bool StartsWithNoCase(const char* prefix) const {
        const char* at = begin;
        for (; *prefix; ++prefix, ++at) {
            if (at == end || Lower(*at) != *prefix) return false;
        }
        return true;
    }
    bool EqualsNoCase(const char* word) const {
        return StartsWithNoCase(word) && static_cast<size_t>(end - begin) == std::strlen(word);
    }
};

// "Content-Length" digits only: a value with a sign, a suffix or too many digits
// is treated as absent, so the part is then closed by the boundary.
long long ParseLength(Range value) {
    if (value.begin == value.end || value.end - value.begin > 12) return -1;
    long long length = 0;
    for (const char* c = value.begin; c < value.end; ++c) {
        if (*c < '0' || *c > '9') return -1;
        length = length * 10 + (*c - '0');
    }
    return length;
}

}  // namespace

bool IsMultipartContentType(const std::string& contentType) {
    return StartsWith(LowerCopy(Trim(contentType)), "multipart/");
}

std::string BoundaryFromContentType(const std::string& contentType) {
    if (!IsMultipartContentType(contentType)) return std::string();
    size_t pos = contentType.find(';');
    while (pos != std::string::npos) {
        size_t start = pos + 1;
        size_t equals = contentType.find('=', start);
        size_t next = contentType.find(';', start);
        if (equals == std::string::npos) return std::string();
        if (next != std::string::npos && next < equals) {
            pos = next;
            continue;
        }
        std::string name = LowerCopy(Trim(contentType.substr(start, equals - start)));
        size_t valueStart = contentType.find_first_not_of(" \t", equals + 1);
        if (valueStart == std::string::npos) return std::string();
        if (contentType[valueStart] == '"') {
            size_t close = contentType.find('"', valueStart + 1);
            if (close == std::string::npos) return std::string();
            if (name == "boundary") return contentType.substr(valueStart + 1, close - valueStart - 1);
            pos = contentType.find(';', close);
            continue;
        }
        size_t valueEnd = contentType.find_first_of("; \t", valueStart);
        if (name == "boundary") {
            return contentType.substr(valueStart,
                                      valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
        }
        pos = next;
    }
    return std::string();
}

CMultipartReader::CMultipartReader(const std::string& boundary, size_t maxPartBytes)
    : m_boundary(boundary), m_maxPart(maxPartBytes), m_assumedLineStart(kNone) {
    if (m_boundary.size() > kMaxBoundaryLength) {
        m_boundaryRefused = true;
        m_state = kDone;
    }
}

uint8_t* CMultipartReader::Reserve(size_t bytes) {
    if (m_buffer.size() - m_end < bytes && m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        auto shift = [this](size_t& at) { at = at >= m_begin ? at - m_begin : 0; };
        shift(m_scan);
        shift(m_headersStart);
        shift(m_bodyStart);
        if (m_assumedLineStart != kNone)
            m_assumedLineStart = m_assumedLineStart >= m_begin ? m_assumedLineStart - m_begin : kNone;
        m_end -= m_begin;
        m_begin = 0;
    }
    // Grows only until it holds the largest part seen plus one read.
    if (m_buffer.size() - m_end < bytes) m_buffer.resize(m_end + bytes);
    return m_buffer.data() + m_end;
}

void CMultipartReader::Commit(size_t bytes) { m_end = std::min(m_end + bytes, m_buffer.size()); }

void CMultipartReader::Append(const uint8_t* data, size_t bytes) {
    if (bytes == 0) return;
    std::memcpy(Reserve(bytes), data, bytes);
    Commit(bytes);
}

bool CMultipartReader::IsLineStart(size_t at) const {
    if (at == m_assumedLineStart) return true;
    uint8_t before = at == m_begin ? m_byteBeforeBegin : m_buffer[at - 1];
    return before == '\n';
}

void CMultipartReader::Consume(size_t to) {
    if (to <= m_begin) return;
    m_byteBeforeBegin = m_buffer[to - 1];
    m_begin = to;
    if (m_scan < m_begin) m_scan = m_begin;
}

// A boundary line begins with "--" and the boundary. Cameras that put the dashes
// into the Content-Type parameter as well are met halfway: a line that starts with
// the parameter itself counts too. The byte after it must end the line or start
// the closing "--", so a longer boundary that merely begins alike is no match.
bool CMultipartReader::FindDelimiter(size_t from, Delimiter* found) const {
    const char* base = reinterpret_cast<const char*>(m_buffer.data());
    const size_t tokenLength = m_boundary.size();
    const bool tokenHasDashes = StartsWith(m_boundary, "--");
    size_t at = std::max(from, m_begin);
    while (at + tokenLength <= m_end) {
        const char* hit = std::search(base + at, base + m_end, m_boundary.begin(), m_boundary.end());
        if (hit == base + m_end) return false;
        size_t i = static_cast<size_t>(hit - base);
        size_t lineStart = kNone;
        if (i >= m_begin + 2 && base[i - 2] == '-' && base[i - 1] == '-' && IsLineStart(i - 2)) {
            lineStart = i - 2;
        } else if (tokenHasDashes && IsLineStart(i)) {
            lineStart = i;
        }
        size_t tokenEnd = i + tokenLength;
        if (lineStart != kNone) {
            if (tokenEnd >= m_end) return false;  // cannot tell yet; searched again with more bytes
            char next = base[tokenEnd];
            if (next == '-') {
                if (tokenEnd + 1 >= m_end) return false;
                if (base[tokenEnd + 1] == '-') {
                    *found = Delimiter{lineStart, tokenEnd};
                    return true;
                }
            } else if (next == '\r' || next == '\n' || next == ' ' || next == '\t') {
                *found = Delimiter{lineStart, tokenEnd};
                return true;
            }
        }
        at = i + 1;
    }
    return false;
}

// Without a boundary parameter the first line of the form "--token" names it.
bool CMultipartReader::LearnBoundary() {
    size_t pos = std::max(m_scan, m_begin);
    while (pos < m_end) {
        const uint8_t* lineFeed = static_cast<const uint8_t*>(std::memchr(m_buffer.data() + pos, '\n', m_end - pos));
        if (!lineFeed) break;
        size_t nl = static_cast<size_t>(lineFeed - m_buffer.data());
        if (nl - pos > 2 && m_buffer[pos] == '-' && m_buffer[pos + 1] == '-' && IsLineStart(pos)) {
            std::string token = Trim(
                std::string(reinterpret_cast<const char*>(m_buffer.data()) + pos + 2, nl - pos - 2));
            if (!token.empty() && token.size() <= kMaxBoundaryLength) {
                m_boundary = token;
                Consume(pos);
                m_scan = pos;
                return true;
            }
        }
        pos = nl + 1;
    }
    Consume(pos);
    if (m_end - m_begin > kMaxBoundaryLine) Consume(m_end);
    m_scan = m_begin;
    return false;
}

CMultipartReader::Result CMultipartReader::Next(Part* part) {
    for (;;) {
        switch (m_state) {
        case kDone: return kEnd;
        case kSeekBoundary: {
            if (m_boundary.empty() && !LearnBoundary()) return kNeedMore;
            Result result = SeekBoundary();
            if (result != kPart) return result;
            break;
        }
        case kHeaders:
            if (ReadHeaders() == kNeedMore) return kNeedMore;
            break;
        case kBody: return ReadBody(part);
        }
    }
}

// kPart here means "moved on to the part's headers".
CMultipartReader::Result CMultipartReader::SeekBoundary() {
    for (;;) {
        Delimiter found;
        if (!FindDelimiter(m_scan, &found)) {
            // Keep only a tail that may hold the start of a boundary line.
            const size_t keep = m_boundary.size() + 3;
            if (m_end - m_begin > keep) Consume(m_end - keep);
            m_scan = m_begin;
            return kNeedMore;
        }
        if (m_buffer[found.tokenEnd] == '-') {
            m_state = kDone;
            Consume(m_end);
            return kEnd;
        }
        // A boundary line ends within kMaxBoundaryLine bytes of the token, whether
        // its line feed came in the same read or a later one.
        const size_t lineRoom = std::min(m_end - found.tokenEnd, kMaxBoundaryLine + 1);
        const uint8_t* lineFeed = static_cast<const uint8_t*>(
            std::memchr(m_buffer.data() + found.tokenEnd, '\n', lineRoom));
        if (!lineFeed) {
            if (m_end - found.tokenEnd > kMaxBoundaryLine) {
                m_scan = found.tokenEnd;
                continue;
            }
            Consume(found.lineStart);
            m_scan = found.lineStart;
            return kNeedMore;
        }
        size_t headers = static_cast<size_t>(lineFeed - m_buffer.data()) + 1;
        Consume(headers);
        m_assumedLineStart = kNone;
        m_headersStart = headers;
        m_state = kHeaders;
        return kPart;
    }
}

// Headers are read again from their start until the blank line has arrived; they
// are a few short lines.
CMultipartReader::Result CMultipartReader::ReadHeaders() {
    m_contentLength = -1;
    m_partIsImage = true;
    const char* base = reinterpret_cast<const char*>(m_buffer.data());
    size_t pos = m_headersStart;
    for (;;) {
        const char* lineFeed = static_cast<const char*>(std::memchr(base + pos, '\n', m_end - pos));
        if (!lineFeed) {
            if (m_end - m_headersStart <= kMaxHeaderBytes) return kNeedMore;
            DropPart(m_headersStart);
            return kPart;
        }
        size_t nl = static_cast<size_t>(lineFeed - base);
        Range line{base + pos, base + nl};
        if (line.end > line.begin && line.end[-1] == '\r') --line.end;
        pos = nl + 1;
        if (line.begin == line.end) break;
        const char* colon = static_cast<const char*>(std::memchr(line.begin, ':', line.end - line.begin));
        if (!colon) continue;
        const Range name = Range{line.begin, colon}.Trimmed();
        const Range value = Range{colon + 1, line.end}.Trimmed();
        if (name.EqualsNoCase("content-length")) {
            long long length = ParseLength(value);
            m_contentLength = (length >= 0 && static_cast<unsigned long long>(length) <= m_maxPart) ? length : -1;
        } else if (name.EqualsNoCase("content-type")) {
            m_partIsImage = value.StartsWithNoCase("image/jpeg") || value.StartsWithNoCase("image/jpg") ||
                            value.StartsWithNoCase("image/pjpeg");
        }
    }
    m_bodyStart = pos;
    Consume(pos);
    m_scan = pos;
    m_state = kBody;
    return kPart;
}

CMultipartReader::Result CMultipartReader::ReadBody(Part* part) {
    if (m_contentLength >= 0) {
        const size_t length = static_cast<size_t>(m_contentLength);
        if (m_end - m_bodyStart < length) return kNeedMore;
        *part = Part{m_buffer.data() + m_bodyStart, length, m_partIsImage};
        Consume(m_bodyStart + length);
        // Some cameras put the next boundary right after the picture, without a line break.
        m_assumedLineStart = m_begin;
        m_scan = m_begin;
        m_state = kSeekBoundary;
        return kPart;
    }
    Delimiter found;
    if (FindDelimiter(m_scan, &found) && found.lineStart >= m_bodyStart) {
        size_t end = found.lineStart;
        if (end > m_bodyStart && m_buffer[end - 1] == '\n') --end;
        if (end > m_bodyStart && m_buffer[end - 1] == '\r') --end;
        if (end - m_bodyStart > m_maxPart) {
            DropPart(found.lineStart);
            return Next(part);
        }
        *part = Part{m_buffer.data() + m_bodyStart, end - m_bodyStart, m_partIsImage};
        Consume(found.lineStart);
        m_scan = found.lineStart;
        m_state = kSeekBoundary;
        return kPart;
    }
    const size_t keep = m_boundary.size() + 3;
    size_t rescan = m_end > keep ? m_end - keep : 0;
    // The kept tail may still turn out to be the boundary, so it does not count
    // yet; nor do the line break before it and the byte or two after the token
    // that tell a boundary line from a longer word.
    if (m_end - m_bodyStart > m_maxPart + keep + 3) {
        DropPart(std::max(rescan, m_bodyStart));
        return kNeedMore;
    }
    m_scan = std::max(rescan, m_bodyStart);
    return kNeedMore;
}

void CMultipartReader::DropPart(size_t resumeAt) {
    ++m_dropped;
    Consume(resumeAt);
    m_scan = m_begin;
    m_assumedLineStart = kNone;
    m_state = kSeekBoundary;
}

bool CMultipartReader::TakeUnterminated(Part* part) {
    if (m_state != kBody || m_contentLength >= 0 || m_end <= m_bodyStart) return false;
    size_t end = m_end;
    if (end > m_bodyStart && m_buffer[end - 1] == '\n') --end;
    if (end > m_bodyStart && m_buffer[end - 1] == '\r') --end;
    m_state = kDone;
    if (end - m_bodyStart > m_maxPart) return false;
    *part = Part{m_buffer.data() + m_bodyStart, end - m_bodyStart, m_partIsImage};
    return true;
}

bool CMultipartReader::CutOff() const {
    if (m_state == kHeaders) return true;
    return m_state == kBody && m_contentLength >= 0 && m_end - m_bodyStart < static_cast<size_t>(m_contentLength);
}
