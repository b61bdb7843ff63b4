// The console from the keyboard, for a streamer who is talking on air and has
// no hand free for aiming at a row: Up and Down select a row, which then looks
// as under the pointer (its operate button shown), Enter works that button,
// and in the replace prompt Enter confirms and Escape cancels. Every key ends
// in the very click the mouse would make, so both ways do the same.
#include "ConsoleWindow.h"

#include "AppliedListItemUI.h"

#include <vector>

namespace {

std::vector<CAppliedListItemUI*> RowsOf(DuiLib::CListUI* list) {
    std::vector<CAppliedListItemUI*> rows;
    if (!list) return rows;
    for (int i = 0; i < list->GetCount(); ++i) {
        CAppliedListItemUI* row = CAppliedListItemUI::Of(list->GetItemAt(i));
        if (row && row->Record()) rows.push_back(row);
    }
    return rows;
}

bool Shown(DuiLib::CControlUI* control) { return control && control->IsVisible(); }

}  // namespace

bool CConsoleWindow::OnKeyDown(WPARAM key) {
    if (key == VK_TAB) {
        // The console is a window of its own: the keyboard goes back to the
        // host's window it was created for.
        if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::SetFocus(owner);
        return true;
    }
    if (Shown(m_ensurePanel)) {
        // The prompt covers the list; only its two answers are open.
        if (key == VK_RETURN) {
            if (m_continueButton) m_continueButton->Activate();
            return true;
        }
        if (key == VK_ESCAPE) {
            if (DuiLib::CControlUI* cancel = m_PaintManager.FindControl(L"btn_cancel_link")) cancel->Activate();
            return true;
        }
        return false;
    }
    // Nothing under the not-supported panel can be clicked either.
    if (Shown(m_notSupportPanel)) return false;
    if (key == VK_UP || key == VK_DOWN) {
        MoveKeySelection(key == VK_DOWN ? 1 : -1);
        return true;
    }
    if (key == VK_RETURN) {
        CAppliedListItemUI* row = m_keyRowId.empty() ? nullptr : FindApplicantRow(m_keyRowId);
        // Activate refuses a hidden or disabled button, as the mouse finds it.
        if (row && row->OperateButton()) row->OperateButton()->Activate();
        return true;
    }
    return false;
}

void CConsoleWindow::MoveKeySelection(int step) {
    const std::vector<CAppliedListItemUI*> rows = RowsOf(m_list);
    if (rows.empty()) {
        m_keyRowId.clear();
        return;
    }
    int at = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Record()->tavrel_id == m_keyRowId) at = static_cast<int>(i);
    const int last = static_cast<int>(rows.size()) - 1;
    // From nothing, Down starts at the top and Up at the bottom; the ends hold.
    int next = at < 0 ? (step > 0 ? 0 : last) : at + step;
    if (next < 0) next = 0;
    if (next > last) next = last;
    m_keyRowId = rows[next]->Record()->tavrel_id;
    if (m_list) m_list->EnsureVisible(m_list->GetItemIndex(rows[next]));
    ShowKeySelection();
}

void CConsoleWindow::OnFocusChanged(bool focused) {
    m_hasKeyboard = focused;
    ShowKeySelection();
}

void CConsoleWindow::ShowKeySelection() {
    for (CAppliedListItemUI* row : RowsOf(m_list))
        row->SetKeySelected(m_hasKeyboard && row->Record()->tavrel_id == m_keyRowId);
}
