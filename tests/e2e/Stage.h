// The whole system as a streamer runs it: live-service.exe and velaro-host.exe
// (with the real plug-in) as separate processes on loopback, the host driven
// through its control file and the service through its control endpoints.
// Every wait is bounded.
#pragma once

#include <windows.h>

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Pictures.h"

namespace httplib {
class Client;
}

namespace e2e {

using HostState = std::map<std::wstring, std::wstring>;

// Numbers of a state value ("left top right bottom", "x y cx cy", ...).
std::vector<double> Numbers(const std::wstring& text);
// The numbers of the state value `key`; none when the host did not say it.
std::vector<double> NumbersOf(const HostState& state, const wchar_t* key);
// The scene item's box, native size and crop as the host's state gives them.
ItemView ItemOf(const HostState& state);

// Polls `ready` every `stepMs` until it answers true or `limitMs` passed.
bool WaitFor(const std::function<bool()>& ready, DWORD limitMs, DWORD stepMs = 250);

struct ServiceReply {
    int status = 0;  // HTTP status, 0 when there was no answer
    Json::Value root;
    int Rs() const;
    const Json::Value& Data() const { return root["data"]; }
};

class CStage {
public:
    static constexpr const char* kStreamer = "10001";
    static constexpr const char* kVideo = "80001";

    CStage();
    ~CStage();
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;

    // Starts both programs in a fresh folder build\e2e\<name>\ (kept afterwards,
    // so that a failed run leaves its pictures and logs). The host pushes and
    // has the plug-in's switch asked for.
    // `transport` is how the service hands out the guest's stream: "mjpeg"
    // (its own camera) or, through the media servers that run-e2e starts
    // (their addresses in VELARO_MEDIA_*), "rtmp", "http-flv" or "hls".
    bool Start(const std::wstring& name, std::string& error, const std::string& transport = "mjpeg");
    // Asks both programs to end and waits for them; ends them if they do not.
    void Stop();
    const std::wstring& Folder() const { return m_folder; }

    // ---- host
    void Command(const std::wstring& line);
    bool State(HostState& state);
    bool Screenshot(Picture& picture, HostState& state);  // the window, and the state right after
    bool Frame(Picture& picture, HostState& state);       // the output picture, and the state right after
    std::wstring HostLogTail(size_t lines) const;

    // ---- service
    ServiceReply Post(const std::string& path, const std::string& body);
    ServiceReply Get(const std::string& path);
    // The requests the service recorded after sequence number `since`, for one path or all.
    Json::Value Requests(long long since, const std::string& path = std::string());
    long long LastSeq();
    Json::Value Video();  // this video's entry of GET /control/state

    // ---- the media servers' phones (scripts/media-controller)
    // This service's phones as the controller's GET /pushers gives them
    // (name, url, state, running, starts); null without media servers.
    Json::Value Phones();
    // The media server's address of the environment variable `name`; empty when unset.
    static std::string MediaAddress(const char* name);

private:
    bool StartService(const std::string& transport, std::string& error);
    bool StartHost(std::string& error);
    std::wstring NextPath(const wchar_t* stem, const wchar_t* extension);
    bool WaitForFile(const std::wstring& path, DWORD limitMs) const;

    std::wstring m_folder;
    std::wstring m_control;
    int m_port = 0;
    unsigned m_fileNumber = 0;
    PROCESS_INFORMATION m_service = {};
    PROCESS_INFORMATION m_host = {};
    std::unique_ptr<httplib::Client> m_client;
};

}  // namespace e2e
