// The session's messages to the console window. They never wait for the
// console; a failed post is logged and not retried. Each post is made under the
// session's mutex, so that none goes out once Stop has let the window go.
#include "LinkSession.h"

#include "FormatString.h"
#include "LinkMessages.h"
#include "ModuleLog.h"

void CLinkSession::NotifySwitchChanged(bool on) {
    CScopedLock hold(m_mutex);
    const HWND window = m_consoleWnd.load();
    if (window && IsWindow(window) && !PostMessageW(window, WM_LINK_SWITCH_CHANGED, on ? 1 : 0, 0))
        LogLine(std::wstring(L"error 通知 子流开关变化 异常"));
}

void CLinkSession::NotifyGuestStream(bool open) {
    CScopedLock hold(m_mutex);
    const HWND window = m_consoleWnd.load();
    if (window && !PostMessageW(window, WM_LINK_GUEST_STREAM, open ? 1 : 0, 0))
        LogLine(std::wstring(L"error 通知打开关闭 二路流失败"));
}

void CLinkSession::NotifyApplicantChanged(const ApplicantRecord& record) {
    CScopedLock hold(m_mutex);
    const HWND window = m_consoleWnd.load();
    if (window) {
        LinkPayloadHold payload(NewLinkPayload(record));
        LogLine(FormatString("stateChange ID:%s state:%d", payload->tavrel_id.c_str(), payload->status));
        if (PostMessageW(window, WM_LINK_APPLICANT_CHANGED, 0, reinterpret_cast<LPARAM>(payload.get())))
            payload.release();  // the window's now
        else LogLine(std::wstring(L"error 通知申请者状态变化 失败"));
    }
}

void CLinkSession::NotifyRequestResult(RequestOutcome outcome, const std::string& applicantId) {
    CScopedLock hold(m_mutex);
    if (m_consoleWnd.load()) NotifyRequestResult(outcome, m_book.PayloadOf(applicantId));
}

void CLinkSession::NotifyRequestResult(RequestOutcome outcome, const ApplicantRecord& record) {
    CScopedLock hold(m_mutex);
    const HWND window = m_consoleWnd.load();
    if (window) {
        LinkPayloadHold payload(NewLinkPayload(record));
        if (PostMessageW(window, WM_LINK_REQUEST_RESULT, static_cast<WPARAM>(static_cast<int>(outcome)),
                         reinterpret_cast<LPARAM>(payload.get())))
            payload.release();  // the window's now
        else LogLine(std::wstring(L"error 通知 设置申请者状态 失败"));
    }
}
