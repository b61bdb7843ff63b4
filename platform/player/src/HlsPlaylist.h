// What the player needs to know of an HLS playlist to tell a live stream that
// broke off from one that ended: whether it is finished (#EXT-X-ENDLIST) and
// how long its segments are (#EXT-X-TARGETDURATION). FFmpeg's HLS demuxer
// keeps both to itself and ends its packets the same way in either case, so
// the reader asks the server itself. Used by the playback (reading) thread.
#pragma once

#include <cstdint>
#include <string>

struct AVIOInterruptCB;

struct HlsPlaylistFacts {
    bool ended = false;            // #EXT-X-ENDLIST: nothing will be added
    int64_t targetDurationUs = 0;  // 0 when the playlist does not say
    std::string variantUrl;        // a master playlist: its first variant's address
};

// The facts of a playlist's text; `url` is where it came from, for a variant
// named relative to it. False when the text is not a playlist.
bool ParseHlsPlaylist(const std::string& text, const std::string& url, HlsPlaylistFacts* facts);

enum class HlsRead { kRead, kUnreachable, kNotAPlaylist };

// Reads the playlist at `url` (following a master playlist to its first
// variant, once) through FFmpeg's HTTP client; every wait ends when
// `interrupt` says so. kNotAPlaylist also for a variant that is a master
// playlist again.
HlsRead ReadHlsPlaylist(const std::string& url, const AVIOInterruptCB* interrupt, int64_t timeoutUs,
                        HlsPlaylistFacts* facts);

// `reference` resolved against `base` (an absolute http(s) address).
std::string ResolvePlaylistUrl(const std::string& base, const std::string& reference);
