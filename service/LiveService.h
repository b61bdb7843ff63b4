// The local web service as one object: HTTP server on 127.0.0.1, the state
// model, the guests' cameras, the request log and the viewer schedule. Used
// by live-service.exe and, in-process, by the service tests.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GuestCamera.h"
#include "RequestLog.h"
#include "ServiceContext.h"
#include "ServiceState.h"
#include "StreamHub.h"
#include "ViewerSchedule.h"

namespace httplib {
class Server;
}

class CLiveService {
public:
    static const size_t kMaxBodyBytes = 64 * 1024;

    explicit CLiveService(const StreamFormat& format = StreamFormat(), const MediaServers& media = MediaServers());
    ~CLiveService();  // Stop()
    CLiveService(const CLiveService&) = delete;
    CLiveService& operator=(const CLiveService&) = delete;

    // Binds 127.0.0.1:`port` (0 picks a free port) and serves on a thread of
    // its own; false with a reason when the port cannot be had. Once per object.
    bool Start(int port, std::string& error);
    // Ends every stream, the schedule and the server; idempotent.
    void Stop();

    int Port() const { return m_context.port.load(); }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>/"

    CServiceState& State() { return m_state; }
    CRequestLog& Requests() { return m_log; }
    CStreamHub& Hub() { return m_hub; }
    CViewerSchedule& Schedule() { return m_schedule; }

    // Blocks until POST /control/shutdown (or RequestShutdown) or `timeoutMs`
    // (negative: no limit); true when asked to shut down.
    bool WaitForShutdownRequest(int timeoutMs);
    void RequestShutdown();

private:
    CStreamHub m_hub;
    CServiceState m_state;
    CRequestLog m_log;
    CViewerSchedule m_schedule;
    ServiceContext m_context;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_listener;
    std::mutex m_mutex;
    std::condition_variable m_shutdownAsked;
    bool m_shutdownRequested = false;
    bool m_started = false;
};
