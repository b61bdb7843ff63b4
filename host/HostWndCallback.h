// The host's window services for plug-in consoles (the PluginWndCallback the
// plug-in is given). A console is known by its window handle; the plug-in may
// set a caption while its console is still being created, before the host
// has the handle, so the panel that is waiting for a console takes those calls.
//
// Every operation runs on the user-interface thread, except
// OnSourceSizeChanged, which only posts `sizeMessage` (lParam: the console) to
// the notify window.
#pragma once

#include "HostPanel.h"

#include <vector>

class CHostWndCallback : public PluginWndCallback {
public:
    CHostWndCallback(HWND notifyWindow, UINT sizeMessage) : m_notifyWindow(notifyWindow), m_sizeMessage(sizeMessage) {}

    // Panels are not owned and must be removed before they go.
    void AddPanel(CHostPanel* panel);
    void RemovePanel(CHostPanel* panel);
    // Calls for a console not yet known go to this panel (null: none).
    void ExpectConsole(CHostPanel* panel) { m_expecting = panel; }
    CHostPanel* PanelFor(HWND console) const;

    void SetCaption(HWND console, CTSTR text) override;
    void RemoveCaptionButton(HWND console, CTSTR name) override;
    void AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                          void* context) override;
    void ShowConsole(HWND console, bool show) override;
    void OnSourceSizeChanged(HWND console) override;

private:
    CHostPanel* Resolve(HWND console);

    HWND m_notifyWindow;
    UINT m_sizeMessage;
    std::vector<CHostPanel*> m_panels;
    CHostPanel* m_expecting = nullptr;
};
