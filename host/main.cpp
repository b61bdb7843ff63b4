// velaro-host.exe entry: reads the command line and runs the host.
#include "HostApp.h"
#include "VelaroVersion.h"
#include "win32/Utf.h"

#include <objbase.h>
#include <shellapi.h>

namespace {

void WriteToStandardHandle(DWORD which, const std::wstring& text) {
    HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE) return;
    const std::string bytes = win32::WideToUtf8(text);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void WriteToStandardError(const std::wstring& text) { WriteToStandardHandle(STD_ERROR_HANDLE, text); }

// Gives the folder with its trailing separator: "C:\a\host.exe" yields "C:\a\". A path that fills
// the buffer is treated as a failure and gives an empty string, as does a name without a
// separator, since npos + 1 wraps to 0.
std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length < MAX_PATH ? length : 0);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    // Starts at 1 because the first entry is the program itself. If the split failed, argv is null
    // and the options are parsed from an empty list.
    for (int i = 1; argv && i < count; ++i) args.push_back(argv[i]);
    if (argv) LocalFree(argv);

    HostOptions options;
    std::wstring error;
    if (!ParseHostOptions(args, ExecutableFolder(), options, error)) {
        WriteToStandardError(L"velaro-host: " + error + L"\n" + HostUsage());
        return 2;
    }
    if (options.help) {
        WriteToStandardError(HostUsage());
        return 0;
    }
    if (options.version) {
        WriteToStandardHandle(STD_OUTPUT_HANDLE, L"velaro-host " VELARO_VERSION_TEXT L"\n");
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code;
    {
        // The inner scope destroys the app before CoUninitialize, so whatever its destructor
        // releases still finds COM initialised on this thread.
        CHostApp app;
        code = app.Run(options);
    }
    CoUninitialize();
    return code;
}
