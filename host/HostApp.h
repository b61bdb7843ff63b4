// velaro-host.exe: a small live-streaming host that loads the plug-in as the
// real host does, shows its console in a panel, draws the scene through the
// host library's software graphics and lets the streamer push, pick the
// platform and capture type and place the plug-in's picture with the mouse.
//
// Everything runs on the thread that calls Run, which pumps the messages.
// Sources are created and destroyed on it; at the end the consoles go first,
// then the sources (through their virtual destructor), then the plug-in.
#pragma once

#include "ControlChannel.h"
#include "HeadlessGuard.h"
#include "HostOptions.h"
#include "HostPanel.h"
#include "HostScene.h"
#include "HostToolbar.h"
#include "HostWndCallback.h"
#include "PluginModule.h"
#include "PreviewWindow.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CHostApp : public IPreviewSite {
public:
    CHostApp() = default;
    ~CHostApp() override = default;

    // The whole run: start-up, the message loop, shut-down. Answers the exit
    // code: 0 normally, 1 when a headless run could not write its pictures.
    int Run(const HostOptions& options);

    bool GetSelectedPlacement(ItemPlacement& placement) override;
    void OnPlacementDragged(const ItemPlacement& placement, bool finished) override;

    CHostApp(const CHostApp&) = delete;
    CHostApp& operator=(const CHostApp&) = delete;

private:
    struct SceneItem {
        XElement* element = nullptr;  // the item, owned by the scene
        XElement* data = nullptr;     // its "data" child
        ImageSource* source = nullptr;
        HWND console = nullptr;
    };

    // One step of synthetic mouse or keyboard input, sent through the system's
    // input queue as a person's would be.
    struct InputStep {
        enum Kind { MoveTo, LeftDown, LeftUp, AltDown, AltUp, Pause, KeyDown, KeyUp } kind;
        POINT at;
        bool withAlt;  // a repeat of the held Alt key goes out just before
        WORD key = 0;  // KeyDown, KeyUp: the virtual-key code
    };

    // What `watch on` compares every rendered frame with: the output pixels
    // of the item's box when it began. The log says when the box stops and
    // starts looking like that again, with the tick of the frame.
    struct OutputWatch {
        bool on = false;
        RECT box = {0, 0, 0, 0};
        std::vector<DWORD> reference;
        bool differs = false;
    };

    bool StartUp();
    bool SetUpHostLibrary();
    void LoadPluginModule();
    bool CreateMainWindow();
    void RegisterPlugin();
    void BuildScene();
    void CreateSourceFor(SceneItem& item);
    void CreateConsoleFor(SceneItem& item);
    void ShutDown();
    // The control channel's churn: the items stay, their sources and consoles
    // go and come back as when a person deletes and re-adds them.
    void CloseConsoles();
    void DestroySources();
    void RemakeSources();
    void RemakeConsole();

    template <typename T>
    friend LRESULT RouteToObject(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnWindowGone();
    void Layout();
    void OnTimer(UINT_PTR id);
    void OnSourceSizeChanged(HWND console);

    void RenderFrame();
    void StartWatch();
    void CheckWatch(DWORD tick);
    // Tab in the host's window hands the keyboard to the console.
    bool MoveFocusToConsole(const MSG& msg);
    void SetPushing(bool pushing);
    void SetPlatform(int platform);
    void ChangeCapture(int type, bool flag);
    void ApplyPlacement(SceneItem& item, const ItemPlacement& placement, bool finished);
    SceneItem* SelectedItem();
    void UpdateStatus();
    void SaveScene();

    void RunControlChannel();
    void RunCommand(const HostCommand& command, const std::wstring& line);
    bool ToScreen(const std::wstring& space, double x, double y, POINT& screen);
    void QueueDrag(POINT from, POINT to, bool alt);
    void SendInputStep(const InputStep& step);
    bool SaveScreenshot(const std::wstring& path);
    bool SaveFrame(const std::wstring& path);
    bool WriteState(const std::wstring& path);
    void TakePeriodicScreenshot(bool last);

    HostOptions m_options;
    HWND m_window = nullptr;
    CHostToolbar m_toolbar;
    CPreviewWindow m_preview;
    CHostPanel m_panel;
    std::unique_ptr<CHostWndCallback> m_callback;
    SIZE m_consoleSize = {0, 0};

    CPluginModule m_plugin;
    std::wstring m_pluginProblem;  // why the panel is empty, if it is
    std::wstring m_className;
    OBSCREATEPROC m_create = nullptr;
    OBSCONFIGPROC m_configure = nullptr;
    bool m_registered = false;

    CHostScene m_scene;
    std::vector<SceneItem> m_items;
    bool m_pushing = false;
    int m_platform = 0;
    DWORD m_lastTick = 0;
    bool m_shuttingDown = false;
    bool m_logUnwritable = false;
    int m_exitCode = 0;

    std::unique_ptr<CCommandFile> m_commandFile;
    std::deque<std::wstring> m_commandLines;
    std::deque<InputStep> m_input;
    bool m_altInjected = false;
    OutputWatch m_watch;
    DWORD m_resumeAt = 0;
    bool m_waiting = false;
    unsigned m_pollCountdown = 0;

    CHeadlessGuard m_guard;
    unsigned m_screenshotNumber = 0;
};
