/*
 * Gathers the player's own lines and FFmpeg's errors into one path. PlayerLog formats a line with
 * prefix and newline, and Emit sends it to the debugger, to standard error and to the sink if one
 * is set. FFmpeg's messages enter through FfmpegLogLine, which puts error numbers into words with
 * DescribeAvError and then calls PlayerLog.
 */
#include "PlayerLog.h"

#include <windows.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::atomic<PlayerLogSink> g_sink{nullptr};

void Emit(const char* line) {
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    std::fflush(stderr);
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // changes the sink meanwhile.
    if (PlayerLogSink sink = g_sink.load()) sink(line);
}

void FfmpegLogLine(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow as messages matter less, so this drops warnings and everything below
    // them.
    if (level > AV_LOG_ERROR) return;
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    const char* name = nullptr;
    if (context) {
        // By FFmpeg's convention, a logging context is a struct whose first member points to its
        // AVClass.
        AVClass* avClass = *static_cast<AVClass**>(context);
        if (avClass && avClass->item_name) name = avClass->item_name(context);
    }
    // "Error number -10061 occurred" is all the mingw build can say; say it in words.
    std::string line = text;
    const std::string bare = "Error number ";
    const size_t at = line.find(bare);
    if (at != std::string::npos) {
        char* end = nullptr;
        const long code = std::strtol(line.c_str() + at + bare.size(), &end, 10);
        // For "Error number -10061 occurred" the number ends at 19 and the 9 characters of "
        // occurred" move stop to 28, so the whole phrase is replaced by "connection refused". Text
        // around the phrase is kept.
        size_t stop = static_cast<size_t>(end - line.c_str());
        const std::string occurred = " occurred";
        if (line.compare(stop, occurred.size(), occurred) == 0) stop += occurred.size();
        line.replace(at, stop - at, DescribeAvError(static_cast<int>(code)));
    }
    PlayerLog("ffmpeg %s: %s", name ? name : "-", line.c_str());
}

}  // namespace

void InstallFfmpegLog() {
    static std::once_flag once;
    // FFmpeg has one log callback for the process, so it is set once however many callers come
    // here.
    std::call_once(once, [] { av_log_set_callback(&FfmpegLogLine); });
}

void SetPlayerLogSink(PlayerLogSink sink) { g_sink.store(sink); }

void PlayerLog(const char* format, ...) {
    char line[640] = "RVPlayer: ";
    // The length of "RVPlayer: ", after which the message is written.
    const size_t prefix = 10;
    va_list arguments;
    va_start(arguments, format);
    // The 2 bytes held back leave room for the newline added below, even when a long message is
    // cut.
    std::vsnprintf(line + prefix, sizeof(line) - prefix - 2, format, arguments);
    va_end(arguments);
    size_t length = std::strlen(line);
    while (length > prefix && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    line[length++] = '\n';
    line[length] = 0;
    Emit(line);
}

std::string DescribeAvError(int error) {
    struct Known {
        int code;
        const char* words;
    };
    // The first match wins. The AVERROR entries and the raw socket numbers below them can stand
    // for the same failure, so both forms get the same words.
    static const Known kKnown[] = {
        {AVERROR_EOF, "end of stream"},
        {AVERROR_EXIT, "stopped"},
        {AVERROR(ETIMEDOUT), "timed out"},
        {AVERROR(ECONNREFUSED), "connection refused"},
        {AVERROR(ECONNRESET), "connection reset"},
        {AVERROR(EIO), "input/output error (connection broke)"},
        {AVERROR(ENOMEM), "out of memory"},
        {AVERROR(EINVAL), "invalid argument"},
        {AVERROR(EHOSTUNREACH), "host unreachable"},
        {AVERROR(ENETUNREACH), "network unreachable"},
        {AVERROR_INVALIDDATA, "invalid data"},
        {AVERROR_PROTOCOL_NOT_FOUND, "protocol not in this build"},
        {AVERROR_DEMUXER_NOT_FOUND, "format not in this build"},
        {AVERROR_DECODER_NOT_FOUND, "codec not in this build"},
        {AVERROR_STREAM_NOT_FOUND, "no such stream"},
        {AVERROR_HTTP_BAD_REQUEST, "HTTP 400"},
        {AVERROR_HTTP_UNAUTHORIZED, "HTTP 401"},
        {AVERROR_HTTP_FORBIDDEN, "HTTP 403"},
        {AVERROR_HTTP_NOT_FOUND, "HTTP 404"},
        {AVERROR_HTTP_OTHER_4XX, "HTTP 4xx"},
        {AVERROR_HTTP_SERVER_ERROR, "HTTP 5xx"},
        // Socket errors as FFmpeg's mingw build passes them on, unmapped.
        {-10061, "connection refused"},
        {-10060, "timed out"},
        {-10054, "connection reset"},
        {-10053, "connection aborted"},
        {-10065, "host unreachable"},
        {-10051, "network unreachable"},
    };
    for (const Known& known : kKnown) {
        if (known.code == error) return known.words;
    }
    char text[64];
    // A code not in the table is still logged by number, as in "error -5000".
    std::snprintf(text, sizeof(text), "error %d", error);
    return text;
}
