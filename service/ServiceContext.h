// The parts of a running service that its routes reach. Owned by CLiveService.
#pragma once

#include <atomic>
#include <functional>

#include "AnswerDelay.h"
#include "RequestLog.h"
#include "ServiceState.h"
#include "StreamHub.h"

namespace httplib {
class Server;
}

struct ServiceContext {
    CServiceState& state;
    CStreamHub& hub;
    CRequestLog& log;
    std::atomic<int> port{0};               // the bound port, for the addresses handed out
    std::function<void()> requestShutdown;  // asks the owner to stop; returns at once
    CAnswerDelay delay;                     // late answers to the streamer's requests, on purpose
};

// Route families, registered in this order by CLiveService.
void AddApiRoutes(httplib::Server& server, ServiceContext& ctx);
void AddStreamRoutes(httplib::Server& server, ServiceContext& ctx);
void AddControlRoutes(httplib::Server& server, ServiceContext& ctx);
// Last: unknown paths, wrong methods and errors that httplib answers itself.
void AddFallbackRoutes(httplib::Server& server, ServiceContext& ctx);
