// A web server on 127.0.0.1 inside the test process: answers are scripted per
// path, every request is recorded. Port chosen by the system at start.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    bool endless = false;  // the body repeats without end, a little every 100 ms
};

class CLoopbackServer {
public:
    CLoopbackServer();   // listening when constructed (port() > 0)
    ~CLoopbackServer();  // stops and joins

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string base() const;

    // The answer for every POST to `path` from now on (unscripted paths get 404).
    void Answer(const std::string& path, const std::string& body, int status = 200);
    // Computes the answer from the request, for answers that depend on the body.
    using Handler = ScriptedAnswer (*)(const RecordedRequest& request);
    void AnswerWith(const std::string& path, Handler handler);

    // Answers POSTs to `path` with a 200 whose body never ends: a few bytes every
    // 100 ms until the client goes away.
    void Trickle(const std::string& path);

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();

    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

private:
    ScriptedAnswer Respond(const RecordedRequest& request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::map<std::string, ScriptedAnswer> m_answers;
    std::map<std::string, Handler> m_handlers;
    std::atomic<bool> m_stopping{false};
    std::vector<RecordedRequest> m_requests;
};

// A port on which a socket listens but never accepts: connections are made by
// the system and then nothing is ever read or answered.
class CSilentServer {
public:
    CSilentServer();
    ~CSilentServer();
    int port() const { return m_port; }
    std::string base() const;

private:
    unsigned long long m_socket;
    int m_port = 0;
};

// A loopback port that nothing listens on (bound once, then closed).
int ClosedLoopbackPort();

// A server that keeps each connection open after its first answer, as HTTP/1.1
// allows, and closes it without a word when a second request comes on it: what
// a server does whose idle time-out runs out just as the client reuses the
// connection. New connections are always answered.
class COneShotKeepAliveServer {
public:
    COneShotKeepAliveServer();
    ~COneShotKeepAliveServer();
    std::string base() const;
    int Connections() const { return m_connections.load(); }
    int Answered() const { return m_answered.load(); }

private:
    void Serve(unsigned long long connection);

    unsigned long long m_socket;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_answered{0};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
};
