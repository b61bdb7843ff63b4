// What the player can tell about a stream from its address alone: whether it
// plays it at all, and which demuxer to force so that no probing is needed.
// Pure functions; any thread.
#pragma once

#include <string>

enum class StreamKind {
    kRtmp,   // rtmp://host/app/name: FLV over RTMP
    kFlv,    // http(s)://...flv: FLV over HTTP
    kHls,    // http(s)://...m3u8: an HLS playlist
    kProbe,  // any other http(s) address (an MJPEG camera, mostly): probed
};

struct StreamAddress {
    std::string url;  // as FFmpeg takes it (UTF-8)
    StreamKind kind = StreamKind::kProbe;
};

// False unless `url` is an rtmp, http or https address with a host.
bool ParseStreamAddress(const std::wstring& url, StreamAddress* address);
