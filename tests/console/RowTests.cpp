// Applicant rows: built from the skin's row template, filled from records, and
// turned by the pointer between their status text and their operate button.
#include "ConsoleTestSupport.h"

#include "ApplicantRows.h"
#include "AppliedListItemUI.h"
#include "DialogBuilderCallbackEx.h"
#include "LinkMessages.h"
#include "RvAnimalLayoutUI.h"
#include "TestText.h"
#include "TextCodec.h"

using namespace console_testing;

namespace {

template <class T>
std::unique_ptr<T> Own(DuiLib::CControlUI* control) {
    return std::unique_ptr<T>(static_cast<T*>(control));
}

}  // namespace

TEST(RowBuilding, MarkupIsWrappedAsALayoutDocumentUnchanged) {
    EXPECT_EQ(MarkupDocument(L"<Label text=\"%s %d\"/>"),
              L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n<Label text=\"%s %d\"/></Window>");
    auto label = Own<DuiLib::CControlUI>(BuildControlFromMarkup(L"<Label text=\"%s %d\"/>"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), L"%s %d");  // the markup is never used as a format
}

TEST(RowBuilding, EmptyOrForeignTemplatesBuildNoRow) {
    EXPECT_EQ(BuildControlFromMarkup(L""), nullptr);
    EXPECT_EQ(BuildControlFromMarkup(nullptr), nullptr);
    EXPECT_EQ(CreateApplicantRow(nullptr), nullptr);

    DuiLib::CListUI list;
    EXPECT_EQ(CreateApplicantRow(&list), nullptr);  // no template at all
    list.SetListContainerTemplate(L"<Label name=\"not_a_row\" />");
    EXPECT_EQ(CreateApplicantRow(&list), nullptr);
    list.SetListContainerTemplate(L"<AppliedListItem height=\"34\"><Label name=\"label_name\"/></AppliedListItem>");
    auto row = Own<CAppliedListItemUI>(CreateApplicantRow(&list));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetFixedHeight(), 34);
}

TEST(RowBuilding, CustomTagsMakeTheSystemsControls) {
    CDialogBuilderCallbackEx callback;
    auto row = Own<DuiLib::CControlUI>(callback.CreateControl(L"AppliedListItem"));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetClass(), L"AppliedListItemUI");
    EXPECT_EQ(row->GetInterface(L"AppliedListItem"), row.get());
    EXPECT_NE(row->GetInterface(L"ListItem"), nullptr);  // still selected and highlighted by its list
    EXPECT_EQ(static_cast<CAppliedListItemUI*>(row.get())->Record(), nullptr);

    auto tip = Own<CRvAnimalLayoutUI>(callback.CreateControl(L"RvAnimalLayout"));
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->GetClass(), L"RvAnimalLayoutUI");
    EXPECT_EQ(tip->GetInterface(L"RvAnimalLayout"), tip.get());
    EXPECT_NE(tip->GetInterface(L"Container"), nullptr);
    EXPECT_EQ(tip->DisplayDurationMs(), 600);
    EXPECT_EQ(tip->FadeDurationMs(), 2000);

    for (const wchar_t* tag : {L"Label", L"List", L"Window", L"appliedlistitem", L""})
        EXPECT_EQ(callback.CreateControl(tag), nullptr) << tag;

    auto timed = Own<CRvAnimalLayoutUI>(
        BuildControlFromMarkup(L"<RvAnimalLayout displayduration=\"abc\" hideanimalduration=\"400\"/>"));
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->DisplayDurationMs(), 0);
    EXPECT_EQ(timed->FadeDurationMs(), 400);
}

class RowTest : public ConsoleTest {
protected:
    // A row of the skin's template in the console's list (so it is initialised).
    CAppliedListItemUI* AddTemplateRow() {
        CAppliedListItemUI* row = CreateApplicantRow(m_console->ApplicantList());
        if (row && !m_console->ApplicantList()->Add(row)) return nullptr;
        return row;
    }
};

TEST_F(RowTest, TheSkinsTemplateBuildsARowWithItsFiveNamedChildren) {
    std::unique_ptr<CAppliedListItemUI> row(CreateApplicantRow(m_console->ApplicantList()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetInterface(L"AppliedListItem"), row.get());
    EXPECT_EQ(row->GetFixedHeight(), 34);
    EXPECT_EQ(row->GetParent(), nullptr);  // unattached
    for (const wchar_t* name : {L"label_name", L"label_speed", L"TFrameStatus", L"label_status", L"btn_operate"})
        EXPECT_NE(row->FindSubControl(name), nullptr) << name;
}

TEST_F(RowTest, EachStatusShowsItsTextColourAndOperation) {
    CAppliedListItemUI* row = AddTemplateRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->NameLabel() && row->SpeedLabel() && row->StatusLabel() && row->OperateButton() &&
                row->StatusTab());
    // Without a record: three empty texts, the status label shown.
    EXPECT_EQ(row->NameLabel()->GetText(), L"");
    EXPECT_EQ(row->SpeedLabel()->GetText(), L"");
    EXPECT_EQ(row->StatusLabel()->GetText(), L"");
    EXPECT_EQ(row->StatusTab()->GetCurSel(), 0);
    EXPECT_FALSE(row->NameLabel()->IsMouseEnabled());

    const DWORD grey = 0xFF969696, green = 0xFF1E9E49;
    struct Case {
        int status;
        const wchar_t* text;
        DWORD colour;
        const wchar_t* button;
    } cases[] = {
        {0, L"[申请中]", grey, L"接入"},
        {1, L"[连线中]", green, L"断开"},
        {2, L"[拒绝]", grey, L""},
        {3, L"[被踢]", grey, L""},
        {4, L"[连接超时]", grey, L""},
        {5, L"[连线中]", green, L"断开"},
        {6, L"[已下麦]", grey, L""},
        {7, L"[已退出]", grey, L""},
        {8, L"", grey, L""},
        {-1, L"", grey, L""},
    };
    ApplicantRecord record;
    record.tavrel_id = "90001";
    record.user_nickname = testing_support::Utf8(L"小明");
    record.speed = 125;
    const ApplicantRecord* copy = nullptr;
    for (const Case& c : cases) {
        record.status = c.status;
        row->SetRecord(&record);
        if (!copy) copy = row->Record();
        EXPECT_EQ(row->Record(), copy) << "the first copy is reused";
        EXPECT_NE(row->Record(), &record);
        EXPECT_EQ(row->StatusLabel()->GetText(), c.text) << c.status;
        EXPECT_EQ(row->StatusLabel()->GetTextColor(), c.colour) << c.status;
        EXPECT_EQ(row->OperateButton()->GetText(), c.button) << c.status;
        EXPECT_EQ(row->StatusTab()->GetCurSel(), 0) << c.status;
    }
    EXPECT_EQ(row->NameLabel()->GetText(), L"小明");
    EXPECT_EQ(row->SpeedLabel()->GetText(), L"1000 kb/s");  // kilobytes shown as kilobits
    // Speeds at the ends of the service's 32-bit range do not wrap.
    const struct {
        int speed;
        const wchar_t* shown;
    } speeds[] = {
        {2147483647, L"17179869176 kb/s"}, {268435456, L"2147483648 kb/s"}, {-2147483647 - 1, L"-17179869184 kb/s"}};
    for (const auto& s : speeds) {
        record.speed = s.speed;
        row->SetRecord(&record);
        EXPECT_EQ(row->SpeedLabel()->GetText(), s.shown) << s.speed;
    }
    record.speed = 125;
    row->SetRecord(&record);

    record.user_nickname = "changed";
    EXPECT_EQ(row->Record()->user_nickname, testing_support::Utf8(L"小明"));  // a copy, not the caller's record
    row->SetRecord(nullptr);
    EXPECT_EQ(row->Record()->status, -1);

    row->ShowOperating(ConsoleRequest::Connect);
    EXPECT_EQ(row->StatusLabel()->GetText(), L"正在接入");
    row->ShowOperating(ConsoleRequest::Disconnect);
    EXPECT_EQ(row->StatusLabel()->GetText(), L"正在断开");
    row->ShowOperating(ConsoleRequest::None);
    EXPECT_EQ(row->StatusLabel()->GetText(), L"");
    EXPECT_EQ(row->OperateButton()->GetText(), L"");
}

TEST_F(RowTest, PointerOverARowShowsItsButtonAndLeavingShowsTheStatusAgain) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying, "alice", 16));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying, "bob", 16));
    Drain();
    CAppliedListItemUI* a = m_console->FindApplicantRow("A");
    CAppliedListItemUI* b = m_console->FindApplicantRow("B");
    ASSERT_TRUE(a && b);

    Hover("A");
    EXPECT_EQ(a->StatusTab()->GetCurSel(), 1);
    EXPECT_TRUE(a->OperateButton()->IsVisible());
    EXPECT_EQ(a->OperateButton()->GetText(), L"接入");
    EXPECT_TRUE(a->IsHot());
    EXPECT_EQ(b->StatusTab()->GetCurSel(), 0);
    // The list's hot colour under the row's name.
    Pixels hot = Capture(m_hwnd);
    EXPECT_EQ(hot.At(4, a->GetPos().top + 3), 0xFFF8E5u);

    Hover("B");  // from one row straight onto the next
    EXPECT_EQ(a->StatusTab()->GetCurSel(), 0);
    EXPECT_EQ(b->StatusTab()->GetCurSel(), 1);

    HoverHeader();
    EXPECT_EQ(b->StatusTab()->GetCurSel(), 0);
    EXPECT_TRUE(b->StatusLabel()->IsVisible());
    EXPECT_EQ(b->StatusLabel()->GetText(), L"[申请中]");

    // A request under way: its text is what the row shows once the pointer goes.
    ClickOperate("A");
    EXPECT_EQ(a->StatusTab()->GetCurSel(), 1);
    HoverHeader();
    EXPECT_EQ(a->StatusTab()->GetCurSel(), 0);
    EXPECT_EQ(a->StatusLabel()->GetText(), L"正在接入");
}
