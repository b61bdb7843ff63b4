// The window base: the skin from the package in the program's resource, the
// initialisation hooks and notifications, closing; and the console skin
// itself built and laid out by the toolkit.
#include "DuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;
using duitest::TestWindow;

namespace {

// Opens real windows on a packaged skin, a short markup and the console's skin, and checks them
// through counters, recorded notifications and control positions. The first test goes from
// creation to first paint to repaint, so the order of its calls is part of what it proves. The
// second registers its handlers, opens, clicks and closes. The third makes a row from the list's
// template, adds it, and compares its cells with the header's columns after a layout.
int CountOf(const std::vector<std::wstring>& list, const std::wstring& value) {
    return static_cast<int>(std::count(list.begin(), list.end(), value));
}

TEST(WindowBase, BuildsTheSkinFromThePackageInTheModuleResource) {
    TestWindow window(L"package.xml");
    ASSERT_TRUE(
        window.Create(nullptr, L"", WS_POPUP, 0, duitest::kLeft, duitest::kTop, 0, 0));  // no size: the layout's
    EXPECT_TRUE(CPaintManagerUI::HasResourceZip());
    EXPECT_EQ(std::wstring(CPaintManagerUI::GetResourcePath()), CPaintManagerUI::GetInstancePath() + L"skin\\");
    EXPECT_EQ(window.initWindowCalls, 1);
    ASSERT_NE(window.Find(L"nine"), nullptr);
    SIZE client = window.Manager().GetClientSize();
    EXPECT_EQ(client.cx, 240);
    EXPECT_EQ(client.cy, 160);

    ASSERT_EQ(window.Manager().GetFontCount(), 2);
    LOGFONTW font = {};
    // lfHeight is negative when it gives the character height rather than the cell height, so -18
    // is a font 18 pixels high.
    GetObjectW(window.Manager().GetFont(1), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -18);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"微软雅黑");
    GetObjectW(window.Manager().GetFont(-1), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -12);

    // "windowinit" comes with the first paint, once.
    duitest::Drain();
    // The window was created without WS_VISIBLE, so handling its messages brings no paint and the
    // notification must still be missing.
    EXPECT_EQ(CountOf(window.notes, L"windowinit:root"), 0);
    window.ShowWindow(true, false);
    duitest::Drain();
    EXPECT_EQ(CountOf(window.notes, L"windowinit:root"), 1);
    // A forced second paint must not send it again.
    window.Manager().Invalidate();
    window.Manager().UpdateNow();
    EXPECT_EQ(CountOf(window.notes, L"windowinit:root"), 1);
    EXPECT_EQ(window.initWindowCalls, 1);
}

TEST(WindowBase, NotificationMapPicksTypeAndSenderAndCloseEndsTheWindow) {
    TestWindow window(
        LR"(<Window><HorizontalLayout name="root">
        <Button name="btn" /><Button name="other" /></HorizontalLayout></Window>)");
    int inits = 0, btnClicks = 0, anyClicks = 0;
    // Has to be registered before Open, which already brings this notification: the count is 1 as
    // soon as Open returns.
    window.AddNotifyHandler(L"windowinit", nullptr, [&](TNotifyUI&) { ++inits; });
    window.AddNotifyHandler(L"click", L"btn", [&](TNotifyUI&) { ++btnClicks; });
    window.AddNotifyHandler(L"click", L"", [&](TNotifyUI&) { ++anyClicks; });
    ASSERT_TRUE(window.Open(200, 60));
    EXPECT_EQ(inits, 1);
    window.Click(TestWindow::Center(window.Find(L"btn")));
    window.Click(TestWindow::Center(window.Find(L"other")));
    // The handler bound to btn runs for one of the two clicks, the other click handler for both.
    EXPECT_EQ(btnClicks, 1);
    EXPECT_EQ(anyClicks, 2);
    EXPECT_EQ(window.clicked, (std::vector<std::wstring>{L"btn", L"other"}));

    window.Close();
    // Messages are pumped until the handle is gone, since the window needn't have ended when Close
    // returns; the limit keeps a window that stays from hanging the run.
    EXPECT_TRUE(duitest::PumpUntil([&] { return window.Hwnd() == nullptr; }, 5000));
}

// Stand-ins for the application's two custom controls of the console skin.
class CRowStandIn : public CListContainerElementUI {};
class CFadeStandIn : public CContainerUI {};

TEST(ConsoleSkin, BuildsAndLaysOutWithItsHeaderColumnsMatchingItsRows) {
    // Null for other tags leaves them to the toolkit's own controls.
    TestWindow window(L"WinConsole.xml", [](const std::wstring& tag) -> CControlUI* {
        if (tag == L"AppliedListItem") return new CRowStandIn;
        if (tag == L"RvAnimalLayout") return new CFadeStandIn;
        return nullptr;
    });
    ASSERT_TRUE(window.Open(200, 400));
    for (const wchar_t* name : {L"image_bk_frame", L"list_applied", L"AFrameOperateFailed", L"VFrameEnsureLinkOther",
                                L"label_ensuretip", L"btn_continue_link", L"labe_failed_tip",
                                L"VFrameNotSupportPlatform", L"btn_cancel_link", L"btn_not_support_help"}) {
        EXPECT_NE(window.Find(name), nullptr) << testing::PrintToString(std::wstring(name));
    }
    EXPECT_EQ(window.Manager().GetFontCount(), 4);
    EXPECT_EQ(window.Manager().GetDefaultLinkFontColor(), 0xFF4AB0DEu);
    for (const wchar_t* name : {L"AFrameOperateFailed", L"VFrameEnsureLinkOther", L"VFrameNotSupportPlatform"}) {
        EXPECT_TRUE(window.Find(name)->IsFloat());
        EXPECT_FALSE(window.Find(name)->IsVisible());
    }

    auto* list = window.Find<CListUI>(L"list_applied");
    ASSERT_EQ(list->GetCount(), 2);  // the two separators
    CDialogBuilder builder;
    std::wstring markup = list->GetListContainerTemplate();
    // This builder is separate from the one behind the window, so it needs its own way to make the
    // template's custom row.
    class Callback : public IDialogBuilderCallback {
    public:
        CControlUI* CreateControl(LPCTSTR tag) override {
            return std::wstring(tag) == L"AppliedListItem" ? new CRowStandIn : nullptr;
        }
    } callback;
    CControlUI* row = builder.Create(
        (L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n" + markup + L"</Window>").c_str(), nullptr,
        &callback);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(list->Add(row));
    // The new row has to be laid out before its cells can be compared with the header's columns.
    window.Manager().UpdateLayout();

    CListHeaderUI* header = list->GetHeader();
    ASSERT_EQ(header->GetCount(), 5);
    EXPECT_EQ(header->GetPos().bottom - header->GetPos().top, 32);
    auto column = [&](int i) { return header->GetItemAt(i)->GetPos(); };
    auto* rowContainer = static_cast<CContainerUI*>(row->GetInterface(L"Container"));
    CControlUI* name = rowContainer->FindSubControl(L"label_name");
    CControlUI* speed = rowContainer->FindSubControl(L"label_speed");
    CControlUI* status = rowContainer->FindSubControl(L"TFrameStatus");
    EXPECT_EQ(column(4).right - column(4).left, 84);
    EXPECT_EQ(column(2).right - column(2).left, 82);
    EXPECT_EQ(column(1).right - column(1).left, 1);
    EXPECT_EQ(name->GetPos().left, column(0).left);
    // In a list 200 wide with one-pixel rules, the status column starts at 116 and the speed
    // column ends at 115. The row has no rule there, so its speed cell reaches 116, one further.
    EXPECT_EQ(speed->GetPos().right, column(2).right + 1);  // the header's rules sit between the columns
    EXPECT_EQ(status->GetPos().right, column(4).right);
    EXPECT_EQ(row->GetPos().bottom - row->GetPos().top, 34);
    // The operate button: 16 in from the tab's sides, 6 down, 22 high.
    CControlUI* button = rowContainer->FindSubControl(L"btn_operate");
    auto* tab = static_cast<CTabLayoutUI*>(status->GetInterface(L"TabLayout"));
    // Selecting the button hides the status label, and the layout that follows gives the button
    // its place. With a tab 84 wide, 16 on both sides leaves it 52.
    ASSERT_TRUE(tab->SelectItem(button));
    window.Manager().UpdateLayout();
    EXPECT_EQ(button->GetPos().left, status->GetPos().left + 16);
    EXPECT_EQ(button->GetPos().right, status->GetPos().right - 16);
    EXPECT_EQ(button->GetPos().top, status->GetPos().top + 6);
    EXPECT_EQ(button->GetPos().bottom - button->GetPos().top, 22);
    EXPECT_FALSE(rowContainer->FindSubControl(L"label_status")->IsVisible());
}

}  // namespace
