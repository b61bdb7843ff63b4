// The streamer's actions on the console: connect and disconnect from a row, the
// replace-guest prompt, the failure tip, the help page, and the guest's playback.
#include "ConsoleWindow.h"

#include "AppliedListItemUI.h"
#include "HelpPage.h"
#include "ModuleState.h"
#include "RvAnimalLayoutUI.h"
#include "ModuleLog.h"
#include "TextCodec.h"

#include <cwchar>

namespace {

// Longer nicknames are cut so that the question still fits the prompt.
const size_t kPromptNicknameLength = 20;
// What the player buffers of the guest's stream before it shows a picture.
const int kPlayerBufferMs = 500;

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The first `characters` characters of a UTF-16 text and "..." when there are
// more; a surrogate pair (an emoji, say) is one character and stays whole.
std::wstring CutToCharacters(const std::wstring& text, size_t characters) {
    size_t at = 0;
    for (size_t counted = 0; at < text.size(); ++counted) {
        if (counted == characters) return text.substr(0, at) + L"...";
        at += IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]) ? 2 : 1;
    }
    return text;
}

bool NameIs(DuiLib::CControlUI* control, const wchar_t* name) { return control && control->GetName() == name; }

}  // namespace

void CConsoleWindow::OnClick(DuiLib::TNotifyUI& msg) {
    DuiLib::CControlUI* sender = msg.pSender;
    if (!sender) return;
    if (NameIs(sender, L"btn_operate")) {
        OnRowAction(sender);
    } else if (NameIs(sender, L"btn_not_support_help")) {
        IConsoleLink* link = m_link;
        OpenHelpPage(link ? link->HelpPage() : HelpPageSettingsOfAnyConsole());
    } else if (sender == m_continueButton) {
        OnConfirmReplace();
        ShowReplacePrompt(false, nullptr);
    } else if (NameIs(sender, L"btn_cancel_link")) {
        ShowReplacePrompt(false, nullptr);
    }
}

// The host calls it with the flag and the name only, and may keep the button
// after the window is gone: it needs nothing of the window.
void STDCALL CConsoleWindow::OnCaptionButton(int clicked, CTSTR name) {
    if (!clicked || !name || std::wcscmp(name, L"btn_help") != 0) return;
    OpenHelpPage(HelpPageSettingsOfAnyConsole());
}

void CConsoleWindow::OnRowAction(DuiLib::CControlUI* button) {
    CAppliedListItemUI* row = CAppliedListItemUI::Holding(button->GetParent());
    if (!row || !row->Record()) return;
    if (!m_link) return;
    switch (row->Action()) {
    case ConsoleRequest::Connect:
        if (m_guestLinked) {
            ShowReplacePrompt(true, row->Record());
            return;
        }
        RequestOperation(row, ConsoleRequest::Connect);
        break;
    case ConsoleRequest::Disconnect: RequestOperation(row, ConsoleRequest::Disconnect); break;
    case ConsoleRequest::None: break;
    }
}

// Every operate button is disabled until the session answers with a result.
void CConsoleWindow::RequestOperation(CAppliedListItemUI* row, ConsoleRequest kind) {
    // Without a link nothing would be sent, and nothing would ever answer the
    // pending request: the buttons would stay disabled for good.
    if (!m_link) return;
    m_pendingOperation = kind;
    RefreshOperateButtons();
    row->ShowOperating(kind);
    const std::string applicant = row->Record()->tavrel_id;  // the source may post back at once
    const LinkOperation operation = kind == ConsoleRequest::Connect ? LinkOperation::Connect
                                                                    : LinkOperation::Disconnect;
    if (IConsoleLink* link = m_link) link->RequestStatusChange(operation, applicant);
}

void CConsoleWindow::OnConfirmReplace() {
    CAppliedListItemUI* row = FindApplicantRow(m_promptApplicantId);
    if (!row || !row->Record()) return;
    RequestOperation(row, ConsoleRequest::Connect);
}

void CConsoleWindow::ShowReplacePrompt(bool show, const ApplicantRecord* record) {
    if (!m_ensurePanel) return;
    if (!show || !record) {
        m_ensurePanel->SetVisible(false);
        return;
    }
    // The nickname is UTF-8 as the service sent it: emoji and every other
    // character stay, whatever the ANSI code page holds.
    const std::wstring nickname = CutToCharacters(Utf8ToWide(record->user_nickname), kPromptNicknameLength);
    if (m_ensureTip) m_ensureTip->SetText((L"是否由\"" + nickname + L"\"取代线上正在双屏互动的嘉宾 ?").c_str());
    m_promptApplicantId = record->tavrel_id;
    if (m_bkFrame) m_ensurePanel->SetPos(m_bkFrame->GetPos());
    m_ensurePanel->SetVisible(true);
}

void CConsoleWindow::ShowFailureTip() {
    if (m_failedTipLabel) {
        if (m_pendingOperation == ConsoleRequest::Connect) m_failedTipLabel->SetText(L"接入失败...");
        else if (m_pendingOperation == ConsoleRequest::Disconnect) m_failedTipLabel->SetText(L"断开失败...");
    }
    if (!m_failedTipLayer) return;
    if (m_list) m_failedTipLayer->SetPos(m_list->GetPos());
    m_failedTipLayer->ShowAnimated();
}

// ------------------------------------------------------------ playback

void CConsoleWindow::StartGuestPlayback() {
    if (m_player) StopGuestPlayback();
    IRVPlayer* player = nullptr;
    if (PFN_CreatePlayerInstance create = Module().createPlayer) create(&player, m_hWnd, 0, kPlayerBufferMs);
    m_player = player;
    std::string url;
    if (m_link) {
        if (m_player) m_player->SetCallback(m_link->PlayerSink());
        url = m_link->GuestPlayUrl();
    }
    if (url.empty()) {
        LogError(std::wstring(L"Play url empty."));
        return;
    }
    if (m_player) m_player->Play(url.c_str(), 2);
}

// The player is forgotten first: a stop that lets other messages in cannot
// come back here for the same instance.
void CConsoleWindow::StopGuestPlayback() {
    IRVPlayer* player = m_player;
    if (!player) return;
    m_player = nullptr;
    player->StopPlay();
    player->SetCallback(nullptr);
    if (PFN_PurePlayerInstance pure = Module().purePlayer) pure(player);
    // A playback that had already ended as lost (the platform dropped the
    // guest's stream before the session told us he is gone) gets no "stopped"
    // from StopPlay, and the source would keep his last picture on air. The
    // console closed his stream, so the source hears it was stopped, whatever
    // the player said last; a second "stopped" changes nothing there.
    if (m_link)
        if (IRVPlayerCallback* sink = m_link->PlayerSink()) sink->OnPlayerEvent(RVPLAYER_EVENT_STOPPED, 0, 0, 0);
}
