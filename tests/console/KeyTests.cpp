// The console from the keyboard: the selection Up and Down move and how it is
// drawn, Enter on its row, and the replace prompt's Enter and Escape. The keys
// are posted to the window as the system delivers them to the focused window;
// the end-to-end test sends them as real key presses through the host.
#include "ConsoleTestSupport.h"

#include "AppliedListItemUI.h"

using namespace console_testing;

namespace {

const DWORD kHot = 0xFFF8E5;

void Key(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    Drain();
}

class ConsoleKeyTest : public ConsoleTest {
protected:
    // The row looks as under the pointer: its button and the hot background.
    bool LooksSelected(const std::string& id) {
        CAppliedListItemUI* row = m_console->FindApplicantRow(id);
        if (!row) return false;
        const Pixels shot = Capture(m_hwnd);
        const bool button = row->StatusTab()->GetCurSel() == 1 && row->OperateButton()->IsVisible();
        const bool hot = shot.At(4, row->GetPos().top + 3) == kHot;
        EXPECT_EQ(button, hot) << id << ": the button and the background disagree";
        return button && hot;
    }
    std::vector<std::string> SelectedRows() {
        std::vector<std::string> ids;
        for (const char* id : {"A", "B", "C"})
            if (LooksSelected(id)) ids.push_back(id);
        return ids;
    }
};

using Ids = std::vector<std::string>;

}  // namespace

TEST_F(ConsoleKeyTest, UpAndDownSelectARowDrawnAsUnderThePointerWhileTheConsoleHasTheKeyboard) {
    for (const char* id : {"A", "B", "C"}) ASSERT_TRUE(PostApplicant(m_hwnd, id, kApplying, id));
    Drain();
    // A press anywhere in the console gives it the keyboard.
    HoverHeader();
    Click(m_hwnd, Center(m_console->ApplicantList()->GetHeader()));
    ASSERT_EQ(GetFocus(), m_hwnd);
    EXPECT_EQ(SelectedRows(), Ids{});

    Key(m_hwnd, VK_UP);  // from nothing, Up starts at the bottom
    EXPECT_EQ(SelectedRows(), Ids{"C"});
    Key(m_hwnd, VK_DOWN);  // the ends hold
    EXPECT_EQ(SelectedRows(), Ids{"C"});
    for (int i = 0; i < 4; ++i) Key(m_hwnd, VK_UP);
    EXPECT_EQ(SelectedRows(), Ids{"A"});
    Key(m_hwnd, VK_DOWN);
    EXPECT_EQ(SelectedRows(), Ids{"B"});
    EXPECT_EQ(m_console->FindApplicantRow("B")->OperateButton()->GetText(), L"接入");

    // The pointer leaving a row does not take the selection's button away.
    Hover("B");
    HoverHeader();
    EXPECT_EQ(SelectedRows(), Ids{"B"});

    // Without the keyboard the selection is kept but not drawn.
    SetFocus(nullptr);
    Drain();
    EXPECT_EQ(SelectedRows(), Ids{});
    SetFocus(m_hwnd);
    Drain();
    EXPECT_EQ(SelectedRows(), Ids{"B"});

    // It stays with the applicant when his row moves to the top.
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked, "B"));
    Drain();
    EXPECT_EQ(SelectedRows(), Ids{"B"});
    EXPECT_EQ(m_console->FindApplicantRow("B")->OperateButton()->GetText(), L"断开");
    Key(m_hwnd, VK_DOWN);
    EXPECT_EQ(SelectedRows(), Ids{"A"});

    // His row gone, nothing is selected until the next key.
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kQuit, "A"));
    Drain();
    EXPECT_EQ(m_console->KeySelection(), "");
    Key(m_hwnd, VK_DOWN);
    EXPECT_EQ(SelectedRows(), Ids{"B"});
}

TEST_F(ConsoleKeyTest, EnterWorksTheSelectedRowsButtonAsAClickDoes) {
    for (const char* id : {"A", "B"}) ASSERT_TRUE(PostApplicant(m_hwnd, id, kApplying, id));
    Drain();
    SetFocus(m_hwnd);
    Drain();
    Key(m_hwnd, VK_RETURN);  // nothing selected
    PumpFor(300);
    EXPECT_TRUE(ConnectRequests().empty());

    Key(m_hwnd, VK_DOWN);
    Key(m_hwnd, VK_RETURN);
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    ASSERT_TRUE(PumpUntil([this] { return !ConnectRequests().empty(); }));
    EXPECT_EQ(ConnectRequests()[0].Field("operation"), "1");
    EXPECT_EQ(ConnectRequests()[0].Field("apply_tavrel_id"), "A");

    // While it is outstanding the buttons are disabled, for the keys as well.
    Key(m_hwnd, VK_DOWN);
    Key(m_hwnd, VK_RETURN);
    PumpFor(300);
    EXPECT_EQ(ConnectRequests().size(), 1u);
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
}

TEST_F(ConsoleKeyTest, InTheReplacePromptEscapeCancelsAndEnterConfirms) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying, "A"));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying, "B"));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked, "B"));  // on air, at the top
    Drain();
    SetFocus(m_hwnd);
    Drain();
    Key(m_hwnd, VK_DOWN);
    Key(m_hwnd, VK_DOWN);
    ASSERT_EQ(m_console->KeySelection(), "A");
    auto* prompt = Find(L"VFrameEnsureLinkOther");
    ASSERT_NE(prompt, nullptr);

    Key(m_hwnd, VK_RETURN);
    ASSERT_TRUE(prompt->IsVisible());
    Key(m_hwnd, VK_UP);  // the prompt covers the list
    EXPECT_EQ(m_console->KeySelection(), "A");
    Key(m_hwnd, VK_ESCAPE);
    EXPECT_FALSE(prompt->IsVisible());
    PumpFor(300);
    EXPECT_TRUE(ConnectRequests().empty());
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);

    Key(m_hwnd, VK_RETURN);
    ASSERT_TRUE(prompt->IsVisible());
    Key(m_hwnd, VK_RETURN);
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    ASSERT_TRUE(PumpUntil([this] { return !ConnectRequests().empty(); }));
    EXPECT_EQ(ConnectRequests()[0].Field("operation"), "1");
    EXPECT_EQ(ConnectRequests()[0].Field("apply_tavrel_id"), "A");
}
