// The console notifications: when they are posted, what a failed post does, and
// who frees each payload record.
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

long CountOf(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST_F(SessionTest, NothingIsPostedBeforeTheWindowIsSet) {
    MakeSession(false);
    SwitchOn();
    CFetchedList first({{"A", kApplying, 1, "a"}});
    LinkSessionPasses::MergeApplicants(*m_session, first.List());
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "B"), -1);
    m_session->OnGuestStreamLost();
    m_session->Reset();

    EXPECT_THAT(Received(), IsEmpty());
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), m_payloadsAtStart) << "no payload was made";
    for (const std::wstring& line : LogLines()) EXPECT_NE(line.find(L"error 通知"), 0u) << line;

    m_session->SetConsoleWindow(m_window->Handle());
    CFetchedList second({{"A", kLinked, 2, "a"}});
    LinkSessionPasses::MergeApplicants(*m_session, second.List());
    EXPECT_THAT(Received(), ElementsAre("applicant:A:linked"));
}

// The host may make the console again: the new window is told, as it is
// attached, what the session knows: the rows (a linked one first as applying,
// then linked, as the console adds rows only for applicants who apply) and a
// guest stream that is on air. Once per window.
TEST_F(SessionTest, AConsoleAttachedLaterGetsTheRowsTheLinkedMarkAndTheLiveStream) {
    MakeSession(false);
    SwitchOn();
    Service().Answer("refreshapplylist.php",
                     answers::ApplyList({{"A", kApplying, 1, "a"}, {"B", kLinked, 2, "b"}, {"C", kRejected, 3, "c"}}));
    LinkSessionPasses::RefreshTask(*m_session);
    Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, "http://guest/B", "B"));
    LinkSessionPasses::VideoInfoTask(*m_session);
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_THAT(Received(), IsEmpty());

    m_session->SetConsoleWindow(m_window->Handle());
    LinkSessionPasses::RunPass(*m_session);  // nothing else is due within the period
    EXPECT_THAT(Received(),
                ElementsAre("applicant:A:applying", "applicant:B:applying", "applicant:B:linked", "stream(open)"));
    m_window->Clear();
    LinkSessionPasses::RunPass(*m_session);
    m_session->SetConsoleWindow(m_window->Handle());
    EXPECT_THAT(Received(), IsEmpty()) << "replayed once per window";
}

// The host makes the first console right after the source, usually while the
// worker waits for an answer. What that answer brings is told as it is merged,
// what the session knew before is told once: each applicant gets one row.
TEST_F(SessionTest, AConsoleAttachedWhileARefreshIsUnderWayIsToldEachChangeOnce) {
    MakeSession(false);
    SwitchOn();
    Service().Answer("refreshapplylist.php", answers::ApplyList({{"A", kApplying, 1, "a"}}));
    LinkSessionPasses::RefreshTask(*m_session);
    LinkSessionPasses::VideoInfoTask(*m_session);
    Service().AnswerWith("refreshapplylist.php", [this](const ServiceRequest&) {
        m_session->SetConsoleWindow(m_window->Handle());
        return ServiceAnswer{200, answers::ApplyList({{"A", kLinked, 2, "a"}, {"B", kApplying, 2, "b"}})};
    });
    m_clock.Advance(5000);
    LinkSessionPasses::RunPass(*m_session);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Service().Count("refreshapplylist.php"), 2u);
    EXPECT_THAT(Received(), ElementsAre("applicant:A:applying", "applicant:A:linked", "applicant:B:applying"));
}

TEST_F(SessionTest, EveryApplicantChangeIsLoggedWithItsState) {
    MakeSession();
    SwitchOn();
    CFetchedList fetched({{"A", kApplying, 1, "a"}, {"B", kLeftLink, 1, "b"}});
    LinkSessionPasses::MergeApplicants(*m_session, fetched.List());
    const auto lines = LogLines();
    EXPECT_EQ(CountOf(lines, L"stateChange ID:A state:0"), 1);
    EXPECT_EQ(CountOf(lines, L"stateChange ID:B state:6"), 1);
}

TEST_F(SessionTest, DestroyedWindowSkips2026AndTheOthersFreeTheirPayloadAfterTheLoggedFailure) {
    MakeSession();
    SwitchOn();
    m_window->Destroy();

    m_session->Reset();              // 2026 skipped, 2029 fails
    m_session->OnGuestStreamLost();  // 2029 fails
    CFetchedList fetched({{"A", kApplying, 1, "a"}, {"B", kLinked, 1, "b"}});
    LinkSessionPasses::MergeApplicants(*m_session, fetched.List());              // two 2027 fail
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), -1);  // off after Reset: 2028 fails

    const auto lines = LogLines();
    EXPECT_EQ(CountOf(lines, L"error 通知 子流开关变化 异常"), 0);
    EXPECT_EQ(CountOf(lines, L"error 通知打开关闭 二路流失败"), 2);
    EXPECT_EQ(CountOf(lines, L"error 通知申请者状态变化 失败"), 2);
    EXPECT_EQ(CountOf(lines, L"error 通知 设置申请者状态 失败"), 1);
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), m_payloadsAtStart) << "the sender freed each payload";

    // The list keeps the new states although the console never heard of them.
    std::vector<std::string> states;
    for (const ApplicantRecord& r : m_session->CopyApplicants())
        states.push_back(r.tavrel_id + ":" + std::to_string(r.status));
    EXPECT_THAT(states, ElementsAre("A:0", "B:1"));
    CFetchedList again({{"A", kApplying, 2, "a"}});
    LinkSessionPasses::MergeApplicants(*m_session, again.List());
    EXPECT_EQ(CountOf(LogLines(), L"error 通知申请者状态变化 失败"), 2) << "no repeat, same state";
}

TEST_F(SessionTest, ReceivedPayloadsAreTheReceiversToFree) {
    MakeSession();
    SwitchOn();
    CFetchedList fetched({{"A", kApplying, 1, "a"}, {"B", kApplying, 1, "b"}, {"C", kApplying, 1, "c"}});
    LinkSessionPasses::MergeApplicants(*m_session, fetched.List());
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "Z"), 0);
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "Y"), -1);
    // Three 2027 and one 2028 are queued, each a live record until the window handles it.
    EXPECT_EQ(OBSControl::GetLiveBlockCount() - m_payloadsAtStart, 4);
    m_window->Pump();
    EXPECT_EQ(m_window->Messages().size(), 4u);
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), m_payloadsAtStart);
}
