// The system's window base over the toolkit's: the close and system-command
// behaviour that every window of the plug-in shares while a modal dialog box
// of it may be running.
#pragma once

#include <UIlib.h>

class WindowImplBaseEx : public DuiLib::WindowImplBase {
public:
    // The modal dialog box last seen idling (WM_ENTERIDLE with MSGF_DIALOGBOX)
    // in any window of this kind, or null. Process-wide: one box runs at a time.
    static HWND RunningDialogBox();

protected:
    // Remembers the running dialog box; every message goes on to the toolkit.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // While the window is disabled (its modal box runs) closing it would pull
    // the box's owner away from under it: WM_CLOSE is swallowed, and SC_CLOSE
    // brings the box to the front instead.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
};
