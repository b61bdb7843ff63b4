#include "ScriptedService.h"

#include <httplib.h>

#include <chrono>

#include "LinkClock.h"
#include "LinkCodes.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> DecodeForm(const std::string& body) {
    std::map<std::string, std::string> form;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty()) {
            if (eq == std::string::npos) form[Decode(pair)] = "";
            else form[Decode(pair.substr(0, eq))] = Decode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return form;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string ServiceRequest::Field(const std::string& key) const {
    auto it = form.find(key);
    return it == form.end() ? std::string("<missing>") : it->second;
}

CScriptedService::CScriptedService() : m_server(new httplib::Server) {
    m_server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        const ServiceAnswer answer = Respond(req.path, req.body);
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CScriptedService::~CScriptedService() {
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string CScriptedService::Base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

void CScriptedService::Answer(const std::string& endpoint, const std::string& body, int status) {
    const ServiceAnswer fixed{status, body};
    AnswerWith(endpoint, [fixed](const ServiceRequest&) { return fixed; });
}

void CScriptedService::AnswerWith(const std::string& endpoint,
                                  std::function<ServiceAnswer(const ServiceRequest&)> handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers[endpoint] = std::move(handler);
}

void CScriptedService::ClearAnswers() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers.clear();
}

void CScriptedService::ResetToIdle() {
    ClearAnswers();
    ClearRequests();
    Answer("childvideocontrol.php", answers::Switch(1, kSwitchOn));
    Answer("refreshapplylist.php", answers::ApplyList({}));
    Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoNone, "", ""));
    Answer("childvideowindowinfo.php", answers::WindowInfo(1));
}

void CScriptedService::SetClock(ILinkClock* clock) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_clock = clock;
}

std::vector<ServiceRequest> CScriptedService::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

std::vector<ServiceRequest> CScriptedService::Requests(const std::string& endpoint) const {
    std::vector<ServiceRequest> matching;
    for (const ServiceRequest& request : Requests())
        if (request.endpoint == endpoint) matching.push_back(request);
    return matching;
}

size_t CScriptedService::Count(const std::string& endpoint) const { return Requests(endpoint).size(); }

void CScriptedService::ClearRequests() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}

ServiceAnswer CScriptedService::Respond(const std::string& path, const std::string& body) {
    const std::string prefix = "/pcapi/";
    ServiceRequest request;
    request.endpoint = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    request.form = DecodeForm(body);

    std::function<ServiceAnswer(const ServiceRequest&)> handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        request.tick = m_clock ? m_clock->Tick() : 0;
        m_requests.push_back(request);
        auto it = m_handlers.find(request.endpoint);
        if (it != m_handlers.end()) handler = it->second;
    }
    return handler ? handler(request) : ServiceAnswer{404, ""};
}

namespace answers {

std::string Failure() { return "{\"rs\":0,\"data\":{}}"; }

std::string Switch(int result, int switchState) {
    return "{\"rs\":1,\"data\":{\"result\":\"" + std::to_string(result) + "\",\"switch\":\"" +
           std::to_string(switchState) + "\"}}";
}

std::string ApplyList(const std::vector<Entry>& entries) {
    std::string list;
    for (const Entry& e : entries) {
        if (!list.empty()) list += ",";
        list += "{\"tavrel_id\":" + Quote(e.id) + ",\"user_nickname\":" + Quote(e.nickname) +
                ",\"heartbeat_time\":\"1700000000\",\"status\":" + std::to_string(e.status) +
                ",\"update_time\":" + std::to_string(e.updateTime) + ",\"push_url\":\"rtmp://push/" + e.id +
                "\",\"speed\":16}";
    }
    return "{\"rs\":1,\"data\":{\"count\":\"" + std::to_string(entries.size()) + "\",\"list\":[" + list + "]}}";
}

std::string Modify(int result, const std::string& token) {
    return "{\"rs\":1,\"data\":{\"result\":\"" + std::to_string(result) + "\",\"token\":" + Quote(token) + "}}";
}

std::string VideoInfo(int childVideo, const std::string& url, const std::string& owner) {
    return "{\"rs\":1,\"data\":{\"child_video\":\"" + std::to_string(childVideo) +
           "\",\"child_video_url\":" + Quote(url) + ",\"child_owner\":" + Quote(owner) + "}}";
}

std::string WindowInfo(int result) { return "{\"rs\":1,\"data\":{\"result\":\"" + std::to_string(result) + "\"}}"; }

}  // namespace answers
