#include "HostWndCallback.h"

#include <algorithm>

namespace {
std::wstring TextOf(CTSTR text) { return text ? std::wstring(text) : std::wstring(); }
}  // namespace

void CHostWndCallback::AddPanel(CHostPanel* panel) {
    if (panel && std::find(m_panels.begin(), m_panels.end(), panel) == m_panels.end()) m_panels.push_back(panel);
}

void CHostWndCallback::RemovePanel(CHostPanel* panel) {
    m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), panel), m_panels.end());
    if (m_expecting == panel) m_expecting = nullptr;
}

CHostPanel* CHostWndCallback::PanelFor(HWND console) const {
    if (!console) return nullptr;
    for (CHostPanel* panel : m_panels)
        if (panel->Console() == console) return panel;
    return nullptr;
}

CHostPanel* CHostWndCallback::Resolve(HWND console) {
    if (CHostPanel* panel = PanelFor(console)) return panel;
    if (m_expecting) return m_expecting;
    Log(L"%s", L"host: a window call for a console the host does not know was ignored");
    return nullptr;
}

void CHostWndCallback::SetCaption(HWND console, CTSTR text) {
    CHostPanel* panel = Resolve(console);
    if (!panel) return;
    panel->SetCaption(TextOf(text));
    Log(L"host: caption \"%s\"", TextOf(text).c_str());
}

void CHostWndCallback::RemoveCaptionButton(HWND console, CTSTR name) {
    if (CHostPanel* panel = Resolve(console)) panel->RemoveButton(TextOf(name));
}

void CHostWndCallback::AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                                        void* context) {
    CHostPanel* panel = Resolve(console);
    if (!panel) return;
    if (panel->AddButton(TextOf(name), TextOf(text), rect, click, context))
        Log(L"host: caption button %s \"%s\"", TextOf(name).c_str(), TextOf(text).c_str());
    else Log(L"host: error caption button %s could not be added", TextOf(name).c_str());
}

void CHostWndCallback::ShowConsole(HWND console, bool show) {
    if (CHostPanel* panel = PanelFor(console)) panel->ShowConsole(show);
}

void CHostWndCallback::OnSourceSizeChanged(HWND console) {
    PostMessageW(m_notifyWindow, m_sizeMessage, 0, reinterpret_cast<LPARAM>(console));
}
