// The host interface the library offers the host application and tests: it
// keeps every source class a plug-in registers so the host can create sources.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include "Lock.h"

#include <atomic>

namespace {

class CDefaultAPI : public APIInterface {
public:
    SDK_DELETING_DESTRUCTOR(CDefaultAPI)
    CDefaultAPI() {
        wchar_t path[MAX_PATH] = {0};
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        m_appPath.assign(path, length < MAX_PATH ? length : 0);
        size_t slash = m_appPath.find_last_of(L"\\/");
        m_appPath.resize(slash == std::wstring::npos ? 0 : slash);
    }

    HWND GetMainWindow() const override { return m_mainWindow.load(); }
    CTSTR GetAppPath() const override { return m_appPath.c_str(); }
    void EnterSceneMutex() override { m_scene.Enter(); }
    void LeaveSceneMutex() override { m_scene.Leave(); }

    void AddSourceClass(CTSTR className, CTSTR displayName, OBSCREATEPROC create, OBSCONFIGPROC configure) override {
        CLockGuard guard(m_lock);
        m_classes.push_back({className ? className : L"", displayName ? displayName : L"", create, configure});
    }

    std::vector<OBSControl::SourceClassRecord> Classes() {
        CLockGuard guard(m_lock);
        return m_classes;
    }

    void Forget() {
        CLockGuard guard(m_lock);
        m_classes.clear();
    }

    void SetMainWindow(HWND window) { m_mainWindow.store(window); }

private:
    std::atomic<HWND> m_mainWindow{nullptr};
    std::wstring m_appPath;
    CCriticalSection m_scene;
    CCriticalSection m_lock;
    std::vector<OBSControl::SourceClassRecord> m_classes;
};

// Never destroyed: a plug-in may still hold API while the process ends.
CDefaultAPI& Instance() {
    static CDefaultAPI* api = new CDefaultAPI;
    return *api;
}

}  // namespace

namespace OBSControl {

void InstallDefaultAPI() {
    Instance().Forget();
    API = &Instance();
}

void UninstallDefaultAPI() {
    if (API == &Instance()) API = nullptr;
}

std::vector<SourceClassRecord> GetSourceClasses() { return Instance().Classes(); }

void SetMainWindow(HWND window) { Instance().SetMainWindow(window); }

}  // namespace OBSControl
