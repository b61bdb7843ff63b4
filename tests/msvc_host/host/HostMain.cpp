// The MSVC-ABI host: loads the shipped VelaroPlugin.dll from its plug-in
// folder and drives it the way the platform's host does, over MSVC-built
// libraries. Each check prints a line; the exit status is the count of
// failures (capped), 0 when everything held.
#include <OBSApi.h>
#include <IRVPlayer.h>

#include "Checks.h"
#include "Freestanding.h"
#include "HostGraphics.h"
#include "HostServices.h"
#include "MsvcHostControl.h"
#include "PluginModule.h"
#include "SceneSteps.h"

using namespace msvchost;

namespace {

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    PrintF("FAIL the process crashed: exception %x at %x\r\n", info->ExceptionRecord->ExceptionCode,
           static_cast<unsigned>(reinterpret_cast<UINT_PTR>(info->ExceptionRecord->ExceptionAddress)));
    ExitProcess(3);
}

HWND MakeHostWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MsvcHostWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"MSVC host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    Pump(50);
    return window;
}

// The host's plug-in folder: plugins\VelaroPlugin.dll beside the program, its
// player in plugins\VelaroPlugin\.
void PluginPath(wchar_t* path) {
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = path;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\') slash = p;
    lstrcpyW(slash + 1, L"plugins\\VelaroPlugin.dll");
}

void PrintPluginLog() {
    char line[700];
    for (int i = 0; MsvcHostLogLine(i, line, sizeof line); ++i) PrintF("   log: %s\r\n", line);
}

}  // namespace

extern "C" void __stdcall MsvcHostMain() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(OnCrash);

    // What the real host sets up before it loads a plug-in.
    HostContext host;
    host.graphics = new RecordingGraphics;
    host.alloc = new CountingAlloc;
    host.api = new HostApi;
    host.wnd = new HostWndCallback;
    host.window = MakeHostWindow();
    host.api->mainWindow = host.window;
    API = host.api;
    GS = host.graphics;
    MainAllocator = host.alloc;
    MsvcHostSetPushing(TRUE);
    MsvcHostStartHelper();

    wchar_t path[MAX_PATH];
    PluginPath(path);
    PrintF("-- loading %ls\r\n", path);
    PluginModule plugin;
    if (plugin.Load(path)) {
        host.plugin = &plugin;
        RunDescriptors(host);
        if (RunRegistration(host)) {
            RunSource(host);
            RunConsole(host);
            RunGuestPictures(host);
            RunCaptureType(host);
            RunDestruction(host);
        }
        RunUnload(host);
    }
    PrintPluginLog();
    MsvcHostStopHelper();
    PrintF("-- %d failed\r\n", Failures());
    ExitProcess(Failures() > 100 ? 100 : Failures());
}
