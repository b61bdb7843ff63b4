/*
 * Turns the command line into a ServiceOptions and supplies the help text. ParseServiceOptions
 * walks the arguments once, filling a local copy, and settles what depends on several options
 * after the loop, so their order does not matter. IntValue and SizeValue check the numbers against
 * their limits. The caller's options are replaced only when everything was accepted; otherwise
 * `error` says why.
 */
#include "ServiceOptions.h"

#include <cstdio>

#include "FormFields.h"

namespace {

// Both limits are inclusive, and `out` changes only on success.
bool IntValue(const std::string& text, int low, int high, int& out) {
    int32_t v = 0;
    if (!ParseInt32(text, v) || v < low || v > high) return false;
    out = v;
    return true;
}

// "640x360" splits at the x into 640 and 360. "641x360" is within the limits but refused as odd,
// and "8x8" is below the minimum of 16.
bool SizeValue(const std::string& text, StreamFormat& format) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // Even sizes: the client's placement works in even pixels.
    if (!IntValue(text.substr(0, x), 16, 3840, w) || !IntValue(text.substr(x + 1), 16, 2160, h)) return false;
    if (w % 2 || h % 2) return false;
    // Assigned after both numbers passed, so a refused size never leaves a half-changed format.
    format.width = w;
    format.height = h;
    return true;
}

}  // namespace

// A string literal, so the caller must not free it. The defaults named in the text are set
// elsewhere, in the option structs and the parser; change them together. The accepted ranges, such
// as 1 to 60 pictures per second, are not listed here.
const char* ServiceUsage() {
    return "live-service.exe [options]\n"
           "  --port N            listen on 127.0.0.1:N (0, the default: pick a free port)\n"
           "  --port-file FILE    write the port number to FILE once listening\n"
           "  --video-id ID       default video for /control requests and the schedule\n"
           "                      (otherwise the video of the latest streamer request)\n"
           "  --demo-schedule     simulated viewers: three apply 2, 4 and 6 s after the switch\n"
           "                      is first on; one still waiting leaves at 45 s, one times out at 60 s\n"
           "  --schedule FILE     simulated viewers from a JSON file (same clock)\n"
           "  --state-dump FILE   write the state as JSON at exit\n"
           "  --state-file FILE   keep the state across runs: read at start if the file\n"
           "                      exists, written at exit (tokens included)\n"
           "  --request-log FILE  append every request as a JSON line\n"
           "  --stream-size WxH   guest camera picture size (default 640x360)\n"
           "  --stream-fps N      guest camera pictures per second (default 12)\n"
           "  --exit-after SEC    stop after SEC seconds\n"
           "  --media-control URL the guests' phones (scripts/media-controller): each linked\n"
           "                      guest's camera is pushed to the media servers as H.264\n"
           "  --media-rtmp URL    the media servers' RTMP application (rtmp://127.0.0.1:P/live)\n"
           "  --media-http URL    their HTTP side, for HLS and HTTP-FLV (http://127.0.0.1:P)\n"
           "  --guest-transport T how the guest's stream is handed out: rtmp (the default with\n"
           "                      --media-control), http-flv, hls, or mjpeg (the service's own\n"
           "                      camera, the default without)\n"
           "  --version           print the version and end\n"
           "  --help\n";
}

bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& options, std::string& error) {
    // Options are collected here, so an early return leaves the caller's struct as it was.
    ServiceOptions parsed;
    // Kept apart from parsed.media until the loop ends, because the default depends on
    // --media-control, which may come later on the line.
    GuestTransport transport = GuestTransport::Mjpeg;
    bool transportGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the value and advances `i`, so the loop does not read it as
        // an option. The value is taken whatever it looks like: "--video-id --help" sets the id to
        // "--help" and does not ask for help.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad option after --help still makes the call fail.
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg == "--demo-schedule") {
            parsed.demoSchedule = true;
        } else if (arg == "--port") {
            if (!value(v)) return false;
            // The comma operator sets the error and then yields false as the return value. The
            // other checks below use the same form.
            if (!IntValue(v, 0, 65535, parsed.port)) return error = "bad port " + v, false;
        } else if (arg == "--stream-fps") {
            if (!value(v)) return false;
            if (!IntValue(v, 1, 60, parsed.stream.fps)) return error = "bad fps " + v, false;
        } else if (arg == "--stream-size") {
            if (!value(v)) return false;
            if (!SizeValue(v, parsed.stream)) return error = "bad size " + v + " (even WxH)", false;
        } else if (arg == "--exit-after") {
            if (!value(v)) return false;
            // 0 is refused here, since in the struct it stands for no limit; leave the option out
            // to get that. The maximum is one day.
            if (!IntValue(v, 1, 86400, parsed.exitAfterSeconds)) return error = "bad seconds " + v, false;
        } else if (arg == "--port-file") {
            // Text values go straight into `parsed` unchecked. When an option is repeated, the
            // last one wins.
            if (!value(parsed.portFile)) return false;
        } else if (arg == "--video-id") {
            if (!value(parsed.videoId)) return false;
        } else if (arg == "--schedule") {
            if (!value(parsed.scheduleFile)) return false;
        } else if (arg == "--state-dump") {
            if (!value(parsed.stateDump)) return false;
        } else if (arg == "--state-file") {
            if (!value(parsed.stateFile)) return false;
        } else if (arg == "--request-log") {
            if (!value(parsed.requestLog)) return false;
        } else if (arg == "--media-control") {
            if (!value(parsed.media.control)) return false;
        } else if (arg == "--media-rtmp") {
            if (!value(parsed.media.rtmp)) return false;
        } else if (arg == "--media-http") {
            if (!value(parsed.media.http)) return false;
        } else if (arg == "--guest-transport") {
            if (!value(v)) return false;
            if (!ParseGuestTransport(v, transport)) return error = "bad transport " + v, false;
            transportGiven = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    MediaServers& media = parsed.media;
    // An explicit --guest-transport wins. Otherwise the choice is Mjpeg without --media-control
    // and Rtmp with it.
    media.transport = transportGiven ? transport : media.control.empty() ? GuestTransport::Mjpeg : GuestTransport::Rtmp;
    // rfind with position 0 can match only at the very start, so this is a prefix test. It is made
    // only for transports that Pushed() reports, and then all three addresses are required; an
    // empty one fails the test too.
    if (media.Pushed() && (media.control.rfind("http://", 0) != 0 || media.rtmp.rfind("rtmp://", 0) != 0 ||
                           media.http.rfind("http://", 0) != 0))
        return error = std::string("--guest-transport ") + GuestTransportName(media.transport) +
                       " needs --media-control http://..., --media-rtmp rtmp://... and --media-http http://...",
               false;
    // Copied after the loop, so --stream-size counts even when it follows the media options.
    media.width = parsed.stream.width;
    media.height = parsed.stream.height;
    options = parsed;
    return true;
}
