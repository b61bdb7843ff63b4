#include "AppliedListItemUI.h"

#include "LinkMessages.h"
#include "TextCodec.h"

#include <cwchar>
#include <string>

namespace {

const DWORD kGrey = 0xFF969696;
const DWORD kGreen = 0xFF1E9E49;

const wchar_t kRowInterface[] = L"AppliedListItem";

template <class T>
T* Child(DuiLib::CContainerUI* row, const wchar_t* name, const wchar_t* kind) {
    DuiLib::CControlUI* control = row->FindSubControl(name);
    return control ? static_cast<T*>(control->GetInterface(kind)) : nullptr;
}

}  // namespace

CAppliedListItemUI::~CAppliedListItemUI() { FreeLinkPayload(m_record); }

LPCTSTR CAppliedListItemUI::GetClass() const { return L"AppliedListItemUI"; }

LPVOID CAppliedListItemUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, kRowInterface) == 0) return this;
    return CListContainerElementUI::GetInterface(pstrName);
}

CAppliedListItemUI* CAppliedListItemUI::Of(DuiLib::CControlUI* control) {
    return control ? static_cast<CAppliedListItemUI*>(control->GetInterface(kRowInterface)) : nullptr;
}

CAppliedListItemUI* CAppliedListItemUI::Holding(DuiLib::CControlUI* control) {
    for (DuiLib::CControlUI* up = control; up; up = up->GetParent()) {
        if (CAppliedListItemUI* row = Of(up)) return row;
    }
    return nullptr;
}

CAppliedListItemUI::StatusLook CAppliedListItemUI::LookOf(int status) {
    switch (status) {
    case kApplying: return {L"[申请中]", kGrey, L"接入", ConsoleRequest::Connect};
    case kLinked:
    case kLinkedAlt: return {L"[连线中]", kGreen, L"断开", ConsoleRequest::Disconnect};
    case kRejected: return {L"[拒绝]", kGrey, L"", ConsoleRequest::None};
    case kKicked: return {L"[被踢]", kGrey, L"", ConsoleRequest::None};
    case kTimedOut: return {L"[连接超时]", kGrey, L"", ConsoleRequest::None};
    case kLeftLink: return {L"[已下麦]", kGrey, L"", ConsoleRequest::None};
    case kQuit: return {L"[已退出]", kGrey, L"", ConsoleRequest::None};
    default: return {L"", kGrey, L"", ConsoleRequest::None};
    }
}

ConsoleRequest CAppliedListItemUI::Action() const {
    return m_record ? LookOf(m_record->status).action : ConsoleRequest::None;
}

void CAppliedListItemUI::DoInit() {
    CListContainerElementUI::DoInit();
    m_nameLabel = Child<DuiLib::CLabelUI>(this, L"label_name", L"Label");
    m_speedLabel = Child<DuiLib::CLabelUI>(this, L"label_speed", L"Label");
    m_statusLabel = Child<DuiLib::CLabelUI>(this, L"label_status", L"Label");
    m_operateButton = Child<DuiLib::CButtonUI>(this, L"btn_operate", L"Button");
    m_statusTab = Child<DuiLib::CTabLayoutUI>(this, L"TFrameStatus", L"TabLayout");
    // The row itself takes the pointer over its texts, so that it is the row
    // that turns hot and shows its button.
    for (DuiLib::CLabelUI* label : {m_nameLabel, m_speedLabel, m_statusLabel}) {
        if (label) label->SetMouseEnabled(false);
    }
    ShowRestingLook();
    RefreshLabels();
}

void CAppliedListItemUI::DoEvent(DuiLib::TEventUI& event) {
    if (event.Type == DuiLib::UIEVENT_MOUSELEAVE) {
        ShowRestingLook();
    } else if (event.Type == DuiLib::UIEVENT_MOUSEENTER) {
        if (m_statusTab && m_operateButton) m_statusTab->SelectItem(m_operateButton);
    }
    CListContainerElementUI::DoEvent(event);
}

void CAppliedListItemUI::ShowRestingLook() {
    if (!m_statusTab) return;
    if (m_keySelected && m_operateButton) m_statusTab->SelectItem(m_operateButton);
    else if (m_statusLabel) m_statusTab->SelectItem(m_statusLabel);
}

void CAppliedListItemUI::SetKeySelected(bool selected) {
    if (m_keySelected == selected) return;
    m_keySelected = selected;
    // Under the pointer the row keeps its hover look either way.
    if (!m_bHot) ShowRestingLook();
    Invalidate();
}

void CAppliedListItemUI::PaintBkColor(HDC hDC) {
    CListContainerElementUI::PaintBkColor(hDC);
    if (m_keySelected && !m_bHot && !m_bSelected && m_pOwner)
        DuiLib::CRenderEngine::DrawColor(hDC, m_rcItem, m_pOwner->GetItemHotBkColor());
}

void CAppliedListItemUI::SetRecord(const ApplicantRecord* record) {
    if (!record) return;
    if (!m_record) m_record = NewLinkPayload();
    *m_record = *record;
    RefreshLabels();
}

void CAppliedListItemUI::RefreshLabels() {
    if (!m_record) {
        for (DuiLib::CLabelUI* label : {m_nameLabel, m_speedLabel, m_statusLabel}) {
            if (label) label->SetText(L"");
        }
        ShowRestingLook();
        return;
    }
    // UTF-8 as the service sent it, so that emoji and every other character stay.
    if (m_nameLabel) m_nameLabel->SetText(Utf8ToWide(m_record->user_nickname).c_str());
    if (m_speedLabel) {
        // Kilobytes per second shown as kilobits, in 64 bits: eight times any
        // 32-bit speed fits, so the row shows what the service sent.
        const long long kilobits = static_cast<long long>(m_record->speed) * 8;
        m_speedLabel->SetText((std::to_wstring(kilobits) + L" kb/s").c_str());
    }
    const StatusLook look = LookOf(m_record->status);
    if (m_statusLabel) {
        m_statusLabel->SetText(look.text);
        m_statusLabel->SetTextColor(look.color);
    }
    ShowRestingLook();
    if (m_operateButton) m_operateButton->SetText(look.button);
}

void CAppliedListItemUI::ShowOperating(ConsoleRequest kind) {
    if (!m_statusLabel) return;
    m_statusLabel->SetText(kind == ConsoleRequest::Connect      ? L"正在接入"
                           : kind == ConsoleRequest::Disconnect ? L"正在断开"
                                                                : L"");
}
