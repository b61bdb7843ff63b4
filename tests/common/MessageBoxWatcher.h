// Finds, reads and closes real message boxes shown by code under test, also
// while that code holds the loader lock (a box shown while a module attaches).
// The watching thread sets up its user32 state before the load and finds the
// box with FindWindowExW; EnumWindows would hang on it under Wine.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
};

class MessageBoxWatcher {
public:
    MessageBoxWatcher() {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, ready] { Watch(ready); });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~MessageBoxWatcher() { Stop(); }

    // Stops watching (after one last look) and answers every box seen.
    std::vector<SeenMessageBox> Stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }

    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

private:
    void Watch(HANDLE ready) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        WarmUp();
        SetEvent(ready);
        for (;;) {
            bool stopping = m_stop;
            while (HWND box = FindOwnBox()) {
                if (!CloseBox(box)) break;
            }
            if (stopping) return;
            Sleep(20);
        }
    }

    // The box the module shows while it is being loaded is up while the loader
    // lock is held, and 32-bit Wine resolves some of the window functions'
    // imports on their first call in a thread, under that lock (seen: the
    // watcher waited for it until the test timed out). Make every call once
    // before anything is loaded.
    static void WarmUp() {
        FindOwnBox();
        HWND desktop = GetDesktopWindow();
        wchar_t buffer[8] = {};
        GetWindowTextW(desktop, buffer, 8);
        GetDlgItemTextW(desktop, 0xFFFF, buffer, 8);
        IsWindow(desktop);
    }

    // Other test programs show boxes on the same desktop at the same time.
    static HWND FindOwnBox() {
        HWND box = nullptr;
        while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(box, &process);
            if (process == GetCurrentProcessId()) return box;
        }
        return nullptr;
    }

    bool CloseBox(HWND box) {
        SeenMessageBox seen;
        wchar_t buffer[1024] = {};
        GetWindowTextW(box, buffer, 1024);
        seen.caption = buffer;
        buffer[0] = 0;
        // The text of a message box is its static control with id 0xFFFF.
        GetDlgItemTextW(box, 0xFFFF, buffer, 1024);
        seen.text = buffer;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_seen.push_back(seen);
        }
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
        return !IsWindow(box);
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<SeenMessageBox> m_seen;
};

}  // namespace testing_support
