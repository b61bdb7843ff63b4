// The console's life and the session's messages: rows added, updated, removed
// and cleared, the caption count, the not-supported panel.
#include "ConsoleWindow.h"

#include "AppliedListItemUI.h"
#include "ApplicantRows.h"
#include "LinkMessages.h"
#include "ModuleState.h"
#include "RvAnimalLayoutUI.h"

#include <string>

namespace {

template <class T>
T* Find(DuiLib::CPaintManagerUI& manager, const wchar_t* name, const wchar_t* kind) {
    // GetInterface returns a void pointer, so the cast checks nothing: kind has to name the very
    // class T stands for.
    DuiLib::CControlUI* control = manager.FindControl(name);
    return control ? static_cast<T*>(control->GetInterface(kind)) : nullptr;
}

// After the list's two one-pixel separators.
const int kFirstRowPosition = 2;

}  // namespace

// The handler is registered before the window exists, so it is in place when the toolkit announces
// windowinit.
CConsoleWindow::CConsoleWindow(IConsoleLink* link) : m_link(link) {
    AddNotifyHandler(L"windowinit", nullptr, [this](DuiLib::TNotifyUI&) { OnWindowInit(); });
}

CConsoleWindow::~CConsoleWindow() {
    // Tells a creator still inside Create that the object is gone and must not be deleted a second
    // time.
    if (m_deleted) *m_deleted = true;
    // A window that never got to WM_DESTROY (its creation failed half-way).
    if (IConsoleLink* link = m_link) {
        m_link = nullptr;
        link->ConsoleClosed(this);
    }
}

LPCTSTR CConsoleWindow::GetWindowClassName() const { return L"VelaroConsole"; }

LRESULT CConsoleWindow::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    switch (uMsg) {
    case WM_LINK_SWITCH_CHANGED: OnSwitchChanged(wParam); return 0;
    case WM_LINK_APPLICANT_CHANGED: OnApplicantChanged(reinterpret_cast<ApplicantRecord*>(lParam)); return 0;
    case WM_LINK_REQUEST_RESULT:
        OnRequestResult(static_cast<int>(wParam), reinterpret_cast<ApplicantRecord*>(lParam));
        return 0;
    // 1 starts the playback and 0 stops it; another value is swallowed without effect.
    case WM_LINK_GUEST_STREAM:
        if (wParam == 1) StartGuestPlayback();
        else if (wParam == 0) StopGuestPlayback();
        return 0;
    case WM_LINK_PLATFORM_STATE: OnPlatformState(wParam); return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam)) return 0;
        // A key the console did not take goes on to the base class, as do the focus and destroy
        // messages after the console's own work.
        break;
    case WM_SETFOCUS: OnFocusChanged(true); break;
    case WM_KILLFOCUS: OnFocusChanged(false); break;
    case WM_DESTROY: OnDestroyWindow(); break;
    default: break;
    }
    return WindowImplBaseEx::MessageHandler(uMsg, wParam, lParam, bHandled);
}

void CConsoleWindow::OnFinalMessage(HWND hWnd) {
    WindowImplBaseEx::OnFinalMessage(hWnd);
    FreeQueuedPayloads(hWnd);
    // Has to stay last, since no member may be touched after it.
    delete this;
}

// The sender cannot know that its record never arrived: whatever is still
// queued for the window is the window's to free.
void CConsoleWindow::FreeQueuedPayloads(HWND window) {
    MSG msg;
    // The filter is an inclusive range of message numbers: whatever it takes out has its lParam
    // freed as an ApplicantRecord, so a message numbered between these two must carry one as well.
    while (PeekMessageW(&msg, window, WM_LINK_APPLICANT_CHANGED, WM_LINK_REQUEST_RESULT, PM_REMOVE)) {
        FreeLinkPayload(reinterpret_cast<ApplicantRecord*>(msg.lParam));
    }
}

void CConsoleWindow::OnDestroyWindow() {
    // Must run while m_link is still set, because stopping the player also reports "stopped" to
    // the link's sink.
    StopGuestPlayback();
    // A handle that outlives its window could name another window one day: the
    // source and its session stop posting to it.
    if (IConsoleLink* link = m_link) {
        // Cleared before the call, so that ConsoleClosed is sent once: the destructor later finds
        // null and stays silent.
        m_link = nullptr;
        link->ConsoleClosed(this);
    }
}

void CConsoleWindow::InitWindow() {
    m_bkFrame = m_PaintManager.FindControl(L"image_bk_frame");
    m_list = Find<DuiLib::CListUI>(m_PaintManager, L"list_applied", L"List");
    m_failedTipLayer = Find<CRvAnimalLayoutUI>(m_PaintManager, L"AFrameOperateFailed", L"RvAnimalLayout");
    m_ensurePanel = m_PaintManager.FindControl(L"VFrameEnsureLinkOther");
    m_ensureTip = Find<DuiLib::CTextUI>(m_PaintManager, L"label_ensuretip", L"Text");
    m_continueButton = Find<DuiLib::CButtonUI>(m_PaintManager, L"btn_continue_link", L"Button");
    m_failedTipLabel = Find<DuiLib::CLabelUI>(m_PaintManager, L"labe_failed_tip", L"Label");
    m_notSupportPanel = m_PaintManager.FindControl(L"VFrameNotSupportPlatform");
    UpdateCaptionCount();
}

void CConsoleWindow::OnWindowInit() {
    if (PluginWndCallback* host = Module().wndCallback) {
        const RECT rect = {206, 10, 264, 34};
        host->AddCaptionButton(m_hWnd, L"btn_help", L"使用帮助", rect, &CConsoleWindow::OnCaptionButton, this);
    }
    // Posted rather than called, so the panel is switched by the same message that later changes
    // use. A platform value of 3 becomes 1 and shows the panel; 0 hides it.
    PostMessage(WM_LINK_PLATFORM_STATE, OBSEX_GetStreamPlatform() != 0 ? 1 : 0, 0);
}

// ------------------------------------------------------------ messages

void CConsoleWindow::OnSwitchChanged(WPARAM state) {
    // Only switching off matters here: the rows, the playback and the linked flag all go together.
    if (state != 0) return;
    ClearApplicantRows();
    StopGuestPlayback();
    m_guestLinked = false;
}

// Owns the record from here on. The rows keep deep copies, so it is freed at the end whatever the
// status, including one the switch does not know.
void CConsoleWindow::OnApplicantChanged(ApplicantRecord* record) {
    if (!record) return;
    switch (record->status) {
    case kApplying: AddApplicantRow(*record); break;
    case kLinked:
    case kLinkedAlt:
        // While this is set, a connect from a row opens the replace prompt instead of sending the
        // request at once.
        m_guestLinked = true;
        UpdateApplicantRow(*record);
        break;
    case kRejected:
    case kKicked:
    case kTimedOut:
    case kLeftLink:
    case kQuit:
        m_guestLinked = false;
        RemoveApplicantRow(*record);
        break;
    default: break;
    }
    FreeLinkPayload(record);
}

void CConsoleWindow::OnRequestResult(int outcome, ApplicantRecord* record) {
    if (!record) return;
    // Every outcome below done is a failure, also one the session never sends.
    if (outcome < static_cast<int>(RequestOutcome::Done)) {
        // Comes before the pending operation is reset, since the tip chooses between the connect
        // and the disconnect text by it. Setting the record again then replaces the "under way"
        // text on the row.
        ShowFailureTip();
        UpdateApplicantRow(*record);
    }
    m_pendingOperation = ConsoleRequest::None;
    RefreshOperateButtons();
    FreeLinkPayload(record);
}

void CConsoleWindow::OnPlatformState(WPARAM notDefault) {
    if (!m_notSupportPanel) return;
    if (m_bkFrame) m_notSupportPanel->SetPos(m_bkFrame->GetPos());
    m_notSupportPanel->SetVisible(notDefault != 0);
}

// ------------------------------------------------------------ rows

int CConsoleWindow::CountApplicantRows() const {
    if (!m_list) return 0;
    int rows = 0;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        // The separators are list items too, so GetCount would be too high: two separators and
        // three rows give 3.
        if (CAppliedListItemUI::Of(m_list->GetItemAt(i))) ++rows;
    }
    return rows;
}

// Callers keep the applicant's id and look the row up anew, because rows move and are removed
// between messages. A row that has no record yet is passed over.
CAppliedListItemUI* CConsoleWindow::FindApplicantRow(const std::string& tavrelId) const {
    if (!m_list) return nullptr;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        CAppliedListItemUI* row = CAppliedListItemUI::Of(m_list->GetItemAt(i));
        if (row && row->Record() && row->Record()->tavrel_id == tavrelId) return row;
    }
    return nullptr;
}

void CConsoleWindow::UpdateCaptionCount() {
    PluginWndCallback* host = Module().wndCallback;
    if (!host) return;
    const std::wstring caption = L"连线申请人(" + std::to_wstring(CountApplicantRows()) + L")";
    host->SetCaption(m_hWnd, caption.c_str());
}

void CConsoleWindow::AddApplicantRow(const ApplicantRecord& record) {
    CAppliedListItemUI* row = CreateApplicantRow(m_list);
    if (!row) return;
    // The row joins the list before it gets its record, because its label pointers are looked up
    // on joining a window. If the list refuses it, it is still ours to delete.
    if (!m_list->Add(row)) {
        delete row;
        return;
    }
    row->SetRecord(&record);
    if (DuiLib::CButtonUI* button = row->OperateButton())
        button->SetEnabled(m_pendingOperation == ConsoleRequest::None);
    UpdateCaptionCount();
}

void CConsoleWindow::UpdateApplicantRow(const ApplicantRecord& record) {
    CAppliedListItemUI* row = FindApplicantRow(record.tavrel_id);
    if (!row) return;
    row->SetRecord(&record);
    // The linked guest moves to the top: from position 5 his row goes to 2, right below the
    // separators. m_list cannot be null here, as the row was found in it.
    if (IsLinkedStatus(record.status)) m_list->SetItemIndex(row, kFirstRowPosition);
}

void CConsoleWindow::RemoveApplicantRow(const ApplicantRecord& record) {
    CAppliedListItemUI* row = FindApplicantRow(record.tavrel_id);
    if (!row) return;
    // The selection is held by id, so it is dropped with the row; the next Up or Down then starts
    // from an end of the list.
    if (record.tavrel_id == m_keyRowId) m_keyRowId.clear();
    m_list->Remove(row);
    UpdateCaptionCount();
}

void CConsoleWindow::ClearApplicantRows() {
    if (m_list) {
        // Runs backwards because a removal shifts the later items down. With separators at 0 and 1
        // and rows at 2 and 3, it removes 3, then 2, and leaves the separators.
        for (int i = m_list->GetCount() - 1; i >= 0; --i) {
            if (CAppliedListItemUI::Of(m_list->GetItemAt(i))) m_list->RemoveAt(i);
        }
    }
    m_keyRowId.clear();
    UpdateCaptionCount();
}

// The buttons' state follows from m_pendingOperation alone, so this has to be called after each
// change of it.
void CConsoleWindow::RefreshOperateButtons() {
    if (!m_list) return;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        CAppliedListItemUI* row = CAppliedListItemUI::Of(m_list->GetItemAt(i));
        if (row && row->OperateButton()) row->OperateButton()->SetEnabled(m_pendingOperation == ConsoleRequest::None);
    }
}
