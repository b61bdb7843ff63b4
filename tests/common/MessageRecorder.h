// A stand-in for the console window: a real hidden top-level window of the test
// thread that records the link messages (2026 to 2030) it receives. It takes
// ownership of every payload record, copies it and frees it as the console
// window would.
#pragma once

#include <windows.h>

#include <vector>

#include "ApplicantRecord.h"

struct ReceivedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    bool hasPayload = false;
    ApplicantRecord payload;
};

class CMessageRecorder {
public:
    CMessageRecorder();
    ~CMessageRecorder();

    HWND Handle() const { return m_window; }
    void Destroy();  // the handle stays stale, as a sender would hold it

    // Dispatches whatever is queued for the test thread.
    void Pump();
    const std::vector<ReceivedMessage>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
    std::vector<ReceivedMessage> m_messages;
};
