#include "LoopbackServer.h"

#include <httplib.h>

#include <chrono>

CLoopbackServer::CLoopbackServer() : m_server(new httplib::Server) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded{req.method, req.path, req.body, req.get_header_value("Content-Type")};
        const ScriptedAnswer answer = Respond(recorded);
        res.status = answer.status;
        if (!answer.endless) {
            res.set_content(answer.body, "application/json");
            return;
        }
        const std::string piece = answer.body;
        res.set_chunked_content_provider("application/json", [this, piece](size_t, httplib::DataSink& sink) {
            if (m_stopping) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write(piece.data(), piece.size());
        });
    };
    m_server->Post(".*", handle);
    m_server->Get(".*", handle);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CLoopbackServer::~CLoopbackServer() {
    m_stopping = true;
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string CLoopbackServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

void CLoopbackServer::Answer(const std::string& path, const std::string& body, int status) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers.erase(path);
    m_answers[path] = ScriptedAnswer{status, body};
}

void CLoopbackServer::AnswerWith(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.erase(path);
    m_handlers[path] = handler;
}

void CLoopbackServer::Trickle(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers.erase(path);
    m_answers[path] = ScriptedAnswer{200, "{\"rs\":1}   ", true};
}

std::vector<RecordedRequest> CLoopbackServer::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void CLoopbackServer::ClearRequests() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}

ScriptedAnswer CLoopbackServer::Respond(const RecordedRequest& request) {
    Handler handler = nullptr;
    ScriptedAnswer answer{404, ""};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
        auto scripted = m_answers.find(request.path);
        if (scripted != m_answers.end()) answer = scripted->second;
        auto computed = m_handlers.find(request.path);
        if (computed != m_handlers.end()) handler = computed->second;
    }
    return handler ? handler(request) : answer;
}

namespace {

SOCKET BoundLoopbackSocket(int& port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

}  // namespace

CSilentServer::CSilentServer() {
    SOCKET s = BoundLoopbackSocket(m_port);
    listen(s, 64);
    m_socket = s;
}

CSilentServer::~CSilentServer() { closesocket(static_cast<SOCKET>(m_socket)); }

std::string CSilentServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

int ClosedLoopbackPort() {
    int port = 0;
    SOCKET s = BoundLoopbackSocket(port);
    closesocket(s);
    return port;
}

COneShotKeepAliveServer::COneShotKeepAliveServer() {
    SOCKET s = BoundLoopbackSocket(m_port);
    listen(s, 64);
    m_socket = s;
    m_acceptor = std::thread([this] {
        for (;;) {
            SOCKET connection = accept(static_cast<SOCKET>(m_socket), nullptr, nullptr);
            if (connection == INVALID_SOCKET || m_stopping) {
                if (connection != INVALID_SOCKET) closesocket(connection);
                return;
            }
            ++m_connections;
            std::lock_guard<std::mutex> guard(m_lock);
            m_workers.emplace_back([this, connection] { Serve(connection); });
        }
    });
}

COneShotKeepAliveServer::~COneShotKeepAliveServer() {
    m_stopping = true;
    closesocket(static_cast<SOCKET>(m_socket));
    if (m_acceptor.joinable()) m_acceptor.join();
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& worker : m_workers) worker.join();
}

std::string COneShotKeepAliveServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

void COneShotKeepAliveServer::Serve(unsigned long long handle) {
    const SOCKET connection = static_cast<SOCKET>(handle);
    DWORD wait = 5000;
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    std::string received;
    char chunk[4096];
    // Reads one request (headers and a body of Content-Length bytes).
    auto readRequest = [&]() {
        for (;;) {
            const size_t end = received.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                const size_t at = received.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(received.substr(at + 16));
                if (received.size() >= end + 4 + length) {
                    received.erase(0, end + 4 + length);
                    return true;
                }
            }
            const int got = recv(connection, chunk, sizeof(chunk), 0);
            if (got <= 0) return false;
            received.append(chunk, static_cast<size_t>(got));
        }
    };
    if (readRequest()) {
        static const char kAnswer[] =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"rs\":1}";
        // Counted before it goes: the client may have it, and the test look at
        // the count, before this thread runs again.
        ++m_answered;
        send(connection, kAnswer, sizeof(kAnswer) - 1, 0);
        readRequest();  // the connection is dropped on whatever comes next
    }
    closesocket(connection);
}
