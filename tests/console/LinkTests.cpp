// The console against a fake link in place of a source: what the console asks
// through its link, what it does with the link's answers, and that a console
// whose link has let go (or that has gone itself) asks nothing more.
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>

#include "AppliedListItemUI.h"
#include "ConsoleCreation.h"
#include "ConsoleLink.h"
#include "LinkMessages.h"

#include <algorithm>
#include <atomic>
#include <utility>

using namespace console_testing;

namespace {

// Takes whatever the player delivers and only counts it.
class CCountingSink : public IRVPlayerCallback {
public:
    bool IsExternalRender() override { return false; }
    void OnVideoFrame(const unsigned char*, int) override { ++calls; }
    void OnVideoSize(const int*) override { ++calls; }
    bool IsFrameCopyAllowed() override { return true; }
    void OnAudioFormat(int, int, int, int) override {}
    void OnBuffering() override {}
    void OnPlayerEvent(int, int, int, int) override { ++calls; }
    std::atomic<int> calls{0};
};

// Records every command; a refusing link answers a request at once, as the
// session does when the feature is off.
class CFakeLink : public IConsoleLink {
public:
    void RequestStatusChange(LinkOperation operation, const std::string& applicantId) override {
        requests.emplace_back(operation, applicantId);
        if (!refuse || !window) return;
        ApplicantRecord* record = NewLinkPayload();
        record->tavrel_id = applicantId;
        record->status = kApplying;
        if (!PostMessageW(window, WM_LINK_REQUEST_RESULT, static_cast<WPARAM>(RequestOutcome::Failed),
                          reinterpret_cast<LPARAM>(record)))
            FreeLinkPayload(record);
    }
    std::string GuestPlayUrl() override { return url; }
    IRVPlayerCallback* PlayerSink() override { return &sink; }
    HelpPageSettings HelpPage() override {
        ++helpPageReads;
        return help;
    }
    void ConsoleOpened(CConsoleWindow* console) override {
        opened.push_back(console);
        window = console->GetHWND();
    }
    void ConsoleClosed(CConsoleWindow* console) override { closed.push_back(console); }

    std::vector<std::pair<LinkOperation, std::string>> requests;
    std::vector<CConsoleWindow*> opened;
    std::vector<CConsoleWindow*> closed;
    HWND window = nullptr;
    bool refuse = false;
    std::string url;
    HelpPageSettings help;
    int helpPageReads = 0;
    CCountingSink sink;
};

// The console fixture's window and clicks, with the console made for the fake
// (the fixture's own source stays unpaired).
class ConsoleLinkTest : public ConsoleTest {
protected:
    ConsoleLinkTest() : ConsoleTest(false) { m_openInSetUp = false; }

    void SetUp() override {
        ConsoleTest::SetUp();
        if (HasFatalFailure()) return;
        m_hwnd = CreateConsoleWindow(&m_link, nullptr, kLeft, kTop, kLeft + kWidth, kTop + kHeight);
        ASSERT_NE(m_hwnd, nullptr);
        ASSERT_EQ(m_link.opened.size(), 1u);
        m_console = m_link.opened[0];
        ASSERT_EQ(m_console->GetHWND(), m_hwnd);
        ASSERT_TRUE(PumpUntil([this] { return !m_host.buttons.empty(); }));  // first paint done
        Drain();
    }

    CFakeLink m_link;
};

using Requests = std::vector<std::pair<LinkOperation, std::string>>;

}  // namespace

// The console's own kinds (connect 1, disconnect 2) reach the link as the
// service's operations (connect 1, disconnect 3).
TEST_F(ConsoleLinkTest, ClicksReachTheLinkAsItsOperationsAndItsAnswersUpdateTheRows) {
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying, "a"));
    Drain();
    ASSERT_NE(m_console->FindApplicantRow("A"), nullptr);
    EXPECT_EQ(m_host.LastCaption(), L"连线申请人(1)");

    ClickOperate("A");
    EXPECT_EQ(m_link.requests, (Requests{{LinkOperation::Connect, "A"}}));
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::Connect);
    EXPECT_FALSE(m_console->FindApplicantRow("A")->OperateButton()->IsEnabled());

    ASSERT_TRUE(PostResult(m_hwnd, RequestOutcome::Done, "A", kLinked));
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kLinked, "a"));
    Drain();
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    EXPECT_TRUE(m_console->GuestLinked());
    EXPECT_EQ(m_console->FindApplicantRow("A")->StatusLabel()->GetText(), L"[连线中]");

    m_link.refuse = true;
    HoverHeader();  // off the row, so that pointing at it again shows its button
    ClickOperate("A");
    EXPECT_EQ(m_link.requests, (Requests{{LinkOperation::Connect, "A"}, {LinkOperation::Disconnect, "A"}}));
    // The refusal was posted while the click was handled: it ends the request
    // with the failure tip of a disconnect.
    Drain();
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    EXPECT_TRUE(Find(L"AFrameOperateFailed")->IsVisible());
    EXPECT_EQ(Find(L"labe_failed_tip")->GetText(), L"断开失败...");

    EXPECT_TRUE(m_link.closed.empty());
    DestroyWindow(m_hwnd);
    Drain();
    EXPECT_EQ(m_link.closed, (std::vector<CConsoleWindow*>{m_console})) << "told once, as the window went";
    m_hwnd = nullptr;
    m_console = nullptr;
}

// The console reads the help page's settings from its link, at each click, and
// nothing of the service's configuration itself.
TEST_F(ConsoleLinkTest, ThePanelsHelpLinkOpensThePageItsLinkNames) {
    PostMessageW(m_hwnd, WM_LINK_PLATFORM_STATE, 1, 0);
    Drain();
    Capture(m_hwnd);  // laid out
    const struct {
        HelpPageSettings settings;
        std::wstring opened;
    } cases[] = {
        {{"http://help.example/link.html", "ignored.example"}, L"http://help.example/link.html"},
        {{"", "docs.example.org"}, L"https://docs.example.org/course-technology6.html"},
        {{"", ""}, L"https://www.velaro.example/course-technology6.html"},
    };
    int reads = 0;
    for (const auto& c : cases) {
        m_link.help = c.settings;
        ClearOpenedHelpPages();
        Click(m_hwnd, Center(Find(L"btn_not_support_help")));
        EXPECT_EQ(OpenedHelpPages(), std::vector<std::wstring>{c.opened});
        EXPECT_EQ(m_link.helpPageReads, ++reads);
    }
}

TEST_F(ConsoleLinkTest, PlaybackUsesTheLinksSinkAndAddressUntilTheLinkLetsGo) {
    m_link.url = "http://127.0.0.1:9/guest.mjpg";  // nothing answers there: the stream is lost at once
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    EXPECT_EQ(PlayerCalls(),
              (std::vector<std::string>{"create#1 0 500", "callback#1 other", "play#1 " + m_link.url + " 2"}));
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 0, 0);
    Drain();
    EXPECT_EQ(LivePlayers(), 0);

    // As a source does before it ends: from now on the console asks nothing.
    ASSERT_TRUE(PostApplicant(m_hwnd, "A", kApplying));
    Drain();
    m_console->DetachLink();
    ClearPlayerCalls();
    OBSControl::ClearLogLines();
    ClickOperate("A");
    PostMessageW(m_hwnd, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    EXPECT_TRUE(m_link.requests.empty());
    EXPECT_EQ(m_console->PendingOperation(), ConsoleRequest::None);
    EXPECT_TRUE(m_console->FindApplicantRow("A")->OperateButton()->IsEnabled());
    EXPECT_EQ(PlayerCalls(), (std::vector<std::string>{"create#1 0 500"})) << "no sink, no address";
    const std::vector<std::wstring> lines = OBSControl::GetLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"VelaroPlugin error Play url empty."), lines.end());

    DestroyWindow(m_hwnd);
    Drain();
    EXPECT_TRUE(m_link.closed.empty()) << "a link that let go is not called again";
    EXPECT_EQ(LivePlayers(), 0);
    m_hwnd = nullptr;
    m_console = nullptr;
}
