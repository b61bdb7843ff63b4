// What lets the host run without a person: message boxes of this process
// (also one a module shows while it loads) are logged and answered, and a
// deadline ends the process if a clean exit never comes.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class CHeadlessGuard {
public:
    CHeadlessGuard() = default;
    ~CHeadlessGuard() { Stop(); }

    // Starts watching; the process is ended with exit code 3 once `deadlineMs`
    // passed. Returns when the watcher is ready to see boxes.
    void Start(DWORD deadlineMs);
    void Stop();

    CHeadlessGuard(const CHeadlessGuard&) = delete;
    CHeadlessGuard& operator=(const CHeadlessGuard&) = delete;

private:
    void Watch(HANDLE ready, DWORD deadlineMs);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
