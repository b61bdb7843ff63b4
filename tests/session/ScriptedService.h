// The platform's web service as the session tests script it: a real HTTP server
// on 127.0.0.1 inside the test process (port chosen by the system), reached
// through the real helper library. Each endpoint answers what the test set last;
// every request is recorded with its decoded form fields and the test clock's
// tick at its arrival.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

class ILinkClock;

struct ServiceRequest {
    std::string endpoint;                     // e.g. "childvideocontrol.php"
    std::map<std::string, std::string> form;  // decoded body fields
    DWORD tick = 0;                           // the test clock at arrival

    std::string Field(const std::string& key) const;
};

struct ServiceAnswer {
    int status = 200;
    std::string body;
};

class CScriptedService {
public:
    CScriptedService();   // listening once constructed
    ~CScriptedService();  // stops and joins

    std::string Base() const;  // "http://127.0.0.1:<port>/"

    // The answer to every following request of `endpoint` (the file name under
    // "pcapi/"). An endpoint without an answer gets HTTP 404.
    void Answer(const std::string& endpoint, const std::string& body, int status = 200);
    // An answer computed on the server's thread for each request.
    void AnswerWith(const std::string& endpoint, std::function<ServiceAnswer(const ServiceRequest&)> handler);
    void ClearAnswers();
    // Forgets all answers and requests, then answers as a service where the
    // switch goes on, nobody applies, no guest is on air and every placement
    // report is taken. Connects stay unanswered until a test scripts them.
    void ResetToIdle();

    void SetClock(ILinkClock* clock);

    std::vector<ServiceRequest> Requests() const;
    std::vector<ServiceRequest> Requests(const std::string& endpoint) const;
    size_t Count(const std::string& endpoint) const;
    void ClearRequests();

    CScriptedService(const CScriptedService&) = delete;
    CScriptedService& operator=(const CScriptedService&) = delete;

private:
    ServiceAnswer Respond(const std::string& path, const std::string& body);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    ILinkClock* m_clock = nullptr;
    std::map<std::string, std::function<ServiceAnswer(const ServiceRequest&)>> m_handlers;
    std::vector<ServiceRequest> m_requests;
};

// Answers in the service's envelope.
namespace answers {

struct Entry {
    std::string id;
    int status = 0;
    int updateTime = 0;
    std::string nickname;
};

std::string Failure();  // "rs" 0
std::string Switch(int result, int switchState);
std::string ApplyList(const std::vector<Entry>& entries);
std::string Modify(int result, const std::string& token);
std::string VideoInfo(int childVideo, const std::string& url, const std::string& owner);
std::string WindowInfo(int result);

}  // namespace answers
