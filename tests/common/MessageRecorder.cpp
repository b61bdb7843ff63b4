#include "MessageRecorder.h"

#include "LinkMessages.h"

namespace {

const wchar_t kRecorderClass[] = L"VelaroTestConsole";

void RegisterRecorderClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kRecorderClass;
    registered = RegisterClassW(&wc) != 0;
}

}  // namespace

CMessageRecorder::CMessageRecorder() {
    RegisterRecorderClass(&CMessageRecorder::WindowProc);
    // Not WS_VISIBLE: a real top-level window that is never shown.
    m_window = CreateWindowExW(0, kRecorderClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), this);
}

CMessageRecorder::~CMessageRecorder() { Destroy(); }

void CMessageRecorder::Destroy() {
    if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
}

void CMessageRecorder::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK CMessageRecorder::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CMessageRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message >= WM_LINK_SWITCH_CHANGED && message <= WM_LINK_PLATFORM_STATE) {
        ReceivedMessage received;
        received.message = message;
        received.wParam = wParam;
        if (message == WM_LINK_APPLICANT_CHANGED || message == WM_LINK_REQUEST_RESULT) {
            if (auto* payload = reinterpret_cast<ApplicantRecord*>(lParam)) {
                received.hasPayload = true;
                received.payload = *payload;
                FreeLinkPayload(payload);
            }
        }
        self->m_messages.push_back(received);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
