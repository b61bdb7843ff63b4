// What the console tests stand on: the real skin in the test program's own
// resources, the toolkit, GDI+ and the software graphics of the host library,
// the player library wrapped so that every call on it is recorded, the scripted
// web service through the real helper library, a host window callback that
// records captions and caption buttons, pointer input at client points, and
// pixels read back from the window.
#pragma once

#include <gtest/gtest.h>

#include <OBSApi.h>
#include <UIlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicantRecord.h"
#include "ConsoleWindow.h"
#include "LinkCodes.h"
#include "MessagePump.h"
#include "ScriptedService.h"

class CVelaroSource;

namespace console_testing {

// Where the console windows go (screen), away from the other test programs'.
extern const int kLeft, kTop, kWidth, kHeight;

using testing_support::Drain;
using testing_support::PumpFor;
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
    return testing_support::PumpUntil(done, timeoutMs);
}

// Pointer input on a window at client coordinates: the cursor is put there and
// the mouse message posted, then the queue is run.
void MoveTo(HWND window, POINT pt);
void Click(HWND window, POINT pt);
POINT Center(DuiLib::CControlUI* control);
POINT Center(const RECT& rc);

// The client area as 0x00RRGGBB words (the window paints itself into them).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> rgb;
    DWORD At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
Pixels Capture(HWND window);
// Writes the window's client area as a PNG file; false when it cannot.
bool SavePng(HWND window, const std::wstring& path);
int Brightness(DWORD rgb);  // mean of the three channels

// A payload as the session posts it: from the host allocator, owned by the
// window once the post succeeded.
ApplicantRecord* Payload(const std::string& id, int status, const std::string& nickname = "", int speed = 0);
bool PostApplicant(HWND console, const std::string& id, int status, const std::string& nickname = "", int speed = 0);
bool PostResult(HWND console, RequestOutcome outcome, const std::string& id, int status);

struct CaptionButton {
    HWND console;
    std::wstring name;
    std::wstring text;
    RECT rect;
    CAPTIONBUTTONPROC click;
    void* context;
};

class CRecordingWndCallback : public PluginWndCallback {
public:
    void SetCaption(HWND console, CTSTR text) override;
    void RemoveCaptionButton(HWND console, CTSTR name) override;
    void AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                          void* context) override;
    void ShowConsole(HWND, bool) override {}
    void OnSourceSizeChanged(HWND) override {}

    std::wstring LastCaption() const { return captions.empty() ? std::wstring() : captions.back(); }
    std::vector<std::wstring> captions;
    std::vector<HWND> captionWindows;
    std::vector<CaptionButton> buttons;
};

// Every call made on the players (and on the library's two exports) since the
// last ClearPlayerCalls: "create#1", "callback#1 source", "callback#1 null",
// "play#1 <url> 2", "stop#1", "pure#1", ... (#n: the n-th instance made).
std::vector<std::string> PlayerCalls();
void ClearPlayerCalls();
int LivePlayers();

// The help page addresses the console would have opened in the browser.
std::vector<std::wstring> OpenedHelpPages();
void ClearOpenedHelpPages();

CScriptedService& Service();

// A console window paired with a real source, as the module's export makes it,
// with the host's callback recorded and the service scripted for an idle
// co-hosting feature. With `pushing`, the host pushes and the feature is on once
// SetUp ends (so connect requests reach the service); without, the session
// refuses every request at once.
class ConsoleTest : public ::testing::Test {
protected:
    explicit ConsoleTest(bool pushing = true) : m_pushing(pushing) {}
    void SetUp() override;
    void TearDown() override;
    // Runs after the default answers are set and before the source is made.
    virtual void BeforeSource() {}

    // Makes the console (SetUp does it unless m_openInSetUp is false) and waits
    // for its first paint.
    void OpenConsole();
    HWND Hwnd() const { return m_hwnd; }
    CConsoleWindow* Console() const { return m_console; }
    template <class T = DuiLib::CControlUI>
    T* Find(const wchar_t* name);
    // The row's operate button under the pointer, laid out, then clicked.
    void ClickOperate(const std::string& id);
    void Hover(const std::string& id);
    // Somewhere on the list header, off every row.
    void HoverHeader();
    std::vector<ServiceRequest> ConnectRequests() const;

    std::unique_ptr<XConfig> m_scene;
    XElement* m_item = nullptr;
    CVelaroSource* m_source = nullptr;
    HWND m_hwnd = nullptr;
    CConsoleWindow* m_console = nullptr;
    CRecordingWndCallback m_host;
    bool m_pushing;
    bool m_openInSetUp = true;
};

template <class T>
T* ConsoleTest::Find(const wchar_t* name) {
    if (!m_console) return nullptr;
    return static_cast<T*>(m_console->GetPaintManager().FindControl(name));
}

// A toolkit window built from layout markup with the system's custom tags, for
// controls tested outside the console.
class CMarkupWindow : public DuiLib::WindowImplBase {
public:
    explicit CMarkupWindow(std::wstring markup) : m_markup(std::move(markup)) {}
    ~CMarkupWindow() override;
    bool Open(int cx, int cy);
    HWND Hwnd() const { return m_hWnd; }
    DuiLib::CControlUI* FindControl(const wchar_t* name) { return m_PaintManager.FindControl(name); }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_markup.c_str(); }
    LPCTSTR GetWindowClassName() const override { return L"ConsoleTestMarkupWindow"; }
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    std::wstring m_markup;
};

}  // namespace console_testing
