/*
 * Runs the host's window around one plug-in from start to exit: it loads the module, lets it
 * register a source class, builds items from the scene file, puts the first item's console in the
 * panel and then works from window messages and timers. The frame timer ticks and draws the
 * sources and hands the picture to the preview. Placement changes from a drag or a new source size
 * go through ApplyPlacement, which writes the item's data, reloads the source and saves once
 * finished. ShutDown takes things down in a fixed order: consoles, sources, then the module whose
 * code they run.
 */
#include "HostApp.h"

#include "ModuleVersion.h"

#include "WindowThunk.h"

#include "HostLayout.h"

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

const wchar_t kMainClass[] = L"VelaroHostWindow";
// Handed to CHostWndCallback; Handle takes the console window from its lParam.
const UINT WM_HOST_SOURCE_SIZE = WM_APP + 1;
enum : UINT_PTR { kFrameTimer = 1, kControlTimer = 2, kScreenshotTimer = 3, kHeadlessEndTimer = 4 };
const UINT kFrameMs = 33;
const UINT kControlMs = 20;
// Added to the run time for the guard's deadline: a run of 10 seconds may take 70 in all, counted
// from before the plug-in loads, so loading and a clean exit fit in.
const DWORD kHeadlessGraceMs = 60000;
const wchar_t kSceneItemName[] = L"guest";

// The text is passed as an argument and not as the format, so a percent sign in a path does no
// harm.
void HostLog(const std::wstring& line) { Log(L"%s", line.c_str()); }

// Trailing zeros are dropped and six significant digits kept: 640 prints as 640, 12.5 as 12.5.
std::wstring Number(double value) {
    wchar_t text[64];
    swprintf(text, 64, L"%g", value);
    return text;
}

}  // namespace

// Blocks until the window is gone and returns the exit code. When StartUp fails the message loop
// never runs, so ShutDown is called here; otherwise WM_CLOSE calls it from inside the loop.
int CHostApp::Run(const HostOptions& options) {
    m_options = options;
    if (!StartUp()) {
        ShutDown();
        if (m_window) DestroyWindow(m_window);
    } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (MoveFocusToConsole(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Stopped only after ShutDown, so a box the plug-in shows while it unloads is still answered.
    m_guard.Stop();
    OBSControl::UninstallSoftwareGraphics();
    OBSControl::UninstallDefaultAPI();
    // Counted after the graphics and the API are gone, so blocks they release are not reported,
    // and before the counting allocator itself is removed.
    HostLog(L"host: " + std::to_wstring(OBSControl::GetLiveBlockCount()) +
            L" blocks of the host allocator still live at exit");
    OBSControl::UninstallCountingAllocator();
    HostLog(L"host: exit " + std::to_wstring(m_exitCode));
    OBSControl::SetLogFile(std::wstring());
    return m_exitCode;
}

// The console is a window of its own over the panel, not a child of the host's
// window, so the dialog manager's Tab would never reach it.
bool CHostApp::MoveFocusToConsole(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !m_window) return false;
    HWND console = m_panel.Console();
    if (!console || !IsWindow(console) || !IsWindowVisible(console)) return false;
    // Only Tab pressed in the host's window or one of its children is taken; Tab inside the
    // console itself is left to the console.
    if (msg.hwnd != m_window && !IsChild(m_window, msg.hwnd)) return false;
    SetFocus(console);
    return true;
}

// ------------------------------------------------------------------ start-up

bool CHostApp::StartUp() {
    // The order matters: graphics before the plug-in loads, the window before RegisterPlugin
    // because the callback is made with it, registration before the scene because items are looked
    // up by class name, and the timers last so no timed frame meets a half-built scene. A plug-in
    // that fails to load or register does not fail start-up; the host then runs with a note in the
    // panel.
    if (!SetUpHostLibrary()) {
        m_exitCode = 1;
        return false;
    }
    if (m_options.headlessSeconds > 0) {
        // A box shown while the plug-in loads must not wait for a person.
        OBSControl::RecordMessageBoxes(true);
        m_guard.Start(static_cast<DWORD>(m_options.headlessSeconds * 1000.0) + kHeadlessGraceMs);
    }
    LoadPluginModule();
    if (!CreateMainWindow()) {
        HostLog(L"host: error cannot create the main window");
        m_exitCode = 1;
        return false;
    }
    RegisterPlugin();
    BuildScene();
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    // One panel: the console of the first item goes in it.
    if (!m_items.empty() && m_items.front().source) CreateConsoleFor(m_items.front());
    if (m_panel.Console() == nullptr) {
        // A more exact reason found earlier is kept; this text is only for when none was recorded.
        if (m_pluginProblem.empty()) m_pluginProblem = L"The plug-in's console is not available.";
        m_panel.SetEmptyNote(m_pluginProblem);
    }
    if (m_options.push) SetPushing(true);
    UpdateStatus();

    if (!m_options.controlPath.empty()) m_commandFile.reset(new CCommandFile(m_options.controlPath));
    // Reset here so that the first Tick is given about one timer interval and not the whole of
    // start-up.
    m_lastTick = GetTickCount();
    SetTimer(m_window, kFrameTimer, kFrameMs, nullptr);
    SetTimer(m_window, kControlTimer, kControlMs, nullptr);
    if (!m_options.screenshotDir.empty()) {
        CreateDirectoryW(m_options.screenshotDir.c_str(), nullptr);
        SetTimer(m_window, kScreenshotTimer, m_options.screenshotIntervalMs, nullptr);
    }
    if (m_options.headlessSeconds > 0)
        SetTimer(m_window, kHeadlessEndTimer, static_cast<UINT>(m_options.headlessSeconds * 1000.0), nullptr);
    HostLog(L"host: running");
    return true;
}

// Only missing graphics make this fail. An unwritable log or missing helper settings are noted and
// the start goes on.
bool CHostApp::SetUpHostLibrary() {
    // Without the file the log is still kept in memory; the toolbar says so.
    m_logUnwritable = !OBSControl::SetLogFile(m_options.logPath);
    HostLog(L"host: start, plug-in " + m_options.pluginPath + L", scene " + m_options.scenePath);
    OBSControl::InstallCountingAllocator();
    OBSControl::InstallDefaultAPI();
    OBSControl::SetOutputSize(static_cast<float>(m_options.outputWidth), static_cast<float>(m_options.outputHeight));
    OBSControl::SetOutputScale(1.0f);
    OBSControl::SetPushing(false);
    m_platform = m_options.platform;
    OBSControl::SetStreamPlatform(static_cast<ePlatformType>(m_platform));
    if (!OBSControl::InstallSoftwareGraphics(m_options.outputWidth, m_options.outputHeight)) {
        // Sources draw through GS from their first moment; without it nothing can run.
        HostLog(L"host: error the software graphics system cannot be made at the output size");
        return false;
    }
    const wchar_t* helperPath = m_options.helperConfigPath.empty() ? nullptr : m_options.helperConfigPath.c_str();
    if (!TavrelHelpInstall(helperPath))
        HostLog(L"host: the helper library runs without its settings (" +
                (m_options.helperConfigPath.empty() ? std::wstring(L"default file") : m_options.helperConfigPath) +
                L")");
    return true;
}

// Reports no failure to the caller: a load error goes to the log and to m_pluginProblem, and
// m_consoleSize is set either way because the window layout needs it.
void CHostApp::LoadPluginModule() {
    std::wstring error;
    if (!m_plugin.Load(m_options.pluginPath, error)) {
        HostLog(L"host: error " + error);
        m_pluginProblem = L"The plug-in could not be loaded.";
    } else {
        // Support reads which build the streamer runs from this line.
        std::wstring version = ModuleVersionText(m_plugin.Path());
        HostLog(L"host: plug-in " + m_plugin.Path() + L" loaded, version " +
                (version.empty() ? std::wstring(L"unknown (no version resource)") : version));
    }
    m_consoleSize = kFallbackConsoleSize;
    const PluginEntryPoints& entry = m_plugin.Entry();
    PluginConsoleSize size = {0, 0};
    // The plug-in's size counts only if both sides are from 1 to 4096; otherwise the fallback set
    // above stays.
    if (entry.GetPluginConsoleWndSize && entry.GetPluginConsoleWndSize(&size) && size.width > 0 && size.height > 0 &&
        size.width <= 4096 && size.height <= 4096)
        m_consoleSize = {size.width, size.height};
    else if (m_plugin.Loaded()) HostLog(L"host: the plug-in gave no console size; the panel uses 300 x 622");
}

bool CHostApp::CreateMainWindow() {
    WNDCLASSEXW wc = HostWindowClass(kMainClass, &CHostApp::WindowProc);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    if (!RegisterClassOnce(wc)) {
        HostLog(L"host: error RegisterClassEx failed (error " + std::to_wstring(GetLastError()) + L")");
        return false;
    }

    SIZE client = DefaultClientSize(m_consoleSize);
    // CreateWindowExW wants the size with frame and title bar, so the wanted client size is
    // converted first.
    SIZE outer = MainWindowSizeFor(client);
    std::wstring title = L"Velaro Host";
    if (m_plugin.Entry().GetPluginDescription) {
        CTSTR description = m_plugin.Entry().GetPluginDescription();
        if (description && *description) title += std::wstring(L" - ") + description;
    }
    // Without a person the window stands at a known place, over other windows.
    bool headless = m_options.headlessSeconds > 0;
    m_window = CreateWindowExW(kMainWindowExStyle, kMainClass, title.c_str(), kMainWindowStyle,
                               headless ? 0 : CW_USEDEFAULT, headless ? 0 : CW_USEDEFAULT, outer.cx, outer.cy, nullptr,
                               nullptr, wc.hInstance, this);
    if (!m_window) {
        HostLog(L"host: error CreateWindowEx failed (error " + std::to_wstring(GetLastError()) + L")");
        return false;
    }
    if (headless) SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    OBSControl::SetMainWindow(m_window);

    // Laid out from the client area the window really got, which need not be the one asked for.
    RECT clientRect;
    GetClientRect(m_window, &clientRect);
    HostLayout layout = ComputeLayout({clientRect.right, clientRect.bottom}, m_consoleSize);
    m_toolbar.Create(m_window, layout.toolbar);
    m_toolbar.ShowPlatform(m_platform);
    m_preview.Create(m_window, layout.preview, m_options.outputWidth, m_options.outputHeight, this);
    m_panel.Create(m_window, layout.panel, m_consoleSize);
    // The plug-in's own caption replaces this once its console is up.
    if (m_plugin.Entry().GetPluginDescription && m_plugin.Entry().GetPluginDescription())
        m_panel.SetCaption(m_plugin.Entry().GetPluginDescription());
    // Needs the window handle, so it cannot be made earlier; RegisterPlugin passes it to the
    // plug-in.
    m_callback.reset(new CHostWndCallback(m_window, WM_HOST_SOURCE_SIZE));
    m_callback->AddPanel(&m_panel);
    return m_preview.Window() && m_panel.Window();
}

void CHostApp::RegisterPlugin() {
    if (!m_plugin.Loaded()) return;
    const PluginEntryPoints& entry = m_plugin.Entry();
    // If the plug-in gives no name this stays empty, and the loop below adopts the class of the
    // first record.
    m_className = entry.GetPluginName && entry.GetPluginName() ? entry.GetPluginName() : L"";
    bool loaded = entry.LoadPlugin();
    // Given even when LoadPlugin answered false; ShutDown takes it back before UnloadPlugin.
    if (entry.SetPluginWndCallback) entry.SetPluginWndCallback(m_callback.get());
    if (!loaded) {
        HostLog(L"host: LoadPlugin answered false; the plug-in's panel stays empty");
        m_pluginProblem = L"The plug-in did not start (LoadPlugin answered false).";
        return;
    }
    // The last registration of the plug-in's class counts.
    for (const OBSControl::SourceClassRecord& record : OBSControl::GetSourceClasses()) {
        if (!m_className.empty() && record.className != m_className) continue;
        if (m_className.empty()) m_className = record.className;
        m_create = record.create;
        m_configure = record.configure;
    }
    m_registered = m_create != nullptr;
    if (!m_registered) {
        HostLog(L"host: the plug-in registered no source class \"" + m_className + L"\"; its panel stays empty");
        m_pluginProblem = L"The plug-in registered no source class.";
    } else {
        HostLog(L"host: source class \"" + m_className + L"\" registered");
    }
}

void CHostApp::BuildScene() {
    std::wstring error;
    if (!m_scene.Open(m_options.scenePath, error))
        HostLog(L"host: error " + error + L"; what could be read is kept, the file is set aside at the next save");
    // Without a source class no item can be shown, and the items read from the file are left as
    // they are.
    if (!m_registered) return;

    std::vector<XElement*> elements = m_scene.ItemsOfClass(m_className);
    bool added = false;
    if (elements.empty()) {
        CTSTR description = m_plugin.Entry().GetPluginDescription ? m_plugin.Entry().GetPluginDescription() : nullptr;
        XElement* element = m_scene.AddItem(m_className, description && *description ? description : kSceneItemName);
        if (element) elements.push_back(element);
        added = true;
    }
    // A plug-in that states no limit, or one below 1, gets one item. With a limit of 2 and five
    // items in the file, two are shown and the log speaks of 3 more.
    int limit = m_plugin.Entry().GetMaxPluginCount ? m_plugin.Entry().GetMaxPluginCount() : 1;
    if (limit < 1) limit = 1;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (static_cast<int>(i) >= limit) {
            HostLog(L"host: " + std::to_wstring(elements.size() - i) + L" more item(s) of \"" + m_className +
                    L"\" kept but not shown: the plug-in allows " + std::to_wstring(limit));
            break;
        }
        SceneItem item;
        item.element = elements[i];
        CreateSourceFor(item);
        m_items.push_back(item);
    }
    if (added && !m_items.empty() && m_items.front().data) {
        // A new guest picture starts at the lower right of the output.
        ItemPlacement p = ReadPlacement(m_items.front().data);
        // Leaves 40 pixels to the right and below: an output 1280 wide and a box 320 wide give x =
        // 920. A box too large for that starts at 0.
        p.x = std::max(0.0f, std::floor(static_cast<float>(m_options.outputWidth) - p.cx - 40.0f));
        p.y = std::max(0.0f, std::floor(static_cast<float>(m_options.outputHeight) - p.cy - 40.0f));
        ApplyPlacement(m_items.front(), p, true);
    }
    SaveScene();
}

void CHostApp::CreateSourceFor(SceneItem& item) {
    // An item that already has a data element keeps its settings, so the configure callback is
    // asked only for items without one.
    bool prepared = item.element->GetElement(L"data") != nullptr;
    if (!prepared && m_configure && !m_configure(item.element, true))
        HostLog(L"host: error the plug-in's configure callback refused the item");
    // Looked up again because the configure callback may have made it. If not, an empty one is
    // created, as the source and the placement functions work on it.
    item.data = item.element->GetElement(L"data");
    if (!item.data) item.data = item.element->CreateElement(L"data");
    item.source = m_create ? m_create(item.data) : nullptr;
    if (!item.source) HostLog(L"host: error the plug-in made no source for the item");
}

void CHostApp::CreateConsoleFor(SceneItem& item) {
    RECT r = m_panel.ConsoleScreenRect();
    // Set only for the length of the creating call and cleared before the result is looked at, so
    // the failure path cannot leave it set.
    m_callback->ExpectConsole(&m_panel);
    HWND console = m_plugin.Entry().CreatePluginConsoleWnd(item.element, m_panel.Window(), r.left, r.top, r.right,
                                                           r.bottom);
    m_callback->ExpectConsole(nullptr);
    if (!console || !IsWindow(console)) {
        HostLog(L"host: CreatePluginConsoleWnd answered no window; the panel stays empty");
        m_pluginProblem = L"The plug-in's console is not available.";
        return;
    }
    // Kept in two places: the item's handle serves to destroy the console and to match size
    // messages, the panel's to place it and to give it the focus.
    item.console = console;
    m_panel.SetConsole(console);
    // A plug-in without this entry point has its console shown.
    bool show = !m_plugin.Entry().ShowConsoleWndWhenInitAdded || m_plugin.Entry().ShowConsoleWndWhenInitAdded();
    m_panel.ShowConsole(show);
    HostLog(L"host: console window created");
}

// ------------------------------------------------------------------ shut-down

void CHostApp::ShutDown() {
    // Runs once, however many paths lead here. RenderFrame tests the same flag, so no frame is
    // drawn from items that are being taken apart.
    if (m_shuttingDown) return;
    m_shuttingDown = true;
    HostLog(L"host: shutting down");
    if (m_window) {
        // KillTimer merely fails for a timer that was not set, so the options need not be looked
        // at again.
        for (UINT_PTR timer : {kFrameTimer, kControlTimer, kScreenshotTimer, kHeadlessEndTimer})
            KillTimer(m_window, timer);
    }
    m_input.clear();
    if (m_altInjected) SendInputStep({InputStep::AltUp, {0, 0}, false});  // never leave Alt held
    // The consoles play into the sources, so they go first.
    for (SceneItem& item : m_items) {
        if (item.console && IsWindow(item.console)) DestroyWindow(item.console);
        item.console = nullptr;
    }
    // The window it held may just have been destroyed, and the panel is still asked to place its
    // console whenever the main window moves.
    m_panel.SetConsole(nullptr);
    for (SceneItem& item : m_items) {
        if (!item.source) continue;
        SdkDestroy(item.source);  // through its destructor slot: it frees itself its way
        item.source = nullptr;
        HostLog(L"host: source destroyed");
    }
    m_items.clear();
    // Saved after the sources are destroyed, so anything they write to their data at the end is
    // kept too.
    SaveScene();
    if (m_plugin.Loaded()) {
        const PluginEntryPoints& entry = m_plugin.Entry();
        // The callback is withdrawn before the plug-in unloads. Free comes last: the sources'
        // destructors and UnloadPlugin are code in the module and must have returned by then.
        if (entry.SetPluginWndCallback) entry.SetPluginWndCallback(nullptr);
        entry.UnloadPlugin();
        m_plugin.Free();
        HostLog(L"host: plug-in unloaded");
    }
    TavrelHelpUninstall();
    if (m_callback) m_callback->RemovePanel(&m_panel);
    // Boxes answered without a person (headless runs) are at least in the log.
    for (const OBSControl::RecordedMessageBox& box : OBSControl::GetRecordedMessageBoxes())
        HostLog(L"host: answered a message box: " + box.caption + L": " + box.text);
}

// ------------------------------------------------------------------ window

LRESULT CALLBACK CHostApp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToObject<CHostApp>(window, message, wParam, lParam);
}

void CHostApp::OnWindowGone() {
    // Nothing but m_window holds the handle.
}

LRESULT CHostApp::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: Layout(); break;
    // The console does not move along by itself, as it is no child of this window, so it is placed
    // again after each move.
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED: m_panel.PlaceConsole(); break;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_COMMAND:
        switch (m_toolbar.Command(wParam, lParam)) {
        case ToolbarAction::TogglePush: SetPushing(!m_pushing); break;
        case ToolbarAction::Platform: SetPlatform(m_toolbar.Platform()); break;
        case ToolbarAction::Capture: ChangeCapture(m_toolbar.CaptureType(), m_toolbar.CaptureFlag()); break;
        case ToolbarAction::None: break;
        }
        return 0;
    // lParam is 0 when Alt was pressed by itself; with Alt+Space it holds the character, and the
    // menu still opens. The system uses the low four bits of wParam itself, hence the mask.
    case WM_SYSCOMMAND:
        // Alt held for cropping must not open the window menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
        break;
    case WM_HOST_SOURCE_SIZE: OnSourceSizeChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_CLOSE:
        // The sources and consoles must go while the window still exists; destroying it ends the
        // message loop.
        ShutDown();
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY: PostQuitMessage(m_exitCode); return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void CHostApp::Layout() {
    RECT client;
    GetClientRect(m_window, &client);
    HostLayout layout = ComputeLayout({client.right, client.bottom}, m_consoleSize);
    m_toolbar.Move(layout.toolbar);
    m_preview.Move(layout.preview);
    m_panel.Move(layout.panel);
}

void CHostApp::OnTimer(UINT_PTR id) {
    switch (id) {
    case kFrameTimer: RenderFrame(); break;
    case kControlTimer: RunControlChannel(); break;
    case kScreenshotTimer: TakePeriodicScreenshot(false); break;
    case kHeadlessEndTimer:
        // Timers repeat, so this one is killed to end the run only once.
        KillTimer(m_window, kHeadlessEndTimer);
        if (!m_options.screenshotDir.empty()) TakePeriodicScreenshot(true);
        HostLog(L"host: headless run ended");
        // Posted, so shut-down starts from the message loop and not inside the timer's handler.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        break;
    }
}

// The source's picture size changed: the box keeps its width and takes the
// picture's shape, so the guest is not stretched.
void CHostApp::OnSourceSizeChanged(HWND console) {
    // A null console stands for all items. Example of the new height: a box 400 wide and a picture
    // of 1080 x 1920 give 711.1, rounded to 711.
    for (SceneItem& item : m_items) {
        if (!item.source || (console && item.console != console)) continue;
        ItemPlacement p = ReadPlacement(item.data);
        if (p.nativeWidth > 0 && p.nativeHeight > 0) {
            float cy = std::round(p.cx * p.nativeHeight / p.nativeWidth);
            HostLog(L"host: source size " + Number(p.nativeWidth) + L"x" + Number(p.nativeHeight));
            // A difference below half a pixel counts as none, so a repeated size message does not
            // save the scene again.
            if (std::fabs(cy - p.cy) >= 0.5f) {
                p.cy = cy;
                ApplyPlacement(item, p, true);
                // ApplyPlacement has already reloaded the source, so the reload below is skipped.
                continue;
            }
        }
        item.source->ReloadSettings();
    }
}

// ------------------------------------------------------------------ scene

void CHostApp::RenderFrame() {
    if (!GS || m_shuttingDown) return;
    DWORD now = GetTickCount();
    // The unsigned difference stays right when GetTickCount wraps to zero after about 49.7 days.
    float seconds = (now - m_lastTick) / 1000.0f;
    m_lastTick = now;
    // ApplyPlacement writes under the same mutex, so an item cannot get a new placement halfway
    // through a frame.
    API->EnterSceneMutex();
    GS->BeginScene();
    GS->ClearRenderTarget(0xFF000000);
    // A pass of its own, so all sources have ticked before the first one draws.
    for (SceneItem& item : m_items) {
        if (!item.source) continue;
        item.source->Preprocess();
        item.source->Tick(seconds);
    }
    for (SceneItem& item : m_items) {
        if (!item.source) continue;
        ItemPlacement p = ReadPlacement(item.data);
        GS->SetDrawCrop(p.cropLeft, p.cropTop, p.cropRight, p.cropBottom);
        item.source->Draw(Vect2(p.x, p.y), Vect2(p.cx, p.cy));
        // The crop is state of GS and not of the item, so it is put back before anything else is
        // drawn.
        GS->SetDrawCrop(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GS->EndScene();
    API->LeaveSceneMutex();
    HostImage frame;
    frame.width = OBSControl::GetFrameWidth();
    frame.height = OBSControl::GetFrameHeight();
    frame.pixels = OBSControl::GetFramePixels();
    m_preview.SetFrame(std::move(frame));
    // Comes after drawing, so the check samples the frame just made. StartWatch sets the flag only
    // after its own RenderFrame, which therefore does not compare against a missing reference.
    if (m_watch.on) CheckWatch(now);
}

namespace {

// Every few pixels of the box, enough to see a picture change, cheap enough
// for every frame.
const int kWatchStep = 4;
// Scaling the same picture the same way gives the same pixels; a few differing
// samples are allowed for the edges.
const int kWatchTolerance = 24;

// The result is empty when the box lies outside the frame or there are fewer pixels than the frame
// size calls for; StartWatch treats that as an error.
std::vector<DWORD> SampleBox(const RECT& box) {
    std::vector<DWORD> samples;
    const int width = static_cast<int>(OBSControl::GetFrameWidth());
    const int height = static_cast<int>(OBSControl::GetFrameHeight());
    const std::vector<DWORD> pixels = OBSControl::GetFramePixels();
    if (pixels.size() < static_cast<size_t>(width) * height) return samples;
    // Clipping the box to the frame keeps the index in range. A box of 100 x 50 wholly inside
    // gives 25 columns and 13 rows, 325 samples.
    for (int y = std::max(0L, box.top); y < std::min<LONG>(height, box.bottom); y += kWatchStep)
        for (int x = std::max(0L, box.left); x < std::min<LONG>(width, box.right); x += kWatchStep)
            samples.push_back(pixels[static_cast<size_t>(y) * width + x]);
    return samples;
}

// Compares the three low bytes one at a time and ignores the top one. A difference of 24 in a byte
// still passes, 25 does not.
bool Alike(DWORD a, DWORD b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > kWatchTolerance || d < -kWatchTolerance) return false;
    }
    return true;
}

}  // namespace

void CHostApp::StartWatch() {
    // Cleared before the checks, so a start that fails also ends a watch that was running.
    m_watch = OutputWatch();
    SceneItem* item = SelectedItem();
    if (!item) {
        HostLog(L"host: error there is no scene item to watch");
        return;
    }
    PlacementRect v = VisibleRect(ReadPlacement(item->data));
    // Edges are rounded inward to leave out border pixels the picture covers only in part: left
    // 10.2 becomes 11, right 99.8 becomes 99.
    m_watch.box = RECT{static_cast<LONG>(std::ceil(v.left)), static_cast<LONG>(std::ceil(v.top)),
                       static_cast<LONG>(std::floor(v.right)), static_cast<LONG>(std::floor(v.bottom))};
    // Draws at once, so the reference shows the present placement and not the picture of the last
    // timer tick.
    RenderFrame();
    m_watch.reference = SampleBox(m_watch.box);
    if (m_watch.reference.empty()) {
        HostLog(L"host: error the item's box is outside the output");
        return;
    }
    m_watch.on = true;
    HostLog(L"host: watch on, tick " + std::to_wstring(GetTickCount()));
}

void CHostApp::CheckWatch(DWORD tick) {
    const std::vector<DWORD> now = SampleBox(m_watch.box);
    // Samples are compared by position, which means nothing if their number changed; the last
    // state then stands.
    if (now.size() != m_watch.reference.size()) return;
    size_t differing = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (!Alike(now[i], m_watch.reference[i])) ++differing;
    // With 325 samples, 6 differing give 300 and do not count as a change, 7 give 350 and do.
    const bool differs = differing * 50 > now.size();  // more than 2 % of the samples
    // Logs only when the state flips, not at each frame. The reference is never renewed here, so
    // "back" means like the picture at the start of the watch.
    if (differs == m_watch.differs) return;
    m_watch.differs = differs;
    HostLog(std::wstring(L"host: watch ") + (differs ? L"changed" : L"back") + L", tick " + std::to_wstring(tick));
}

// There is no choice by the user behind this: the first item with data is the one that dragging
// and the watch work on.
CHostApp::SceneItem* CHostApp::SelectedItem() {
    for (SceneItem& item : m_items)
        if (item.data) return &item;
    return nullptr;
}

bool CHostApp::GetSelectedPlacement(ItemPlacement& placement) {
    SceneItem* item = SelectedItem();
    if (!item) return false;
    placement = ReadPlacement(item->data);
    return true;
}

void CHostApp::OnPlacementDragged(const ItemPlacement& placement, bool finished) {
    if (SceneItem* item = SelectedItem()) ApplyPlacement(*item, placement, finished);
}

// During a drag finished is false: the source follows each step, while the log line and the write
// of the scene file wait for the last one.
void CHostApp::ApplyPlacement(SceneItem& item, const ItemPlacement& placement, bool finished) {
    if (!item.data) return;
    API->EnterSceneMutex();
    WritePlacement(item.data, placement);
    // Released before ReloadSettings, so this method does not call into the source with the scene
    // mutex held.
    API->LeaveSceneMutex();
    if (item.source) item.source->ReloadSettings();
    if (!finished) return;
    const ItemPlacement& p = placement;
    HostLog(L"host: placement x " + Number(p.x) + L" y " + Number(p.y) + L" cx " + Number(p.cx) + L" cy " +
            Number(p.cy) + L" crop " + Number(p.cropLeft) + L" " + Number(p.cropTop) + L" " + Number(p.cropRight) +
            L" " + Number(p.cropBottom));
    SaveScene();
}

void CHostApp::SaveScene() {
    if (m_scene.Path().empty()) return;  // never opened
    if (!m_scene.Save()) HostLog(L"host: error cannot save the scene to " + m_scene.Path());
}

// ------------------------------------------------------------------ toolbar actions

void CHostApp::SetPushing(bool pushing) {
    // A repeated request ends here, so the plug-in never gets two starts or two stops in a row.
    if (pushing == m_pushing) return;
    m_pushing = pushing;
    // Changed before the plug-in is told, so a query from inside OnStartStream or OnStopStream
    // already finds the new state.
    OBSControl::SetPushing(pushing);
    const PluginEntryPoints& entry = m_plugin.Entry();
    if (pushing && entry.OnStartStream) entry.OnStartStream();
    if (!pushing && entry.OnStopStream) entry.OnStopStream();
    m_toolbar.ShowPushing(pushing);
    HostLog(pushing ? L"host: pushing started" : L"host: pushing stopped");
    UpdateStatus();
}

void CHostApp::SetPlatform(int platform) {
    // ParseHostCommand refuses such values with a message, but the toolbar's answer arrives here
    // unchecked.
    if (platform < 0 || platform > 2) return;
    m_platform = platform;
    OBSControl::SetStreamPlatform(static_cast<ePlatformType>(platform));
    m_toolbar.ShowPlatform(platform);
    // Sources look at the platform when their settings are reloaded.
    for (SceneItem& item : m_items)
        if (item.source) item.source->ReloadSettings();
    HostLog(L"host: stream platform " + std::to_wstring(platform));
    UpdateStatus();
}

// The host keeps neither value, and the line is logged even if the plug-in lacks the entry point.
void CHostApp::ChangeCapture(int type, bool flag) {
    if (m_plugin.Entry().OnCaptureTypeChange) m_plugin.Entry().OnCaptureTypeChange(type, flag);
    HostLog(L"host: capture type " + std::to_wstring(type) + (flag ? L" flag 1" : L" flag 0"));
}

// Builds the whole text anew from the fields, so it must be called again after m_pushing or
// m_registered changes. Example: not pushing  |  output 1280x720  |  plug-in ready.
void CHostApp::UpdateStatus() {
    std::wstring status = m_pushing ? L"pushing" : L"not pushing";
    status += L"  |  output " + std::to_wstring(m_options.outputWidth) + L"x" + std::to_wstring(m_options.outputHeight);
    status += m_registered ? L"  |  plug-in ready" : L"  |  plug-in not available";
    if (m_logUnwritable) status += L"  |  log file not writable";
    m_toolbar.SetStatus(status);
}
