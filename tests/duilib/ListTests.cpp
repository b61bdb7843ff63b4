// Lists: the row template kept as markup and built again, rows joining the
// window, hot and selected backgrounds, wheel scrolling; the builder's
// callback for custom tags.
#include "DuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;
using duitest::Pixels;
using duitest::TestWindow;

namespace {

// Drives lists in real windows, some built from markup with a row template and one filled with
// rows in code. The template tests take the stored markup back from the list, wrap it in a Window
// element and build a row through a callback; the row joins the window when the list adds it. The
// scrolling tests share a fixture that adds ten rows, send wheel, move and click input, and check
// positions, selection and captured pixels. Changes to the rows need UpdateLayout before positions
// are read.
const wchar_t kTemplateList[] =
    LR"(<Window><VerticalLayout>
  <List name="list">
    <ListHeader height="20"><Label name="head" text="申请人ID" /></ListHeader>
    <Control name="sep" height="1" bkcolor="0xFFDCDCDC" />
    <ListContainerTemplate>
      <TestRow height="34">
        <HorizontalLayout>
          <Label name="label_name" textcolor="0xFF323232" text="" />
          <Button name="btn_operate" width="30" bkimage="file='img\hot.png'" />
        </HorizontalLayout>
      </TestRow>
    </ListContainerTemplate>
  </List>
</VerticalLayout></Window>)";

// A row class of the kind an application makes through the builder callback.
class CTestRowUI : public CListContainerElementUI {
public:
    int inits = 0;
    // The null check must come first, because a std::wstring can't be made from a null pointer.
    // The result goes out as LPVOID, so the caller has to cast it back to exactly CTestRowUI;
    // other names go to the base class.
    LPVOID GetInterface(LPCTSTR name) override {
        if (name && std::wstring(name) == L"TestRow") return this;
        return CListContainerElementUI::GetInterface(name);
    }
    void DoInit() override { ++inits; }
};

class RowCallback : public IDialogBuilderCallback {
public:
    // Returning null isn't a failure: for tags such as Label the builder then makes its own
    // control.
    CControlUI* CreateControl(LPCTSTR tag) override {
        return std::wstring(tag) == L"TestRow" ? new CTestRowUI : nullptr;
    }
};

std::wstring Wrap(const std::wstring& markup) {
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n" + markup + L"</Window>";
}

TestWindow::Factory RowFactory() {
    return [](const std::wstring& tag) -> CControlUI* { return tag == L"TestRow" ? new CTestRowUI : nullptr; };
}

TEST(ListTemplate, IsKeptAsMarkupAndBuildsRowsThatJoinTheWindow) {
    TestWindow window(kTemplateList, RowFactory());
    ASSERT_TRUE(window.Open(200, 200));
    auto* list = window.Find<CListUI>(L"list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 1);  // the separator; the header and the template are not items
    ASSERT_NE(list->GetHeader(), nullptr);
    EXPECT_EQ(list->GetHeader()->GetFixedHeight(), 20);

    std::wstring markup = list->GetListContainerTemplate();
    EXPECT_EQ(markup.rfind(L"<TestRow", 0), 0u) << markup;
    EXPECT_NE(markup.find(L"file='img\\hot.png'"), std::wstring::npos) << markup;

    RowCallback callback;
    CDialogBuilder builder;
    CControlUI* built = builder.Create(Wrap(markup).c_str(), nullptr, &callback);
    ASSERT_NE(built, nullptr) << builder.GetLastError().c_str();
    auto* row = static_cast<CTestRowUI*>(built->GetInterface(L"TestRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetFixedHeight(), 34);
    // Until the list adds it, the row stands alone, with no manager and no DoInit call.
    EXPECT_EQ(row->GetManager(), nullptr);
    EXPECT_EQ(row->inits, 0);
    auto* name = static_cast<CLabelUI*>(row->FindSubControl(L"label_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetTextColor(), 0xFF323232u);
    ASSERT_NE(row->FindSubControl(L"btn_operate"), nullptr);

    // Joining the window's tree initialises the row once; moving it does not again.
    ASSERT_TRUE(list->Add(row));
    EXPECT_EQ(row->inits, 1);
    EXPECT_EQ(row->GetManager(), &window.Manager());
    EXPECT_EQ(row->GetOwner(), list);
    // The row came in behind the separator; moving it to 0 pushes the separator down by the row's
    // 34 pixels, as the last check shows.
    ASSERT_TRUE(list->SetItemIndex(row, 0));
    EXPECT_EQ(row->inits, 1);
    EXPECT_EQ(row->GetIndex(), 0);
    window.Manager().UpdateLayout();
    EXPECT_EQ(row->GetPos().top, list->GetBodyPos().top);
    EXPECT_EQ(window.Find(L"sep")->GetPos().top, list->GetBodyPos().top + 34);
}

TEST(ListTemplate, EmptyTemplateAndEmptyMarkupBuildNothing) {
    CDialogBuilder builder;
    CControlUI* list = builder.Create(L"<Window><List><ListContainerTemplate></ListContainerTemplate></List></Window>");
    ASSERT_NE(list, nullptr);
    std::wstring markup = static_cast<CListUI*>(list->GetInterface(L"List"))->GetListContainerTemplate();
    EXPECT_EQ(markup, L"");
    // This control was not handed to a window or a parent, so the test has to delete it.
    delete list;
    EXPECT_EQ(builder.Create(L""), nullptr);
    EXPECT_EQ(builder.Create(Wrap(markup).c_str()), nullptr);
    EXPECT_EQ(builder.Create(L"<Window><Label"), nullptr);  // not well formed
    EXPECT_FALSE(builder.GetLastError().empty());
}

TEST(Builder, CustomTagsGoThroughTheCallbackAndUnknownTagsAreSkipped) {
    TestWindow window(
        LR"(<Window><VerticalLayout>
        <Probe name="probe" />
        <Bogus name="bogus"><Label name="lost" /></Bogus>
        <Label name="kept" />
      </VerticalLayout></Window>)",
        [](const std::wstring& tag) -> CControlUI* { return tag == L"Probe" ? new duitest::CProbeUI : nullptr; });
    ASSERT_TRUE(window.Open(100, 100));
    EXPECT_NE(window.Find(L"probe")->GetInterface(L"Probe"), nullptr);
    EXPECT_EQ(window.Find(L"bogus"), nullptr);
    EXPECT_EQ(window.Find(L"lost"), nullptr);
    ASSERT_NE(window.Find(L"kept"), nullptr);
    EXPECT_NE(window.Find(L"kept")->GetInterface(L"Label"), nullptr);
    // The names stand in document order. Label occurs once, for the kept one: the unknown element
    // is dropped with its content, so the label inside it is not asked for.
    EXPECT_EQ(window.customTagsAsked, (std::vector<std::wstring>{L"VerticalLayout", L"Probe", L"Bogus", L"Label"}));
}

// Written without the alpha byte, to match captured pixels; the markup has the same colours with
// FF in front.
const DWORD kHot = 0xFFF8E5, kSelected = 0x00FF00, kWhite = 0xFFFFFF;

// A list of ten 30-pixel rows under a 20-pixel header in a 150-pixel window.
class ScrollingList : public ::testing::Test {
protected:
    // Rows are added to an open window and then placed; Drain handles waiting messages so that
    // they don't mix with a test's own input. A fatal failure here keeps the test body from
    // running, so tests may use list without checking it.
    void SetUp() override {
        ASSERT_TRUE(window.Open(200, 150));
        list = window.Find<CListUI>(L"list");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 10; ++i) {
            auto* row = new CListContainerElementUI;
            row->SetFixedHeight(30);
            row->SetName((L"row" + std::to_wstring(i)).c_str());
            ASSERT_TRUE(list->Add(row));
        }
        window.Manager().UpdateLayout();
        duitest::Drain();
    }
    // i is the present position, not the number in the row's name, so it means another row after
    // SetItemIndex. The cast holds because the fixture adds nothing but rows of this class.
    CListContainerElementUI* Row(int i) { return static_cast<CListContainerElementUI*>(list->GetItemAt(i)); }

    TestWindow window{
        LR"(<Window><List name="list" bkcolor="0xFFFFFFFF" itemhotbkcolor="0xFFFFF8E5"
        itemselectedbkcolor="0xFF00FF00"><ListHeader height="20" bkcolor="0xFF808080" /></List></Window>)"};
    CListUI* list = nullptr;
};

TEST_F(ScrollingList, WheelScrollsTheOverflowAndTheHotRowFollowsThePointer) {
    EXPECT_EQ(list->GetScrollRange(), 300 - 130);
    const POINT pointer = {100, 60};  // over row 1
    window.MoveTo(pointer);
    EXPECT_TRUE(Row(1)->IsHot());
    Pixels pixels = window.Capture();
    EXPECT_TRUE(duitest::Near(pixels.At(pointer.x, pointer.y), kHot, 2));
    EXPECT_TRUE(duitest::Near(pixels.At(pointer.x, 90), kWhite, 0));

    window.Wheel(pointer.x, pointer.y, -WHEEL_DELTA);  // one notch down
    EXPECT_EQ(list->GetScrollPos(), 34);
    EXPECT_EQ(Row(0)->GetPos().top, 20 - 34);
    EXPECT_FALSE(Row(1)->IsHot());
    EXPECT_TRUE(Row(2)->IsHot());  // 60 - 20 + 34 = 74: row 2 is under the pointer now
    pixels = window.Capture();
    EXPECT_TRUE(duitest::Near(pixels.At(pointer.x, pointer.y), kHot, 2));
    EXPECT_TRUE(duitest::Near(pixels.At(pointer.x, 10), 0x808080, 0));  // rows stay under the header

    window.Wheel(pointer.x, pointer.y, -10 * WHEEL_DELTA);
    // Ten more notches of 34 would reach 374, but the position stops at the range, 170. The last
    // row then ends at 20 + 300 - 170 = 150, the window's bottom.
    EXPECT_EQ(list->GetScrollPos(), 170);
    EXPECT_EQ(Row(9)->GetPos().bottom, 150);
    window.Wheel(pointer.x, pointer.y, 2 * WHEEL_DELTA);
    EXPECT_EQ(list->GetScrollPos(), 170 - 68);
}

TEST_F(ScrollingList, ClickSelectsOneRowAndRowsThatFitDoNotScroll) {
    window.Click(POINT{100, 20 + 3 * 30 + 15});
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_TRUE(Row(3)->IsSelected());
    window.Click(POINT{100, 20 + 1 * 30 + 15});
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_FALSE(Row(3)->IsSelected());
    // Takes the pointer to row 4, which starts at 140, so that the hot colour can't cover the rows
    // probed next.
    window.MoveTo(100, 140);
    Pixels pixels = window.Capture();
    EXPECT_TRUE(duitest::Near(pixels.At(50, 20 + 30 + 15), kSelected, 2));
    EXPECT_TRUE(duitest::Near(pixels.At(50, 20 + 90 + 15), kWhite, 0));
    EXPECT_EQ(std::count(window.notes.begin(), window.notes.end(), L"itemselect:list"), 2);

    // Moving the selected row keeps the selection with it.
    ASSERT_TRUE(list->SetItemIndex(Row(1), 5));
    EXPECT_EQ(list->GetCurSel(), 5);
    EXPECT_EQ(Row(5)->GetIndex(), 5);

    while (list->GetCount() > 3) ASSERT_TRUE(list->RemoveAt(list->GetCount() - 1));
    window.Manager().UpdateLayout();
    // Rows 0 to 2 are left, 90 pixels in a body of 130, so nothing overflows and the wheel has no
    // effect.
    EXPECT_EQ(list->GetScrollRange(), 0);
    window.Wheel(100, 60, -WHEEL_DELTA);
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_EQ(Row(0)->GetPos().top, 20);
}

}  // namespace
