#include "LiveService.h"

#include <chrono>

#include <httplib.h>

namespace {

// Stream connections hold a worker each for as long as they play.
const size_t kWorkerThreads = 32;

}  // namespace

CLiveService::CLiveService(const StreamFormat& format, const MediaServers& media)
    : m_hub(format, media), m_state(&m_hub), m_schedule(m_state, m_hub), m_context{m_state, m_hub, m_log} {
    m_context.requestShutdown = [this] { RequestShutdown(); };
}

CLiveService::~CLiveService() { Stop(); }

bool CLiveService::Start(int port, std::string& error) {
    if (m_started) {
        error = "a service object serves only once";
        return false;
    }
    m_started = true;
    if (port < 0 || port > 65535) {
        error = "port out of range";
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server->set_payload_max_length(kMaxBodyBytes);
    // Short, so that a stop does not wait long for idle client connections.
    server->set_keep_alive_timeout(1);
    AddApiRoutes(*server, m_context);
    AddStreamRoutes(*server, m_context);
    AddControlRoutes(*server, m_context);
    AddFallbackRoutes(*server, m_context);

    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port("127.0.0.1");
    } else if (server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    m_context.port = bound;
    m_hub.Pushers().SetTag("p" + std::to_string(bound));
    m_server = std::move(server);
    httplib::Server* raw = m_server.get();
    m_listener = std::thread([raw] { raw->listen_after_bind(); });
    // A stop before the loop runs would be lost, and the join would hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!raw->is_running()) {
        error = "the server did not start";
        Stop();
        return false;
    }
    return true;
}

void CLiveService::Stop() {
    m_schedule.Stop();
    if (!m_server) return;
    m_hub.Shutdown();           // the stream connections end first, or the workers would not
    m_context.delay.Release();  // and so do the late answers
    m_server->stop();
    if (m_listener.joinable()) m_listener.join();
    m_server.reset();
}

std::string CLiveService::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }

bool CLiveService::WaitForShutdownRequest(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto asked = [this] { return m_shutdownRequested; };
    if (timeoutMs < 0) {
        m_shutdownAsked.wait(lock, asked);
        return true;
    }
    return m_shutdownAsked.wait_for(lock, std::chrono::milliseconds(timeoutMs), asked);
}

void CLiveService::RequestShutdown() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shutdownRequested = true;
    m_shutdownAsked.notify_all();
}
