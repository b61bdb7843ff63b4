#include "StreamReader.h"

#include "HlsPlaylist.h"
#include "MediaClock.h"
#include "PlayerErrors.h"
#include "PlayerLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <string>

namespace {

// Enough for an FLV or MPEG-TS header and its first video packets; the live
// guest must not wait for seconds of probing.
const int64_t kProbeBytes = 64 * 1024;
const int64_t kAnalyzeUs = 500 * 1000;
// A live playlist that gives nothing new for this many target durations broke off.
const int kHlsStalledTargets = 3;

const char* KindName(StreamKind kind) {
    switch (kind) {
    case StreamKind::kRtmp: return "RTMP";
    case StreamKind::kFlv: return "HTTP-FLV";
    case StreamKind::kHls: return "HLS";
    case StreamKind::kProbe: break;
    }
    return "HTTP";
}

// "--<boundary>--" from a multipart Content-Type; empty without a boundary.
std::string ClosingBoundary(const char* contentType) {
    const char* at = av_stristr(contentType, "boundary=");
    if (!at) return {};
    std::string boundary = at + 9;
    const size_t end = boundary.find(';');
    if (end != std::string::npos) boundary.resize(end);
    while (!boundary.empty() && (boundary.back() == ' ' || boundary.back() == '"')) boundary.pop_back();
    while (!boundary.empty() && boundary.front() == '"') boundary.erase(0, 1);
    return boundary.empty() ? std::string() : "--" + boundary + "--";
}

bool IsHttpStatus(int averror) {
    return averror == AVERROR_HTTP_BAD_REQUEST || averror == AVERROR_HTTP_UNAUTHORIZED ||
           averror == AVERROR_HTTP_FORBIDDEN || averror == AVERROR_HTTP_NOT_FOUND ||
           averror == AVERROR_HTTP_OTHER_4XX || averror == AVERROR_HTTP_SERVER_ERROR;
}

}  // namespace

CStreamReader::CStreamReader(const std::atomic<bool>& stop, uint32_t stallTimeoutMs)
    : m_stop(stop), m_stallUs(static_cast<int64_t>(stallTimeoutMs) * 1000), m_readStallUs(m_stallUs) {}

CStreamReader::~CStreamReader() {
    if (m_open) avformat_close_input(&m_context);
    else avformat_free_context(m_context);
    // Our own I/O context is never closed by FFmpeg.
    avio_closep(&m_io);
}

int CStreamReader::Interrupted(void* self) {
    const CStreamReader* reader = static_cast<const CStreamReader*>(self);
    return reader->m_stop.load() || WallClockUs() > reader->m_deadlineUs.load();
}

void CStreamReader::ArmDeadline(int64_t us) { m_deadlineUs.store(WallClockUs() + us); }

CStreamReader::Result CStreamReader::Failed(const char* doing, int averror, int playerError) {
    if (m_stop) return kStopped;
    const bool stalled = averror == AVERROR_EXIT || WallClockUs() > m_deadlineUs.load();
    m_error = playerError;
    PlayerLog("%s %s: %s", doing, m_address.url.c_str(),
              stalled ? "nothing arrived in time" : DescribeAvError(averror).c_str());
    return kLost;
}

CStreamReader::Result CStreamReader::Open(const StreamAddress& address) {
    InstallFfmpegLog();
    m_address = address;
    m_context = avformat_alloc_context();
    if (!m_context) return Failed("opening", AVERROR(ENOMEM), kPlayerConnectFailed);
    m_context->interrupt_callback.callback = &CStreamReader::Interrupted;
    m_context->interrupt_callback.opaque = this;
    // No packet read ahead is kept back, except where the stream information is
    // looked for (HLS): there the packets read meanwhile carry the parameter sets.
    if (address.kind != StreamKind::kHls) m_context->flags |= AVFMT_FLAG_NOBUFFER;
    m_context->probesize = kProbeBytes;
    m_context->max_analyze_duration = kAnalyzeUs;

    AVDictionary* options = nullptr;
    // rw_timeout bounds every read of every protocol; for RTMP "timeout" would
    // mean "listen", so it is not used.
    av_dict_set_int(&options, "rw_timeout", m_stallUs, 0);
    const AVInputFormat* format = nullptr;
    switch (address.kind) {
    case StreamKind::kRtmp:
    case StreamKind::kFlv: format = av_find_input_format("flv"); break;
    case StreamKind::kHls:
        format = av_find_input_format("hls");
        // Start at the newest segment, not three behind live.
        av_dict_set(&options, "live_start_index", "-1", 0);
        break;
    case StreamKind::kProbe: break;
    }
    if (address.kind != StreamKind::kRtmp) av_dict_set_int(&options, "timeout", m_stallUs, 0);

    ArmDeadline(m_stallUs);
    int result = 0;
    if (address.kind == StreamKind::kProbe) {
        // The answer's type names the format: probing would wait for 2 KB of a
        // camera that may send a single small picture and then nothing.
        result = avio_open2(&m_io, address.url.c_str(), AVIO_FLAG_READ, &m_context->interrupt_callback, &options);
        if (result >= 0) {
            uint8_t* mime = nullptr;
            if (av_opt_get(m_io, "mime_type", AV_OPT_SEARCH_CHILDREN, &mime) >= 0 && mime) {
                const char* type = reinterpret_cast<const char*>(mime);
                if (av_strncasecmp(type, "multipart/x-mixed-replace", 25) == 0) {
                    format = av_find_input_format("mpjpeg");
                    m_closingBoundary = ClosingBoundary(type);
                } else if (av_stristr(type, "flv")) {
                    format = av_find_input_format("flv");
                }
                av_free(mime);
            }
            m_context->pb = m_io;
        }
    }
    bool inputOpened = false;
    if (result >= 0) {
        inputOpened = true;
        result = avformat_open_input(&m_context, address.url.c_str(), format, &options);
    }
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input frees the context on failure; a probe connection
        // that failed or was stopped before it leaves the context to the destructor.
        if (inputOpened) m_context = nullptr;
        int error = kPlayerConnectFailed;
        if (IsHttpStatus(result)) error = kPlayerHttpStatus;
        else if (result == AVERROR_INVALIDDATA || result == AVERROR_DEMUXER_NOT_FOUND) error = kPlayerNotAStream;
        return Failed("opening", result, error);
    }
    m_multipart = m_context->iformat && std::strcmp(m_context->iformat->name, "mpjpeg") == 0;
    m_open = true;
    // FLV and MJPEG name their streams in the packets themselves; looking ahead
    // for stream information would cost seconds on a live RTMP stream.
    if (address.kind == StreamKind::kHls) {
        ArmDeadline(m_stallUs);
        result = avformat_find_stream_info(m_context, nullptr);
        if (result < 0) return Failed("reading the stream information of", result, kPlayerNotAStream);
        // The next segment of a live playlist comes about a target duration
        // after the one before: the wait for a packet is measured in them
        // (each read from the server is still bounded by the stall time-out).
        HlsPlaylistFacts facts;
        ArmDeadline(m_stallUs);
        if (ReadHlsPlaylist(address.url, &m_context->interrupt_callback, m_stallUs, &facts) == HlsRead::kRead &&
            facts.targetDurationUs > 0)
            m_readStallUs = facts.targetDurationUs * kHlsStalledTargets;
        if (m_stop) return kStopped;
    }
    if (address.kind == StreamKind::kHls)
        PlayerLog("playing %s (%s, %s; lost after %lld ms without a packet)", address.url.c_str(),
                  KindName(address.kind), m_context->iformat->name, static_cast<long long>(m_readStallUs / 1000));
    else
        PlayerLog("playing %s (%s, %s)", address.url.c_str(), KindName(address.kind),
                  m_context->iformat ? m_context->iformat->name : "?");
    return kPacket;
}

CStreamReader::Result CStreamReader::Read(AVPacket* packet) {
    // A live playlist that stalled gives the packets its demuxers held back
    // before it ends: those come at once, without a new wait.
    if (!m_stalled) ArmDeadline(m_readStallUs);
    const int result = av_read_frame(m_context, packet);
    if (result >= 0) {
        // FFmpeg marks a packet that the end of the input cut short.
        m_lastCutShort = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        if (m_address.kind == StreamKind::kHls && WallClockUs() > m_deadlineUs.load()) m_stalled = true;
        return kPacket;
    }
    if (m_stop) return kStopped;
    if (m_address.kind == StreamKind::kHls) return HlsStopped(result);
    // A body that ends in the middle of a packet broke off, whatever HTTP said
    // (a chunked body whose connection drops ends like a whole one). A camera
    // picture without a length is ended by the end of the body itself.
    if (result == AVERROR_EOF && m_lastCutShort && !m_multipart)
        return Failed("reading", AVERROR(EIO), kPlayerStreamLost);
    // A demuxer reports a connection that broke off as the end; the I/O context
    // knows better.
    AVIOContext* io = m_context->pb;
    if (result == AVERROR_EOF && !(io && io->error)) return kEnd;
    // The multipart demuxer does not know the closing boundary: what it calls
    // invalid data at the clean end of the body is the end, and so is a
    // connection closed right after the closing boundary.
    if (m_multipart && result == AVERROR_INVALIDDATA && io && avio_feof(io) && !io->error) return kEnd;
    if (m_multipart && io && !m_closingBoundary.empty() && io->buffer && io->buf_end > io->buffer) {
        const std::string last(reinterpret_cast<const char*>(io->buffer), io->buf_end - io->buffer);
        if (last.find(m_closingBoundary) != std::string::npos) return kEnd;
    }
    const int error = result == AVERROR_EOF ? m_context->pb->error : result;
    return Failed("reading", error, kPlayerStreamLost);
}

// FFmpeg's HLS demuxer ends its packets the same way whether the playlist was
// finished, stopped growing (our deadline) or could no longer be loaded; the
// playlist itself tells which.
CStreamReader::Result CStreamReader::HlsStopped(int averror) {
    const bool stalled = m_stalled || averror == AVERROR_EXIT || WallClockUs() > m_deadlineUs.load();
    ArmDeadline(m_stallUs);
    HlsPlaylistFacts facts;
    const HlsRead read = ReadHlsPlaylist(m_address.url, &m_context->interrupt_callback, m_stallUs, &facts);
    if (m_stop) return kStopped;
    if (read == HlsRead::kRead && facts.ended && !stalled) return kEnd;
    m_error = read == HlsRead::kNotAPlaylist ? kPlayerNotAStream : kPlayerStreamLost;
    if (stalled)
        PlayerLog("reading %s: nothing new for %lld ms%s", m_address.url.c_str(),
                  static_cast<long long>(m_readStallUs / 1000),
                  read == HlsRead::kRead && !facts.ended ? " (a live playlist)" : "");
    else if (read == HlsRead::kUnreachable)
        PlayerLog("reading %s: the playlist can no longer be read", m_address.url.c_str());
    else if (read == HlsRead::kNotAPlaylist) PlayerLog("reading %s: not a playlist of segments", m_address.url.c_str());
    else
        PlayerLog("reading %s: the live playlist's segments ended (%s)", m_address.url.c_str(),
                  DescribeAvError(averror).c_str());
    return kLost;
}

AVStream* CStreamReader::Stream(int index) const {
    if (!m_context || index < 0 || static_cast<unsigned>(index) >= m_context->nb_streams) return nullptr;
    return m_context->streams[index];
}
