// A loopback HTTP server in the test process that streams scripted MJPEG
// bodies (multipart/x-mixed-replace, chunked) the way network cameras do.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace player_testing {

// What a script writes into one response body.
class CPartWriter {
public:
    CPartWriter(httplib::DataSink& sink, const std::atomic<bool>& stopping, const std::string& boundary)
        : m_sink(sink), m_stopping(stopping), m_boundary(boundary) {}

    bool Raw(const std::string& bytes) { return !m_stopping && m_sink.write(bytes.data(), bytes.size()); }

    // One part: boundary line, headers, picture, line break.
    bool Part(const std::string& picture, bool withLength = true, const std::string& type = "image/jpeg") {
        std::string part = "--" + m_boundary + "\r\nContent-Type: " + type + "\r\n";
        if (withLength) part += "Content-Length: " + std::to_string(picture.size()) + "\r\n";
        return Raw(part + "\r\n" + picture + "\r\n");
    }

    bool Final() { return Raw("--" + m_boundary + "--\r\n"); }

    // False once the server is stopping.
    bool Pause(int ms) {
        for (int waited = 0; waited < ms && !m_stopping; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !m_stopping;
    }

    // Keeps the connection open and silent until the server stops.
    void Hold() {
        while (Pause(50)) {
        }
    }

    bool Stopping() const { return m_stopping; }

private:
    httplib::DataSink& m_sink;
    const std::atomic<bool>& m_stopping;
    std::string m_boundary;
};

class CMjpegServer {
public:
    // Writes one body; true ends it cleanly, false drops the connection.
    using Script = std::function<bool(CPartWriter&)>;

    CMjpegServer() {
        // One request per connection, so that stopping never waits for a keep-alive.
        m_server.set_keep_alive_max_count(1);
        m_server.set_write_timeout(2, 0);
    }
    ~CMjpegServer() { Stop(); }
    CMjpegServer(const CMjpegServer&) = delete;
    CMjpegServer& operator=(const CMjpegServer&) = delete;

    // Routes are added before Start.
    void Stream(const std::string& path, Script script,
                const std::string& contentType = "multipart/x-mixed-replace; boundary=frame",
                const std::string& boundary = "frame") {
        m_server.Get(path, [this, script, contentType, boundary](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(contentType, [this, script, boundary](size_t, httplib::DataSink& sink) {
                CPartWriter writer(sink, m_stopping, boundary);
                if (!script(writer)) return false;
                sink.done();
                return true;
            });
        });
    }

    void Plain(const std::string& path, int status, const std::string& contentType, const std::string& body) {
        m_server.Get(path, [status, contentType, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, contentType.c_str());
        });
    }

    // An answer made anew at each request: `make` fills the body, or answers
    // false for a 404.
    void Computed(const std::string& path, const std::string& contentType, std::function<bool(std::string&)> make) {
        m_server.Get(path, [contentType, make](const httplib::Request&, httplib::Response& res) {
            std::string body;
            if (make(body)) {
                res.set_content(body, contentType.c_str());
            } else {
                res.status = 404;
            }
        });
    }

    bool Start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int waited = 0; !m_server.is_running() && waited < 5000; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_server.is_running();
    }

    void Stop() {
        m_stopping = true;
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};

}  // namespace player_testing
