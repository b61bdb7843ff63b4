// One row of the console's applicant list: the applicant's nickname, measured
// bandwidth and link status, and, while the pointer is over the row or the
// keyboard has selected it, the button of the operation his status allows
// ("接入" connects, "断开" disconnects).
//
// Made by the "AppliedListItem" tag of the row template; owned by the list it
// is added to. Keeps its own deep copy of the applicant's record (host
// allocator), never a pointer to the caller's. The child controls belong to the
// row's tree; the pointers to them are looked up when the row joins a window.
#pragma once

#include <UIlib.h>

#include "ApplicantRecord.h"
#include "ConsoleRequest.h"

class CAppliedListItemUI : public DuiLib::CListContainerElementUI {
public:
    CAppliedListItemUI() = default;
    ~CAppliedListItemUI() override;

    LPCTSTR GetClass() const override;               // "AppliedListItemUI"
    LPVOID GetInterface(LPCTSTR pstrName) override;  // adds "AppliedListItem"

    // The row that `control` is, or null (also for null).
    static CAppliedListItemUI* Of(DuiLib::CControlUI* control);
    // The row that holds `control` (a control inside it, or the row itself), or null.
    static CAppliedListItemUI* Holding(DuiLib::CControlUI* control);
    void DoInit() override;
    // Pointer over the row: the operate button; pointer gone: the status text
    // (the button stays while the keyboard's selection is on the row).
    void DoEvent(DuiLib::TEventUI& event) override;
    // The keyboard's selection drawn as the pointer's hover is: the hot
    // background and the operate button.
    void PaintBkColor(HDC hDC) override;
    void SetKeySelected(bool selected);
    bool IsKeySelected() const { return m_keySelected; }

    // Copies the record (null: nothing happens) and shows it.
    void SetRecord(const ApplicantRecord* record);
    // Fills the labels and the button text from the record copy.
    void RefreshLabels();
    // The status text of a request under way: "正在接入", "正在断开", or empty
    // for none.
    void ShowOperating(ConsoleRequest kind);

    // The row's copy, null until the first SetRecord.
    const ApplicantRecord* Record() const { return m_record; }
    // What the operate button asks for, by the applicant's status (None
    // without a record).
    ConsoleRequest Action() const;
    DuiLib::CLabelUI* NameLabel() const { return m_nameLabel; }
    DuiLib::CLabelUI* SpeedLabel() const { return m_speedLabel; }
    DuiLib::CLabelUI* StatusLabel() const { return m_statusLabel; }
    DuiLib::CButtonUI* OperateButton() const { return m_operateButton; }
    DuiLib::CTabLayoutUI* StatusTab() const { return m_statusTab; }

    // What a status shows: label text and colour, the operation's button text
    // and the request that button makes.
    struct StatusLook {
        const wchar_t* text;
        DWORD color;
        const wchar_t* button;
        ConsoleRequest action;
    };
    static StatusLook LookOf(int status);

private:
    // The status text, or the button while the keyboard's selection is here.
    void ShowRestingLook();

    ApplicantRecord* m_record = nullptr;
    DuiLib::CLabelUI* m_nameLabel = nullptr;
    DuiLib::CLabelUI* m_speedLabel = nullptr;
    DuiLib::CLabelUI* m_statusLabel = nullptr;
    DuiLib::CButtonUI* m_operateButton = nullptr;
    DuiLib::CTabLayoutUI* m_statusTab = nullptr;
    bool m_keySelected = false;
};
