// The streamer's co-hosting console: the list of viewers who applied to link in,
// the replace-guest prompt, the fading failure tip and the not-supported panel,
// and the player that plays the linked guest's stream into the paired source.
//
// One per source, made by CreateConsoleWindow with the source's link
// (ConsoleLink.h), through which it gives its commands. The object deletes
// itself once its native window is gone. The source and its session talk to it
// only through the messages of LinkMessages.h; every payload record that
// reaches it, handled or still queued when the window goes, is freed by it.
// Everything runs on the thread that created the window.
#pragma once

#include <IRVPlayer.h>
#include <OBSApi.h>
#include <UIlib.h>

#include <string>

#include "ApplicantRecord.h"
#include "ConsoleLink.h"
#include "ConsoleRequest.h"
#include "DialogBuilderCallbackEx.h"
#include "ModuleState.h"
#include "WindowImplBaseEx.h"

class CAppliedListItemUI;
class CRvAnimalLayoutUI;

// The module's use comes first: the toolkit's parts of the window, destroyed
// before it, still reach the pictures.
class CConsoleWindow : private ConsoleModuleUse, public WindowImplBaseEx {
public:
    explicit CConsoleWindow(IConsoleLink* link);
    // Tells the link the console is gone, unless it already knows.
    ~CConsoleWindow() override;

    // The link's end: the console gives no command from now on (clicks do
    // nothing, playback has no address and no sink). Called by the link before
    // it ends or when a newer console has taken this one's place.
    void DetachLink() { m_link = nullptr; }
    IConsoleLink* Link() const { return m_link; }

    // The state the console keeps, for the export and for inspection.
    DuiLib::CListUI* ApplicantList() const { return m_list; }
    ConsoleRequest PendingOperation() const { return m_pendingOperation; }
    bool GuestLinked() const { return m_guestLinked; }
    IRVPlayer* Player() const { return m_player; }
    int CountApplicantRows() const;
    // The first row whose applicant has exactly that tavrel_id, or null.
    CAppliedListItemUI* FindApplicantRow(const std::string& tavrelId) const;
    // The applicant the keyboard's selection is on (empty: none).
    const std::string& KeySelection() const { return m_keyRowId; }

    // Set by the creator for the time of Create: the object may be deleted
    // inside Create when the native window cannot be made.
    void WatchDeletion(bool* deleted) { m_deleted = deleted; }

protected:
    LPCTSTR GetWindowClassName() const override;  // "VelaroConsole"
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"WinConsole.xml"; }
    DuiLib::UILIB_RESOURCETYPE GetResourceType() const override { return DuiLib::UILIB_ZIPRESOURCE; }
    LPCTSTR GetResourceID() const override { return MAKEINTRESOURCEW(101); }
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override { return m_builderCallback.CreateControl(pstrClass); }

private:
    // The session's messages (ConsoleWindow.cpp).
    void OnSwitchChanged(WPARAM state);
    void OnApplicantChanged(ApplicantRecord* record);
    void OnRequestResult(int outcome, ApplicantRecord* record);
    void OnPlatformState(WPARAM notDefault);
    void OnWindowInit();
    void OnDestroyWindow();
    void FreeQueuedPayloads(HWND window);

    void UpdateCaptionCount();
    void AddApplicantRow(const ApplicantRecord& record);
    void UpdateApplicantRow(const ApplicantRecord& record);
    void RemoveApplicantRow(const ApplicantRecord& record);
    void ClearApplicantRows();
    void RefreshOperateButtons();

    // The streamer's keys (ConsoleKeys.cpp): true when the key was taken.
    bool OnKeyDown(WPARAM key);
    void MoveKeySelection(int step);
    void OnFocusChanged(bool focused);
    // Draws the keyboard's selection on its row, and on no other, while the
    // window has the keyboard.
    void ShowKeySelection();

    // The streamer's actions (ConsoleActions.cpp).
    void OnRowAction(DuiLib::CControlUI* button);
    void OnConfirmReplace();
    void ShowReplacePrompt(bool show, const ApplicantRecord* record);
    void ShowFailureTip();
    void RequestOperation(CAppliedListItemUI* row, ConsoleRequest kind);
    void StartGuestPlayback();
    void StopGuestPlayback();
    static void STDCALL OnCaptionButton(int clicked, CTSTR name);

    IConsoleLink* m_link;  // null once detached or closed
    IRVPlayer* m_player = nullptr;
    DuiLib::CControlUI* m_bkFrame = nullptr;
    DuiLib::CListUI* m_list = nullptr;
    CRvAnimalLayoutUI* m_failedTipLayer = nullptr;
    DuiLib::CLabelUI* m_failedTipLabel = nullptr;
    DuiLib::CControlUI* m_ensurePanel = nullptr;
    DuiLib::CTextUI* m_ensureTip = nullptr;
    DuiLib::CButtonUI* m_continueButton = nullptr;
    DuiLib::CControlUI* m_notSupportPanel = nullptr;
    ConsoleRequest m_pendingOperation = ConsoleRequest::None;
    bool m_guestLinked = false;

    std::string m_promptApplicantId;  // whom the open replace prompt is about
    // The row the keyboard works on, by applicant, so that it stays with him
    // when his row moves; kept while the window is without the keyboard.
    std::string m_keyRowId;
    bool m_hasKeyboard = false;
    bool* m_deleted = nullptr;
    CDialogBuilderCallbackEx m_builderCallback;
};
