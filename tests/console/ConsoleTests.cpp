// The console window: the session's messages, the caption count, the replace
// prompt, the pending request, the failure tip, the not-supported panel, the
// window base's close rules and the payloads still queued when it goes.
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>

#include "AppliedListItemUI.h"
#include "LinkMessages.h"
#include "RvAnimalLayoutUI.h"
#include "SourceRegistry.h"
#include "TestPaths.h"
#include "TestText.h"
#include "TextCodec.h"
#include "VelaroSource.h"

using namespace console_testing;

namespace {

// The caption expected for n rows: Count(4) is "连线申请人(4)".
std::wstring Count(int n) { return L"连线申请人(" + std::to_wstring(n) + L")"; }

// Gathers all the controls of that name, since one name may be used more than once and FindControl
// gives a single result. A parent is added before its children, and the children in the order in
// which they are visited.
void CollectNamed(DuiLib::CControlUI* control, const wchar_t* name, std::vector<DuiLib::CControlUI*>& found) {
    if (!control) return;
    if (control->GetName() == name) found.push_back(control);
    control->VisitChildren([&](DuiLib::CControlUI* child) { CollectNamed(child, name, found); });
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

}  // namespace

// Follows the caption through the life of one list: 0 at the start, 4 after four applicants, 3
// after one quits and 0 once the switch goes off.
TEST_F(ConsoleTest, CaptionCountsTheRowsFromZeroUpAndBackToZero) {
    ASSERT_FALSE(m_host.captions.empty());
    // No applicant was posted yet, so the console has to announce the zero by itself when it
    // opens.
    EXPECT_EQ(m_host.captions.front(), Count(0));
    EXPECT_EQ(m_host.captionWindows.front(), m_hwnd);

    for (const char* id : {"A", "B", "C", "D"}) ASSERT_TRUE(PostApplicant(m_hwnd, id, kApplying));
    Drain();
    EXPECT_EQ(m_host.LastCaption(), Count(4));
    EXPECT_EQ(m_console->ApplicantList()->GetCount(), 6);  // the two separators stay first

    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kQuit));
    ASSERT_TRUE(PostApplicant(m_hwnd, "X", kKicked));       // no such row: nothing to remove
    PostMessageW(m_hwnd, WM_LINK_APPLICANT_CHANGED, 0, 0);  // no payload: ignored
    PostMessageW(m_hwnd, WM_LINK_REQUEST_RESULT, 3, 0);
    Drain();
    EXPECT_EQ(m_host.LastCaption(), Count(3));
    EXPECT_EQ(m_console->FindApplicantRow("B"), nullptr);
    ASSERT_NE(m_console->FindApplicantRow("C"), nullptr);
    // The separators hold 0 and 1 and A holds 2. With B gone, C moves up from 4 to 3.
    EXPECT_EQ(m_console->ApplicantList()->GetItemIndex(m_console->FindApplicantRow("C")), 3);

    PostMessageW(m_hwnd, WM_LINK_SWITCH_CHANGED, 1, 0);  // switched on: nothing changes
    Drain();
    EXPECT_EQ(m_console->CountApplicantRows(), 3);

    ASSERT_TRUE(PostApplicant(m_hwnd, "Z", kLinkedAlt));  // linked, without a row: only the mark
    Drain();
    EXPECT_TRUE(m_console->GuestLinked());
    EXPECT_EQ(m_console->CountApplicantRows(), 3);

    // Switching off empties the list down to its two separators and clears the linked mark,
    // although the linked guest never had a row.
    PostMessageW(m_hwnd, WM_LINK_SWITCH_CHANGED, 0, 0);
    Drain();
    EXPECT_EQ(m_host.LastCaption(), Count(0));
    EXPECT_EQ(m_console->CountApplicantRows(), 0);
    EXPECT_EQ(m_console->ApplicantList()->GetCount(), 2);
    EXPECT_FALSE(m_console->GuestLinked());
    // All captions have to name this console, because the host tells its consoles apart by the
    // window handle.
    for (HWND window : m_host.captionWindows) EXPECT_EQ(window, m_hwnd);
}

// C starts last of three, so its move to the top is plain to see: it goes from index 4 to 2 and
// pushes A from 2 to 3.
TEST_F(ConsoleTest, ALinkedReportMovesTheRowUnderTheSeparatorsAndMarksTheGuest) {
    for (const char* id : {"A", "B", "C"}) ASSERT_TRUE(PostApplicant(m_hwnd, id, kApplying, id, 10));
    // A second report for a known id updates its row and adds none; the count at the end is still
    // 3.
    ASSERT_TRUE(PostApplicant(m_hwnd, "C", kLinkedAlt, "C", 20));
    Drain();
    DuiLib::CListUI* list = m_console->ApplicantList();
    CAppliedListItemUI* c = m_console->FindApplicantRow("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(list->GetItemIndex(c), 2);
    EXPECT_EQ(list->GetItemIndex(m_console->FindApplicantRow("A")), 3);
    EXPECT_TRUE(m_console->GuestLinked());
    EXPECT_EQ(c->StatusLabel()->GetText(), L"[连线中]");
    // The label shows eight times the reported number: 20 gives 160. The 10 from the first report
    // would have given 80, so this also proves that the later value won.
    EXPECT_EQ(c->SpeedLabel()->GetText(), L"160 kb/s");
    Capture(m_hwnd);  // laid out: the linked guest stands first, under the two one-pixel rules
    EXPECT_EQ(c->GetPos().top, list->GetBodyPos().top + 2);

    // Q has no row and is not the linked guest, yet a quit clears the mark. The row of C stays, so
    // the count does not change.
    ASSERT_TRUE(PostApplicant(m_hwnd, "Q", kQuit));  // another applicant quit: the mark goes
    Drain();
    EXPECT_FALSE(m_console->GuestLinked());
    EXPECT_EQ(m_console->CountApplicantRows(), 3);
}

// B is the linked guest whom the others would replace. A's name has 21 characters and E's is its
// first 20, so the two lie on either side of the length at which the question shortens a name.
TEST_F(ConsoleTest, ConnectWhileAGuestIsLinkedAsksFirstAndOnlyTheConfirmationConnects) {
    const std::wstring longName = L"一二三四五六七八九十一二三四五六七八九十廿";  // 21 characters
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying, testing_support::Utf8(longName)));
    ASSERT_TRUE(PostApplicant(m_hwnd, "E", kApplying, testing_support::Utf8(longName.substr(0, 20))));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying, "guest"));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked, "guest"));
    Drain();
    ASSERT_TRUE(m_console->GuestLinked());
    auto* prompt = Find(L"VFrameEnsureLinkOther");
    auto* question = Find(L"label_ensuretip");
    ASSERT_TRUE(prompt && question);
    std::vector<DuiLib::CControlUI*> cancels;
    // Two controls share this name, so they are collected from the prompt's tree and each is tried
    // in the loop below.
    CollectNamed(prompt, L"btn_cancel_link", cancels);
    ASSERT_EQ(cancels.size(), 2u);  // the close button beside "提示" and "取消"
    EXPECT_EQ(cancels[1]->GetText(), L"取消");

    // Either cancel control must close the prompt and send nothing. E's name is exactly 20
    // characters long, so the question shows it whole and without dots.
    for (DuiLib::CControlUI* cancel : cancels) {
        ClickOperate("E");
        ASSERT_TRUE(prompt->IsVisible());
        EXPECT_EQ(question->GetText(), L"是否由\"" + longName.substr(0, 20) + L"\"取代线上正在双屏互动的嘉宾 ?");
        // Painting lays the prompt out. Before that its position, and that of the button clicked
        // next, may be out of date.
        Capture(m_hwnd);
        RECT client;
        GetClientRect(m_hwnd, &client);
        EXPECT_TRUE(SameRect(prompt->GetPos(), client));
        // An open question is not a request yet, so nothing may be pending.
        EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
        Click(m_hwnd, Center(cancel));
        EXPECT_FALSE(prompt->IsVisible());
    }

    ClickOperate("A");
    ASSERT_TRUE(prompt->IsVisible());
    // At 21 characters the name is cut to its first 20 and "..." follows.
    EXPECT_EQ(question->GetText(), L"是否由\"" + longName.substr(0, 20) + L"...\"取代线上正在双屏互动的嘉宾 ?");
    // Gives a request sent too early time to reach the service. As the list of requests must still
    // be empty, this covers the two cancelled prompts as well.
    PumpFor(300);
    EXPECT_TRUE(ConnectRequests().empty());

    Capture(m_hwnd);
    Click(m_hwnd, Center(Find(L"btn_continue_link")));
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    // The row says that it is connecting as soon as the click is handled; the test does not wait
    // for the service first.
    EXPECT_EQ(m_console->FindApplicantRow("A")->StatusLabel()->GetText(), L"正在接入");
    ASSERT_TRUE(PumpUntil([this] { return !ConnectRequests().empty(); }));
    const std::vector<ServiceRequest> requests = ConnectRequests();
    // One request in all, although the prompt was opened three times: only the confirmation sends.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("operation"), "1");
    EXPECT_EQ(requests[0].Field("apply_tavrel_id"), "A");
}

TEST_F(ConsoleTest, ConfirmingTheReplaceAfterTheSourceWentLeavesTheButtonsUsable) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    // With a guest linked, the click on A opens the prompt instead of connecting at once.
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked));
    Drain();
    ClickOperate("A");
    ASSERT_TRUE(Find(L"VFrameEnsureLinkOther")->IsVisible());

    SdkDestroy(m_source);  // the host ends the source while the prompt is open
    // Cleared so that TearDown does not get a pointer to a source that is already gone.
    m_source = nullptr;
    Drain();
    // No result can arrive for a request that was never sent. If the console marked one as pending
    // here, its buttons would stay disabled for good.
    Click(m_hwnd, Center(Find(L"btn_continue_link")));
    EXPECT_FALSE(Find(L"VFrameEnsureLinkOther")->IsVisible());
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None) << "no request went out, so none is pending";
    EXPECT_TRUE(m_console->FindApplicantRow("A")->OperateButton()->IsEnabled());
    EXPECT_TRUE(m_console->FindApplicantRow("B")->OperateButton()->IsEnabled());
    EXPECT_NE(m_console->FindApplicantRow("A")->StatusLabel()->GetText(), L"正在接入");
}

// One outstanding request locks the buttons of all rows, those of rows added while it runs
// included, until its result comes.
TEST_F(ConsoleTest, EveryOperateButtonIsDisabledWhileARequestIsOutstanding) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    Drain();
    ClickOperate("A");
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    ASSERT_TRUE(PumpUntil([this] { return ConnectRequests().size() == 1; }));
    EXPECT_EQ(ConnectRequests()[0].Field("apply_tavrel_id"), "A");

    // The lock must also reach a row created after the request went out, so C's button has to
    // start out disabled.
    ASSERT_TRUE(PostApplicant(m_hwnd, "C", kApplying));  // arrives meanwhile
    Drain();
    for (const char* id : {"A", "B", "C"})
        EXPECT_FALSE(m_console->FindApplicantRow(id)->OperateButton()->IsEnabled()) << id;
    ClickOperate("B");  // a disabled button does not act
    // Leaves time for a second request to reach the service, so that the count of 1 below means
    // something.
    PumpFor(300);
    EXPECT_EQ(ConnectRequests().size(), 1u);
    // Had the click acted, this row would read "正在接入" as a connecting row does.
    EXPECT_EQ(m_console->FindApplicantRow("B")->StatusLabel()->GetText(), L"[申请中]");

    // The result names A only, yet it frees the buttons of all three rows, because the lock
    // belongs to the console and not to a row.
    ASSERT_TRUE(PostResult(m_hwnd, RequestOutcome::Done, "A", kLinked));
    Drain();
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    for (const char* id : {"A", "B", "C"})
        EXPECT_TRUE(m_console->FindApplicantRow(id)->OperateButton()->IsEnabled()) << id;
    EXPECT_FALSE(Find(L"AFrameOperateFailed")->IsVisible());  // done: no failure tip
}

// The operate button asks for what its applicant's status allows, whatever
// its label says (a skin may word it differently): each button below is
// labelled with the other operation.
TEST_F(ConsoleTest, TheOperateButtonActsByTheApplicantsStatusNotByItsLabel) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked));
    Drain();
    ASSERT_TRUE(m_console->GuestLinked());
    CAppliedListItemUI* a = m_console->FindApplicantRow("A");
    CAppliedListItemUI* b = m_console->FindApplicantRow("B");
    ASSERT_TRUE(a && a->OperateButton() && b && b->OperateButton());
    // The labels are swapped: A can only be connected but reads "断开", and B can only be
    // disconnected but reads "接入".
    a->OperateButton()->SetText(L"断开");
    b->OperateButton()->SetText(L"接入");

    // If the label decided, this would be a connect with a guest linked, and the prompt would
    // open.
    ClickOperate("B");
    EXPECT_FALSE(Find(L"VFrameEnsureLinkOther")->IsVisible()) << "a disconnect asks nothing";
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Disconnect);
    ASSERT_TRUE(PumpUntil([this] { return ConnectRequests().size() == 1; }));
    EXPECT_EQ(ConnectRequests()[0].Field("operation"), "3");
    EXPECT_EQ(ConnectRequests()[0].Field("apply_tavrel_id"), "B");
    // After these two messages nothing is pending and no guest is linked. A needs both to connect
    // straight away, without the prompt.
    ASSERT_TRUE(PostResult(m_hwnd, RequestOutcome::Done, "B", kLeftLink));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLeftLink));
    Drain();
    ASSERT_FALSE(m_console->GuestLinked());

    // The row is fetched again and its label set again, because the messages handled since then
    // may have changed either.
    a = m_console->FindApplicantRow("A");
    ASSERT_TRUE(a && a->OperateButton());
    a->OperateButton()->SetText(L"断开");
    ClickOperate("A");
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    // The service now holds both requests, the disconnect at index 0 and this connect at index 1.
    ASSERT_TRUE(PumpUntil([this] { return ConnectRequests().size() == 2; }));
    EXPECT_EQ(ConnectRequests()[1].Field("operation"), "1");
    EXPECT_EQ(ConnectRequests()[1].Field("apply_tavrel_id"), "A");
}

// The feature is off, so the session refuses every request at once and the
// refusal comes back as a result with outcome 1.
class ConsoleRefusedTest : public ConsoleTest {
protected:
    // Without pushing, SetUp also skips its wait for the session's first pass, which would end
    // only once the feature is on.
    ConsoleRefusedTest() : ConsoleTest(false) {}
};

// The tip's text follows the operation that was pending when the failure arrived: a connect for B,
// then a disconnect for A, and last a failure with nothing pending.
TEST_F(ConsoleRefusedTest, AFailedRequestShowsTheTipOfItsOperation) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying));
    Drain();
    auto* tip = static_cast<CRvAnimalLayoutUI*>(Find(L"AFrameOperateFailed"));
    auto* text = Find(L"labe_failed_tip");
    ASSERT_TRUE(tip && text);

    ClickOperate("B");  // the refusal is handled by the same pumping
    // The request has already come and gone by the time ClickOperate returns, so only its traces
    // can be checked: the tip and the row's status.
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(text->GetText(), L"接入失败...");
    EXPECT_TRUE(SameRect(tip->GetPos(), m_console->ApplicantList()->GetPos()));
    // The session does not know him: the result says he quit, and the row follows.
    EXPECT_EQ(m_console->FindApplicantRow("B")->StatusLabel()->GetText(), L"[已退出]");

    // Hidden by hand, so that finding it visible again proves that the next failure showed it.
    tip->SetVisible(false);
    // Once linked, A's button becomes a disconnect, which leads to the other text.
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kLinkedAlt));
    Drain();
    EXPECT_EQ(m_console->FindApplicantRow("A")->OperateButton()->GetText(), L"断开");
    ClickOperate("A");
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(text->GetText(), L"断开失败...");
    EXPECT_TRUE(m_console->FindApplicantRow("A")->OperateButton()->IsEnabled());

    tip->SetVisible(false);
    // A marker text: if it is still there afterwards, the console showed the tip without writing
    // to it.
    text->SetText(L"earlier");
    ASSERT_TRUE(
        PostResult(m_hwnd, RequestOutcome::Declined, "A", kLinkedAlt));  // nothing pending: the tip keeps its text
    Drain();
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(text->GetText(), L"earlier");
    // The session turned the requests down itself, so none of them reached the service.
    EXPECT_TRUE(ConnectRequests().empty());
}

// The prompt is opened first and the panel second, so that the panel has something to cover. One
// pixel on the confirm button is compared before and after.
TEST_F(ConsoleTest, ThePlatformPanelCoversTheWholeWindowAboveThePrompt) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinkedAlt));
    Drain();
    auto* panel = Find(L"VFrameNotSupportPlatform");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsVisible());  // the default platform, told at the first paint

    ClickOperate("A");
    ASSERT_TRUE(Find(L"VFrameEnsureLinkOther")->IsVisible());
    // Taken while the prompt is in front; the same point is read again once the panel lies over
    // it.
    const POINT onConfirm = Center(Find(L"btn_continue_link"));
    const int promptOnly = Brightness(Capture(m_hwnd).At(onConfirm.x, onConfirm.y));

    PostMessageW(m_hwnd, WM_LINK_PLATFORM_STATE, 1, 0);
    Drain();
    EXPECT_TRUE(panel->IsVisible());
    RECT client;
    GetClientRect(m_hwnd, &client);
    EXPECT_TRUE(SameRect(panel->GetPos(), client));
    // Half-transparent white over everything, the prompt included.
    const int covered = Brightness(Capture(m_hwnd).At(onConfirm.x, onConfirm.y));
    // Half white over a brightness b gives about (b + 255) / 2, so 100 turns into about 177. The
    // lower bound shows that the panel lies over the prompt, the upper one that it is not opaque.
    // A gain of 30 needs b below about 195, so a much lighter button in the skin would fail here.
    EXPECT_GT(covered, promptOnly + 30);
    EXPECT_LT(covered, 250);

    // The value in wParam decides: 1 showed the panel and 0 hides it again.
    PostMessageW(m_hwnd, WM_LINK_PLATFORM_STATE, 0, 0);
    Drain();
    EXPECT_FALSE(panel->IsVisible());
}

class ConsoleOnOtherPlatformTest : public ConsoleTest {
protected:
    // Set in the constructor, because SetUp reads it. The console must not open there, while the
    // platform is still the supported one.
    ConsoleOnOtherPlatformTest() { m_openInSetUp = false; }
};

TEST_F(ConsoleOnOtherPlatformTest, TheConsoleTellsItselfThePlatformAtItsFirstPaint) {
    // SetUp has already chosen the default platform, so the change has to come after it and before
    // the console is made.
    OBSControl::SetStreamPlatform(ePlatform_Other);
    OpenConsole();
    // The test posts no platform message itself, so the panel can only come from what the console
    // does on opening.
    ASSERT_TRUE(PumpUntil([this] { return Find(L"VFrameNotSupportPlatform")->IsVisible(); }, 3000));
    ASSERT_EQ(m_host.buttons.size(), 1u);
}

// Posts payloads without running the queue and destroys the window while they still wait in it.
// The counting allocator shows whether each block was given back.
TEST_F(ConsoleTest, PayloadsStillQueuedWhenTheWindowGoesAreFreedByIt) {
    OBSControl::InstallCountingAllocator();
    // Counted after SetUp, so blocks held by the source and the console are part of the starting
    // figure.
    const long long before = OBSControl::GetLiveBlockCount();
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinkedAlt));
    ASSERT_TRUE(PostResult(m_hwnd, RequestOutcome::Failed, "A", kApplying));
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 0, 0);
    // Four messages are queued but only three carry a payload, hence 3; the guest stream message
    // has none.
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), before + 3);
    DestroyWindow(m_hwnd);
    // Checked without a Drain in between, so the blocks must have been freed during DestroyWindow
    // itself and not by handling the messages later.
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), before);
    OBSControl::UninstallCountingAllocator();
    EXPECT_FALSE(IsWindow(m_hwnd));
    // The source and its session no longer name the window.
    EXPECT_EQ(SourceRegistry::Instance().FindWindowOf(m_source), nullptr);
    EXPECT_EQ(m_source->ConsoleWindow(), nullptr);
    EXPECT_EQ(m_source->Session()->ConsoleWindow(), nullptr);
}

// Imitates a modal box without running one, since a real one would hold the test in its own
// message loop. A plain popup owned by the console plays the box.
TEST_F(ConsoleTest, WhileItsModalBoxRunsTheWindowCannotBeClosed) {
    HWND box = CreateWindowExW(0, L"STATIC", L"box", WS_POPUP | WS_VISIBLE, kLeft + 20, kTop + 20, 100, 50, m_hwnd,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    // Windows sends this message to the owner of a modal dialog box that waits for input, with the
    // box's handle in lParam. The console learns from it which box is running.
    SendMessageW(m_hwnd, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(WindowImplBaseEx::RunningDialogBox(), box);
    SendMessageW(m_hwnd, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(m_hwnd));  // a menu: not remembered
    EXPECT_EQ(WindowImplBaseEx::RunningDialogBox(), box);

    // A modal box disables its owner while it runs, so the same is done here by hand.
    EnableWindow(m_hwnd, FALSE);
    // The focus is cleared first, so that finding it on the box later proves that the refused
    // close put it there.
    SetFocus(nullptr);
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_hwnd));
    // Closing from the system menu or by keyboard arrives as this command, so it is tried besides
    // the plain WM_CLOSE.
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(m_hwnd));
    EXPECT_EQ(GetFocus(), box);  // the box is brought forward instead

    // With the box gone and the window enabled, the same WM_CLOSE that was refused above goes
    // through.
    DestroyWindow(box);
    EnableWindow(m_hwnd, TRUE);
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(m_hwnd));
    EXPECT_EQ(SourceRegistry::Instance().FindWindowOf(m_source), nullptr);
    EXPECT_EQ(SourceRegistry::Instance().Size(), 1u);  // the source keeps its entry
}

// A nickname reaches the row and the replace question as the service sent it
// (UTF-8), emoji included, whatever the ANSI code page lacks; the question
// cuts after 20 characters and counts a surrogate pair as one, never halving it.
TEST_F(ConsoleTest, NicknamesWithEmojiAreShownWholeInTheRowAndTheQuestion) {
    // An emoji here takes two wchar_t. The name of C is 21 units long but 20 characters, so it
    // must stay whole; a cut after 20 units would leave half a pair at its end.
    const std::wstring nineteen = L"一二三四五六七八九十一二三四五六七八九";  // 19 characters
    const struct {
        const char* id;
        std::wstring name;
        std::wstring asked;  // the name as the question shows it
    } cases[] = {
        {"A", L"小明\U0001F600\U0001F389", L"小明\U0001F600\U0001F389"},
        {"C", nineteen + L"\U0001F600", nineteen + L"\U0001F600"},               // 20, the last a pair
        {"D", nineteen + L"\U0001F600\U0001F389", nineteen + L"\U0001F600..."},  // 21: cut after the pair
        {"E", nineteen + L"九\U0001F600", nineteen + L"九..."},                  // 21: the pair goes whole
    };
    for (const auto& c : cases) ASSERT_TRUE(PostApplicant(m_hwnd, c.id, kApplying, testing_support::Utf8(c.name)));
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kApplying, "guest"));
    // A linked guest is needed for the question to appear at all. B is not among the cases, since
    // its button would disconnect.
    ASSERT_TRUE(PostApplicant(m_hwnd, "B", kLinked, "guest"));
    Drain();
    auto* question = Find(L"label_ensuretip");
    auto* prompt = Find(L"VFrameEnsureLinkOther");
    ASSERT_TRUE(question && prompt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CAppliedListItemUI* row = m_console->FindApplicantRow(c.id);
        ASSERT_TRUE(row && row->NameLabel());
        // The row shows the full name; only the question shortens it.
        EXPECT_EQ(row->NameLabel()->GetText(), c.name);
        ClickOperate(c.id);
        ASSERT_TRUE(prompt->IsVisible());
        EXPECT_EQ(question->GetText(), L"是否由\"" + c.asked + L"\"取代线上正在双屏互动的嘉宾 ?");
        Capture(m_hwnd);
        // Either of the two cancel controls will do. The prompt covers the whole window, so it has
        // to be closed before the next row can be reached.
        Click(m_hwnd, Center(Find(L"btn_cancel_link")));
        ASSERT_FALSE(prompt->IsVisible());
    }
}

// Fills the window with typical content and saves a picture of it. The test checks only that the
// file was written; how it looks is for a person to judge.
TEST_F(ConsoleTest, ScreenshotWithApplicantsALinkedGuestAndThePromptOpen) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "10086", kApplying, testing_support::Utf8(L"春天里的小鹿"), 125));
    ASSERT_TRUE(PostApplicant(m_hwnd, "10010", kApplying, testing_support::Utf8(L"周末去看海"), 64));
    ASSERT_TRUE(PostApplicant(m_hwnd, "20230", kApplying, testing_support::Utf8(L"线上嘉宾阿杰"), 300));
    // The guest is posted twice because a linked report for an unknown id adds no row; the first
    // message makes the row and this one marks it as linked.
    ASSERT_TRUE(PostApplicant(m_hwnd, "20230", kLinkedAlt, testing_support::Utf8(L"线上嘉宾阿杰"), 300));
    ASSERT_TRUE(PostApplicant(m_hwnd, "30001", kApplying, testing_support::Utf8(L"一位很长名字的观众朋友"), 12));
    Drain();
    // A guest is linked, so the click opens the prompt that belongs in the picture.
    ClickOperate("30001");
    ASSERT_TRUE(Find(L"VFrameEnsureLinkOther")->IsVisible());
    // Moves the pointer from the operate button to a fixed place before the picture is taken.
    HoverHeader();
    const std::wstring path = testing_support::BinFolder() + L"console_screenshot.png";
    ASSERT_TRUE(SavePng(m_hwnd, path)) << "written to build/bin for a person to look at";
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}
