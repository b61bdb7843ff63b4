/*
 * Turns guest events into HTTP requests to the media controller. Start and Stop put jobs in a
 * queue that one worker thread empties in order, while Lose, Playable and the final stops in
 * StopAll make their requests on the caller's thread. The stream name, built from the ids and the
 * tag, identifies a guest in every request and in the play address. m_mutex guards the queue, the
 * tag, the started names and the stopping flag, and is not held during a request.
 */
#include "GuestPushers.h"

#include "FormBody.h"

#include <httplib.h>

#include <cstdio>

namespace {

const int kAnswerLimitMs = 3000;
// A phone's stop waits for its pusher to end (the controller gives it 2 s).
const int kStopLimitMs = 8000;

// Letters and digits stay; anything else becomes its hex value after an 'x',
// so that different ids give different names.
std::string NamePart(const std::string& id) {
    // The loop takes unsigned chars so that bytes from 0x80 up can't give a negative index into
    // this table. "a-1" becomes "ax2d1". An underscore is escaped too, so those in a stream name
    // come only from joining its parts.
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : id) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += 'x';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string WithoutSlash(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool ParseGuestTransport(const std::string& name, GuestTransport& transport) {
    // The spellings live in GuestTransportName alone. A new transport needs an entry in this list
    // and a case there, or it reads as "mjpeg".
    for (GuestTransport t : {GuestTransport::Mjpeg, GuestTransport::Rtmp, GuestTransport::HttpFlv, GuestTransport::Hls})
        if (name == GuestTransportName(t)) {
            transport = t;
            return true;
        }
    return false;
}

const char* GuestTransportName(GuestTransport transport) {
    switch (transport) {
    case GuestTransport::Rtmp: return "rtmp";
    case GuestTransport::HttpFlv: return "http-flv";
    case GuestTransport::Hls: return "hls";
    default: return "mjpeg";
    }
}

CGuestPushers::CGuestPushers(const MediaServers& servers) : m_servers(servers) {
    // "http://host:port/" -> host and port.
    std::string rest = m_servers.control;
    const std::string scheme = "http://";
    if (rest.compare(0, scheme.size(), scheme) == 0) rest = rest.substr(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        m_controlHost = rest.substr(0, colon);
        m_controlPort = std::atoi(rest.c_str() + colon + 1);
    }
    // Started last, when the host and port its jobs read are set. MJPEG needs no controller, so it
    // gets no worker.
    if (m_servers.Pushed()) m_worker = std::thread([this] { Run(); });
}

CGuestPushers::~CGuestPushers() { StopAll(); }

// Set the tag before the first Start: Stop builds the name anew, so a tag changed in between would
// no longer match the stream that was started.
void CGuestPushers::SetTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tag = NamePart(tag);
}

// Ids "v1" and "g2" with tag "8080" give "v1_g2_8080". This takes m_mutex, which is not recursive,
// so callers must not hold it.
std::string CGuestPushers::StreamName(const std::string& videoId, const std::string& tavrelId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return NamePart(videoId) + "_" + NamePart(tavrelId) + (m_tag.empty() ? "" : "_" + m_tag);
}

std::string CGuestPushers::PlayUrl(const std::string& videoId, const std::string& tavrelId) const {
    const std::string name = StreamName(videoId, tavrelId);
    switch (m_servers.transport) {
    case GuestTransport::Rtmp: return WithoutSlash(m_servers.rtmp) + "/" + name;
    case GuestTransport::HttpFlv: return WithoutSlash(m_servers.http) + "/flv/" + name + ".flv";
    case GuestTransport::Hls: return WithoutSlash(m_servers.http) + "/hls/" + name + ".m3u8";
    default: return std::string();
    }
}

void CGuestPushers::Start(const std::string& videoId, const std::string& tavrelId, const std::string& nickname) {
    if (!m_servers.Pushed()) return;
    const std::string name = StreamName(videoId, tavrelId);
    // The nickname is free text and could contain '&' or '=', so it's encoded. The name has only
    // letters, digits and underscores and can go as it is.
    const std::string body = "name=" + name + "&caption=" + PercentEncode(nickname) +
                             "&size=" + std::to_string(m_servers.width) + "x" + std::to_string(m_servers.height) +
                             "&fps=" + std::to_string(m_servers.fps);
    // The job runs after Start has returned, so it holds its own copies of the name and body.
    Queue([this, name, body] {
        std::string answer;
        if (!Post("/pusher/start", body, &answer, kAnswerLimitMs))
            std::fprintf(stderr, "live-service: the phone of %s did not start: %s\n", name.c_str(), answer.c_str());
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded without waiting for the answer, so StopAll also sends a stop for a phone whose
    // start failed or was still queued.
    m_started.push_back(name);
}

void CGuestPushers::Stop(const std::string& videoId, const std::string& tavrelId) {
    if (!m_servers.Pushed()) return;
    const std::string name = StreamName(videoId, tavrelId);
    // Forgotten once sent: a stop still queued at StopAll is sent there.
    Queue([this, name] {
        Post("/pusher/stop", "name=" + name, nullptr, kStopLimitMs);
        // Locked only after the answer, since the request can take seconds. One entry goes per
        // stop, as a guest started twice is listed twice.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_started.begin(); it != m_started.end(); ++it)
            if (*it == name) {
                m_started.erase(it);
                break;
            }
    });
}

// Goes out at once on the caller's thread, so it can overtake a Start still in the queue. A
// negative backMs leaves the field out of the request.
bool CGuestPushers::Lose(const std::string& videoId, const std::string& tavrelId, const std::string& mode, int backMs,
                         std::string& error) {
    std::string body = "name=" + StreamName(videoId, tavrelId) + "&mode=" + PercentEncode(mode);
    if (backMs >= 0) body += "&back_ms=" + std::to_string(backMs);
    std::string answer;
    if (Post("/pusher/lose", body, &answer, kAnswerLimitMs)) return true;
    error = "the guest's phone is not pushing (" + answer + ")";
    return false;
}

bool CGuestPushers::Playable(const std::string& videoId, const std::string& tavrelId) {
    if (!m_servers.Pushed() || m_controlPort <= 0) return false;
    httplib::Client client(m_controlHost, m_controlPort);
    client.set_connection_timeout(0, kAnswerLimitMs * 1000);
    client.set_read_timeout(0, kAnswerLimitMs * 1000);
    auto result = client.Get(
        ("/pusher/live?name=" + StreamName(videoId, tavrelId) + "&transport=" + GuestTransportName(m_servers.transport))
            .c_str());
    // The match is on exact text, with one space after the colon. No answer, another status or
    // other spacing all count as not playable.
    return result && result->status == 200 && result->body.find("\"live\": true") != std::string::npos;
}

void CGuestPushers::StopAll() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second call, such as the destructor's after an explicit StopAll, ends here.
        if (m_stopping) return;
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // Joined without the lock, because Run and the stop jobs need it to finish. The names are
    // taken only afterwards, since a stop job still running may be removing its own.
    if (m_worker.joinable()) m_worker.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        names.swap(m_started);
    }
    for (const std::string& name : names) Post("/pusher/stop", "name=" + name, nullptr, kStopLimitMs);
}

void CGuestPushers::Queue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // From here on jobs are dropped silently, as no worker would run them.
        if (m_stopping) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void CGuestPushers::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Tested before the queue, so a stop request ends the worker even with jobs waiting.
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run without the lock: a stop job takes m_mutex itself, and Start would otherwise block
        // for as long as the request lasts.
        job();
    }
}

// Success takes both status 200 and "ok": true in the body. Each call has its own client, so the
// worker and other callers share no connection. `answer` may be null; otherwise it gets the reply
// or the reason there was none.
bool CGuestPushers::Post(const std::string& path, const std::string& body, std::string* answer, int timeoutMs) {
    if (m_controlPort <= 0) {
        if (answer) *answer = "no media controller";
        return false;
    }
    httplib::Client client(m_controlHost, m_controlPort);
    client.set_connection_timeout(0, kAnswerLimitMs * 1000);
    // The limit is split into seconds and microseconds: 8000 ms gives 8 and 0.
    client.set_read_timeout(timeoutMs / 1000, (timeoutMs % 1000) * 1000);
    auto result = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (answer) *answer = result ? result->body : "the media controller did not answer";
    return result && result->status == 200 && result->body.find("\"ok\": true") != std::string::npos;
}
