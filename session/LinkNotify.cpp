// The session's messages to the console window. They never wait for the
// console; a failed post is logged and not retried.
#include "LinkSession.h"

#include "FormatString.h"
#include "LinkMessages.h"
#include "TextCodec.h"

void CLinkSession::NotifySwitchChanged(bool on) {
    const HWND window = m_consoleWnd.load();
    if (!window || !IsWindow(window)) return;
    if (!PostMessageW(window, WM_LINK_SWITCH_CHANGED, on ? 1 : 0, 0))
        LogLine(std::wstring(L"error 通知 子流开关变化 异常"));
}

void CLinkSession::NotifyGuestStream(bool open) {
    const HWND window = m_consoleWnd.load();
    if (!window) return;
    if (!PostMessageW(window, WM_LINK_GUEST_STREAM, open ? 1 : 0, 0))
        LogLine(std::wstring(L"error 通知打开关闭 二路流失败"));
}

void CLinkSession::NotifyApplicantChanged(const ApplicantRecord& record) {
    const HWND window = m_consoleWnd.load();
    if (!window) return;
    ApplicantRecord* payload = NewLinkPayload(record);
    LogLine(FormatString("stateChange ID:%s state:%d", payload->tavrel_id.c_str(), payload->status));
    if (!PostMessageW(window, WM_LINK_APPLICANT_CHANGED, 0, reinterpret_cast<LPARAM>(payload))) {
        LogLine(std::wstring(L"error 通知申请者状态变化 失败"));
        FreeLinkPayload(payload);
    }
}

void CLinkSession::NotifyRequestResult(int outcome, const std::string& applicantId) {
    const HWND window = m_consoleWnd.load();
    if (!window) return;
    ApplicantRecord* payload = NewLinkPayload();
    Lock();
    if (const ApplicantRecord* known = FindApplicant(applicantId)) {
        *payload = *known;
    } else {
        payload->tavrel_id = applicantId;
        payload->status = 7;
    }
    Unlock();
    if (!PostMessageW(window, WM_LINK_REQUEST_RESULT, static_cast<WPARAM>(outcome),
                      reinterpret_cast<LPARAM>(payload))) {
        LogLine(std::wstring(L"error 通知 设置申请者状态 失败"));
        FreeLinkPayload(payload);
    }
}
