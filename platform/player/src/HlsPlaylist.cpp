/*
 * Downloads a playlist as text and picks out its end mark, its target duration and, for a master
 * playlist, the address of the first variant. ReadHlsPlaylist fetches and parses; when that yields
 * a variant address it does both once more on the variant, whose facts then replace the master's.
 * The parser resolves a variant's address against the one passed in with the text, so that a
 * relative one can be fetched.
 */
#include "HlsPlaylist.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <cstdlib>

namespace {

// Playlists are small; a body larger than this is not one.
const int kMaxPlaylistBytes = 256 * 1024;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool FetchText(const std::string& url, const AVIOInterruptCB* interrupt, int64_t timeoutUs, std::string* text) {
    AVDictionary* options = nullptr;
    // Both options are in microseconds. Options the protocol did not take stay in the dictionary,
    // so it is freed whether or not the open succeeded.
    av_dict_set_int(&options, "rw_timeout", timeoutUs, 0);
    av_dict_set_int(&options, "timeout", timeoutUs, 0);
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, interrupt, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    text->clear();
    unsigned char chunk[4096];
    bool ok = true;
    for (;;) {
        const int got = avio_read(io, chunk, sizeof(chunk));
        if (got == AVERROR_EOF) break;
        // Checked before appending, so the text never grows past 262144 bytes; a body of exactly
        // that size still passes.
        if (got < 0 || text->size() + got > static_cast<size_t>(kMaxPlaylistBytes)) {
            ok = false;
            break;
        }
        text->append(reinterpret_cast<const char*>(chunk), got);
    }
    avio_closep(&io);
    return ok;
}

}  // namespace

std::string ResolvePlaylistUrl(const std::string& base, const std::string& reference) {
    if (reference.find("://") != std::string::npos) return reference;
    const size_t scheme = base.find("://");
    if (scheme == std::string::npos) return reference;
    const size_t pathStart = base.find('/', scheme + 3);
    const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    // Must come before the test for a single slash, which would match too. "//cdn/a.m3u8" takes
    // only "http:" from the base.
    if (StartsWith(reference, "//")) return base.substr(0, scheme + 1) + reference;
    if (StartsWith(reference, "/")) return origin + reference;
    if (pathStart == std::string::npos) return origin + "/" + reference;
    // The folder of the base's path, without its query.
    std::string path = base.substr(0, base.find_first_of("?#", pathStart));
    path.resize(path.rfind('/') + 1);
    return path + reference;
}

// Collects into a local and copies it out only on success, so a text that is rejected, an empty
// one included, leaves *facts as it was.
bool ParseHlsPlaylist(const std::string& text, const std::string& url, HlsPlaylistFacts* facts) {
    HlsPlaylistFacts found;
    bool header = false, variantNext = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty()) continue;
        if (!header) {
            // A byte-order mark may come first.
            if (StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
            if (!StartsWith(line, "#EXTM3U")) return false;
            header = true;
            continue;
        }
        if (StartsWith(line, "#EXT-X-ENDLIST")) {
            found.ended = true;
        } else if (StartsWith(line, "#EXT-X-TARGETDURATION:")) {
            // The tag is 22 characters long, so "#EXT-X-TARGETDURATION:6" gives 6000000. Text that
            // is not a number reads as 0 and, like values of 3600 or more, is ignored.
            const double seconds = std::strtod(line.c_str() + 22, nullptr);
            if (seconds > 0 && seconds < 3600) found.targetDurationUs = static_cast<int64_t>(seconds * 1000000);
        } else if (StartsWith(line, "#EXT-X-STREAM-INF")) {
            // True only until a variant has been found, so later ones are passed over. Comment
            // lines between this tag and the address do not clear it.
            variantNext = found.variantUrl.empty();
        } else if (line[0] != '#' && variantNext) {
            found.variantUrl = ResolvePlaylistUrl(url, line);
            variantNext = false;
        }
    }
    if (!header) return false;
    *facts = found;
    return true;
}

HlsRead ReadHlsPlaylist(const std::string& url, const AVIOInterruptCB* interrupt, int64_t timeoutUs,
                        HlsPlaylistFacts* facts) {
    std::string text;
    if (!FetchText(url, interrupt, timeoutUs, &text)) return HlsRead::kUnreachable;
    if (!ParseHlsPlaylist(text, url, facts)) return HlsRead::kNotAPlaylist;
    if (facts->variantUrl.empty()) return HlsRead::kRead;
    // A master playlist: its first variant says what the stream does. A variant
    // that is itself a master playlist is not followed further.
    const std::string variant = facts->variantUrl;
    // Each fetch gets the full timeout anew. The address was copied first because the parse below
    // overwrites *facts.
    if (!FetchText(variant, interrupt, timeoutUs, &text)) return HlsRead::kUnreachable;
    if (!ParseHlsPlaylist(text, variant, facts) || !facts->variantUrl.empty()) return HlsRead::kNotAPlaylist;
    return HlsRead::kRead;
}
