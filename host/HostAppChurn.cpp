// Sources and consoles going away and coming back while the host runs (the
// control channel's "source" and "console" commands), in the order the host
// keeps at shut-down: a console plays into its source, so it goes first and
// comes back last.
#include "HostApp.h"

namespace {

void HostLog(const std::wstring& line) { Log(L"%s", line.c_str()); }

}  // namespace

void CHostApp::CloseConsoles() {
    for (SceneItem& item : m_items) {
        if (!item.console) continue;
        if (IsWindow(item.console)) DestroyWindow(item.console);
        item.console = nullptr;
        HostLog(L"host: console window closed");
    }
    m_panel.SetConsole(nullptr);
}

void CHostApp::DestroySources() {
    CloseConsoles();
    for (SceneItem& item : m_items) {
        if (!item.source) continue;
        SdkDestroy(item.source);  // through its destructor slot, as at shut-down
        item.source = nullptr;
        HostLog(L"host: source destroyed");
    }
}

void CHostApp::RemakeSources() {
    if (!m_registered) {
        HostLog(L"host: error the plug-in registered no source class");
        return;
    }
    for (SceneItem& item : m_items) {
        if (item.source) continue;
        CreateSourceFor(item);
        if (item.source) HostLog(L"host: source created");
    }
    RemakeConsole();
}

void CHostApp::RemakeConsole() {
    if (m_panel.Console() || m_items.empty() || !m_items.front().source) return;
    CreateConsoleFor(m_items.front());
}
