// What a streamer reads when the setup program refuses a folder: the setup
// runs with its pages (no /S), the test presses Install on the folder page
// as a person would and reads the box that comes up. The silent runs of the
// same refusals, with their exit codes, are in run-install-tests.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using testing_support::BinFolder;
using testing_support::ScratchFolder;

const DWORD kWaitMs = 30000;

std::wstring SetupProgram() { return BinFolder() + L"..\\dist\\" VELARO_TEST_PACKAGE L"-setup.exe"; }
std::wstring StagedPlayer() { return BinFolder() + L"..\\stage\\" VELARO_TEST_PACKAGE L"\\VelaroPlugin\\RVPlayer.dll"; }

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::wstring TextOf(HWND window) {
    wchar_t text[2048] = {};
    // WM_GETTEXT is carried across processes for the standard controls.
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

// The setup program's top-level dialogs: its main window (it has the
// Install button, id 1, and the Back button, id 3) and its message boxes
// (the text is the static control with id 0xFFFF).
class SetupWindows {
public:
    explicit SetupWindows(DWORD process) : m_process(process) {}

    HWND Find(bool messageBox) const {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != m_process || !IsWindowVisible(window)) continue;
            bool isBox = GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, 3) == nullptr;
            if (isBox == messageBox) return window;
        }
        return nullptr;
    }
    HWND WaitFor(bool messageBox) const {
        for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
            if (HWND window = Find(messageBox)) return window;
            Sleep(50);
        }
        return nullptr;
    }

private:
    DWORD m_process;
};

void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::vector<std::wstring> Listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        names.push_back(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            for (const std::wstring& inner : Listing(folder + name + L"\\")) names.push_back(name + L"\\" + inner);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

struct Refusal {
    std::wstring text;        // of the box; empty when none came up
    bool pageStayed = false;  // the folder page was still there after the box
    DWORD exitCode = 0;
};

// Runs the setup on `folder`, presses Install, reads the box, answers it and
// leaves the setup through Cancel.
Refusal RunAndPressInstall(const std::wstring& folder) {
    Refusal refusal;
    std::wstring command = L"\"" + FullPath(SetupProgram()) + L"\" /D=" + folder.substr(0, folder.size() - 1);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "the setup program did not start: " << GetLastError();
        return refusal;
    }
    SetupWindows windows(process.dwProcessId);
    HWND main = windows.WaitFor(false);
    EXPECT_NE(main, nullptr) << "no folder page";
    if (main) {
        Press(main, 1);
        if (HWND box = windows.WaitFor(true)) {
            refusal.text = TextOf(GetDlgItem(box, 0xFFFF));
            Press(box, IDOK);
            Sleep(300);
            refusal.pageStayed = IsWindowVisible(main) && windows.Find(true) == nullptr;
        }
        // Cancel asks whether to leave.
        Press(main, IDCANCEL);
        if (HWND ask = windows.WaitFor(true)) Press(ask, IDYES);
    }
    if (WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the setup program did not end";
        TerminateProcess(process.hProcess, 1000);
        WaitForSingleObject(process.hProcess, kWaitMs);
    }
    GetExitCodeProcess(process.hProcess, &refusal.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return refusal;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

TEST(SetupMessage, AModuleInUseIsNamedAndTheHostToCloseIsSaid) {
    ScratchFolder folder(L"setup-in-use");
    ASSERT_TRUE(folder.CopyIn(StagedPlayer(), L"VelaroPlugin\\RVPlayer.dll"));
    std::wstring player = folder.Path() + L"VelaroPlugin\\RVPlayer.dll";
    // Loaded here, as the running host has it loaded.
    HMODULE loaded = LoadLibraryW(player.c_str());
    ASSERT_NE(loaded, nullptr);
    std::vector<std::wstring> before = Listing(folder.Path());

    Refusal refusal = RunAndPressInstall(folder.Path());
    FreeLibrary(loaded);

    EXPECT_TRUE(Contains(refusal.text, player)) << "box: " << refusal.text.size() << " characters";
    EXPECT_TRUE(Contains(refusal.text, L"正在使用中"));
    EXPECT_TRUE(Contains(refusal.text, L"请先关闭直播软件"));
    EXPECT_TRUE(refusal.pageStayed) << "the folder page should stay for another choice";
    EXPECT_EQ(Listing(folder.Path()), before);
}

// The host's program of the other architecture, in the chosen folder.
TEST(SetupMessage, AHostOfTheOtherArchitectureIsNamedWithTheSetupToUse) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
#ifdef _WIN64
    std::wstring other = std::wstring(windows) + L"\\syswow64\\notepad.exe";
    const wchar_t* says = L"32 位程序";
    const wchar_t* use = L"-x86-setup.exe";
#else
    // A 32-bit program reaches the 64-bit system folder by this name.
    std::wstring other = std::wstring(windows) + L"\\sysnative\\notepad.exe";
    const wchar_t* says = L"64 位程序";
    const wchar_t* use = L"-x64-setup.exe";
#endif
    ScratchFolder folder(L"setup-arch");
    ASSERT_TRUE(folder.CopyIn(other, L"host.exe"));
    std::vector<std::wstring> before = Listing(folder.Path());

    Refusal refusal = RunAndPressInstall(folder.Path());

    EXPECT_TRUE(Contains(refusal.text, folder.Path() + L"host.exe")) << refusal.text.size() << " characters";
    EXPECT_TRUE(Contains(refusal.text, says));
    EXPECT_TRUE(Contains(refusal.text, use));
    EXPECT_TRUE(refusal.pageStayed);
    EXPECT_EQ(Listing(folder.Path()), before);
}

}  // namespace
