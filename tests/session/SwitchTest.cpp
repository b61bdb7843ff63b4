// The child-video switch, Reset and Stop.
#include "SessionFixture.h"

#include <OBSApiControl.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char kSwitch[] = "childvideocontrol.php";

}  // namespace

TEST_F(SessionTest, ConfirmedSwitchOnAnnouncesItAndStartsFromTheWholeList) {
    MakeSession();
    m_session->RequestSwitch(true);
    EXPECT_TRUE(m_session->IsSwitchPending());
    m_session->RunPass();

    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].Field("switch"), "1");
    EXPECT_TRUE(m_session->IsChildVideoOn());
    EXPECT_FALSE(m_session->IsSwitchPending());
    // The same pass reports the placement and asks for the whole list.
    EXPECT_EQ(Service().Count("childvideowindowinfo.php"), 1u);
    const auto refreshes = Service().Requests("refreshapplylist.php");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].Field("last_request_updatetime"), "0");
    EXPECT_THAT(Received(), ElementsAre("switch(on)", "stream(close)"));  // 2029: first poll says no guest
}

// Every kind of unconfirmed answer keeps the switch pending and is tried again
// no sooner than 5000 ms after the failed attempt.
struct FailedSwitch {
    const char* name;
    int httpStatus;
    std::string body;
};

class SwitchFailureTest : public SessionTest, public ::testing::WithParamInterface<FailedSwitch> {};

TEST_P(SwitchFailureTest, RetriesNoSoonerThan5000ms) {
    Service().Answer(kSwitch, GetParam().body, GetParam().httpStatus);
    MakeSession();
    m_session->RequestSwitch(true);

    m_session->RunPass();
    ASSERT_EQ(Service().Count(kSwitch), 1u);
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());

    m_clock.Advance(4999);
    m_session->RunPass();
    m_session->RunPass();
    EXPECT_EQ(Service().Count(kSwitch), 1u);

    m_clock.Advance(1);
    m_session->RunPass();
    EXPECT_EQ(Service().Count(kSwitch), 2u);
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_THAT(Received(), ::testing::Not(::testing::Contains("switch(on)")));
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchFailureTest,
                         ::testing::Values(FailedSwitch{"HttpError", 500, "{}"},
                                           FailedSwitch{"Refused", 200, answers::Failure()},
                                           FailedSwitch{"ResultZero", 200, answers::Switch(0, kSwitchOn)}),
                         [](const ::testing::TestParamInfo<FailedSwitch>& info) { return info.param.name; });

TEST_F(SessionTest, SwitchOnAnsweredWithState2EndsWithTheFeatureOff) {
    Service().Answer(kSwitch, answers::Switch(1, kSwitchOff));
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->RunPass();

    EXPECT_FALSE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());
    EXPECT_EQ(Service().Count("refreshapplylist.php"), 0u);
    EXPECT_EQ(Service().Count("childvideowindowinfo.php"), 0u);
    EXPECT_EQ(Received().front(), "switch(off)");

    m_clock.Advance(5000);
    m_session->RunPass();
    EXPECT_EQ(Service().Count(kSwitch), 1u) << "the switch is done, not retried";
}

TEST_F(SessionTest, RequestSwitchDropsRepeatsAndRequestsWhilePending) {
    MakeSession();
    SwitchOn();
    m_session->RequestSwitch(true);  // already confirmed on
    EXPECT_FALSE(m_session->IsSwitchPending());

    Service().Answer(kSwitch, "{}", 500);
    m_session->RequestSwitch(false);
    m_session->RequestSwitch(true);  // dropped: the switch-off is pending
    m_session->RunPass();
    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1].Field("switch"), "2");
}

TEST_F(SessionTest, RequestSwitchWhileNotPushingResetsInsteadOfQueuing) {
    MakeSession();
    SwitchOn();
    m_session->MergeApplicants(CFetchedList({{"A", 0}}).List());
    m_window->Pump();
    m_window->Clear();

    OBSControl::SetPushing(false);
    m_session->RequestSwitch(false);
    EXPECT_FALSE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());
    EXPECT_TRUE(m_session->CopyApplicants().empty());
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)"));
    m_session->RunPass();
    EXPECT_EQ(Service().Count("refreshapplylist.php"), 0u);
    EXPECT_EQ(Service().Count("getvideoinfo.php"), 0u);
    EXPECT_EQ(Service().Count(kSwitch), 1u) << "only the switch-on of SwitchOn";
}

TEST_F(SessionTest, PendingSwitchWhileNotPushingResetsEvery5000ms) {
    MakeSession();
    m_session->RequestSwitch(true);
    OBSControl::SetPushing(false);

    m_session->RunPass();
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)"));
    m_clock.Advance(4999);
    m_session->RunPass();
    EXPECT_EQ(Received().size(), 2u);
    m_clock.Advance(1);
    m_session->RunPass();
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)", "switch(off)", "stream(close)"));
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_THAT(Service().Requests(), IsEmpty()) << "nothing is sent while not pushing";

    // Pushing again: the held switch goes out at its next due time.
    OBSControl::SetPushing(true);
    m_clock.Advance(5000);
    m_session->RunPass();
    EXPECT_TRUE(m_session->IsChildVideoOn());
}

TEST_F(SessionTest, WrappedTickCounterDelaysTheRetryByOnePassOnly) {
    m_clock.Set(0xFFFFFF00u);
    Service().Answer(kSwitch, "{}", 500);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->RunPass();
    ASSERT_EQ(Service().Count(kSwitch), 1u);

    Service().Answer(kSwitch, answers::Switch(1, kSwitchOn));
    m_clock.Set(0x00000100u);  // wrapped: the last attempt's tick is now above the clock
    m_session->RunPass();
    EXPECT_EQ(Service().Count(kSwitch), 1u);
    m_session->RunPass();
    EXPECT_EQ(Service().Count(kSwitch), 2u);
    EXPECT_TRUE(m_session->IsChildVideoOn());
}

// ------------------------------------------------ with the worker thread

TEST_F(SessionTest, StopWithoutPendingSwitchReturnsAtOnce) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    EXPECT_EQ(m_session->Stop(), -1) << "not running yet";
    m_session->Start();
    EXPECT_TRUE(m_session->IsRunning());
    ASSERT_TRUE(WaitPasses(3));

    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_EQ(m_clock.SleepsOn(GetCurrentThreadId()), 0) << "Stop did not wait";
    EXPECT_FALSE(m_session->IsRunning());
    EXPECT_EQ(m_session->Stop(), -1);
    // The worker has ended: no more passes.
    const long passes = m_clock.Passes();
    ::Sleep(20);
    EXPECT_EQ(m_clock.Passes(), passes);
}

struct PendingAtStop {
    const char* name;
    bool wanted;
    const wchar_t* line;
};

class StopWaitTest : public SessionTest, public ::testing::WithParamInterface<PendingAtStop> {};

TEST_P(StopWaitTest, PendingSwitchIsWaitedFor12000msThenLogged) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    if (!GetParam().wanted) SwitchOn();
    Service().Answer(kSwitch, "{}", 500);
    m_session->Start();
    m_session->RequestSwitch(GetParam().wanted);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) >= (GetParam().wanted ? 1u : 2u); }));

    const DWORD before = m_clock.Tick();
    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_GE(m_clock.Tick() - before, 12000u);
    EXPECT_GT(m_clock.SleepsOn(GetCurrentThreadId()), 0);
    EXPECT_TRUE(Logged(GetParam().line));
    EXPECT_FALSE(m_session->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Wanted, StopWaitTest,
                         ::testing::Values(PendingAtStop{"On", true, L"双屏互动插件 控制：1 失败"},
                                           PendingAtStop{"Off", false, L"双屏互动插件 控制：0 失败"}),
                         [](const ::testing::TestParamInfo<PendingAtStop>& info) { return info.param.name; });

TEST_F(SessionTest, StopWaitsForTheSwitchOffToBeSent) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->Start();
    m_session->RequestSwitch(true);
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn() && !m_session->IsSwitchPending(); }));

    m_session->RequestSwitch(false);
    EXPECT_EQ(m_session->Stop(), 0);
    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1].Field("switch"), "2");
    EXPECT_FALSE(Logged(L"双屏互动插件 控制：0 失败"));
}

TEST_F(SessionTest, ThreadEntryWithoutSessionShowsTheBox) {
    EXPECT_EQ(CLinkSession::ThreadProc(nullptr), 0u);
    const auto boxes = OBSControl::GetRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"双屏互动 线程数据异常");
    EXPECT_EQ(boxes[0].type, 0u);
}
