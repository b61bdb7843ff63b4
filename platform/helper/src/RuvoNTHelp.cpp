#include "TavrelHelp.h"
#include "TavrelHelpControl.h"

#include <OBSApi.h>

#include "HelperSettings.h"
#include "HttpPost.h"

CRuvoNTHelp* gm_RuvoNTHelp = nullptr;

namespace {

CHelperSettings& Settings() {
    // Never destroyed: a worker thread may still ask while the process ends.
    static CHelperSettings* settings = new CHelperSettings;
    return *settings;
}

void Fill(CRuvoBuff& buffer, const std::string& text) { buffer.SetValue(text.data(), static_cast<int>(text.size())); }

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// The one object; its state is the process-wide settings, so it is never
// replaced and a caller holding the pointer can always use it.
class CHelperObject : public CRuvoNTHelp {};

CHelperObject& Object() {
    static CHelperObject* object = new CHelperObject;
    return *object;
}

}  // namespace

CRuvoNTHelp::CRuvoNTHelp() {}
CRuvoNTHelp::~CRuvoNTHelp() {}

int CRuvoNTHelp::ReservedSlot0() { return 0; }

int CRuvoNTHelp::SendRequest(CRuvoBuff& url, CRuvoBuff& body, CRuvoBuff& answer, int method, int contentType) {
    if (method != 1 || contentType != 1) return kPostBadRequest;
    try {
        const TavrelHelpTimeouts timeouts = Settings().Get().timeouts;
        std::string text;
        const int result = HttpPost(std::string(url.GetBuff(), static_cast<size_t>(url.GetLen())),
                                    std::string(body.GetBuff(), static_cast<size_t>(body.GetLen())), timeouts, text);
        if (result != 0) return result;
        if (text.size() > 0x7FFFFFFF) return kPostFailed;
        Fill(answer, text);
        if (answer.GetLen() != static_cast<int>(text.size())) return kPostFailed;
        return 0;
    } catch (...) {
        return kPostFailed;
    }
}

void CRuvoNTHelp::GetLiveIdentity(CRuvoBuff& tavrelId, CRuvoBuff& videoId) {
    try {
        const HelperValues values = Settings().Get();
        Fill(tavrelId, values.tavrelId);
        Fill(videoId, values.videoId);
    } catch (...) {
    }
}

void CRuvoNTHelp::GetApiBase(CRuvoBuff& apiBase) {
    try {
        Fill(apiBase, Settings().Get().apiBase);
    } catch (...) {
    }
}

void CRuvoNTHelp::GetPluginConfig(CRuvoBuff& key, CRuvoBuff& json) {
    try {
        const HelperValues values = Settings().Get();
        const auto found = values.pluginConfig.find(std::string(key.GetBuff(), static_cast<size_t>(key.GetLen())));
        if (found != values.pluginConfig.end()) Fill(json, found->second);
        else json.SetValue(nullptr, 0);
    } catch (...) {
    }
}

bool TavrelHelpInstall(const wchar_t* settingsPath) {
    try {
        const std::wstring path = settingsPath && *settingsPath ? std::wstring(settingsPath) : DefaultSettingsPath();
        HelperValues values;
        std::wstring problem;
        const bool loaded = LoadHelperValues(path, values, problem);
        Settings().Set(values);
        if (!loaded) {
            const std::wstring line = L"TavrelHelp: settings file " + path + L" " + problem +
                                      L"; identity, service address and configuration are empty";
            Log(L"%s", line.c_str());
        }
        gm_RuvoNTHelp = &Object();
        return loaded;
    } catch (...) {
        return false;
    }
}

void TavrelHelpUninstall() { gm_RuvoNTHelp = nullptr; }

void TavrelHelpSetIdentity(const char* tavrelId, const char* videoId) {
    const std::string tavrel = Text(tavrelId), video = Text(videoId);
    Settings().Update([&](HelperValues& values) {
        values.tavrelId = tavrel;
        values.videoId = video;
    });
}

void TavrelHelpSetApiBase(const char* apiBase) {
    const std::string base = Text(apiBase);
    Settings().Update([&](HelperValues& values) { values.apiBase = base; });
}

void TavrelHelpSetPluginConfig(const char* key, const char* json) {
    const std::string name = Text(key);
    const std::string text = Text(json);
    Settings().Update([&](HelperValues& values) {
        if (json) values.pluginConfig[name] = text;
        else values.pluginConfig.erase(name);
    });
}

void TavrelHelpSetTimeouts(const TavrelHelpTimeouts& timeouts) {
    Settings().Update([&](HelperValues& values) {
        if (timeouts.resolveMs > 0) values.timeouts.resolveMs = timeouts.resolveMs;
        if (timeouts.connectMs > 0) values.timeouts.connectMs = timeouts.connectMs;
        if (timeouts.sendMs > 0) values.timeouts.sendMs = timeouts.sendMs;
        if (timeouts.receiveMs > 0) values.timeouts.receiveMs = timeouts.receiveMs;
        if (timeouts.totalMs > 0) values.timeouts.totalMs = timeouts.totalMs;
    });
}

TavrelHelpTimeouts TavrelHelpGetTimeouts() { return Settings().Get().timeouts; }

int TavrelHelpCancelThreadRequests(unsigned long threadId) {
    try {
        return CutExchangesOfThread(threadId);
    } catch (...) {
        return 0;
    }
}
