// The child-video switch, Reset and Stop.
#include "SessionFixture.h"

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <atomic>
#include <cstring>

#include "ApiRequests.h"
#include "ProcessCounts.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char kSwitch[] = "childvideocontrol.php";

}  // namespace

TEST_F(SessionTest, ConfirmedSwitchOnAnnouncesItAndStartsFromTheWholeList) {
    MakeSession();
    m_session->RequestSwitch(true);
    EXPECT_TRUE(m_session->IsSwitchPending());
    LinkSessionPasses::RunPass(*m_session);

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

    LinkSessionPasses::RunPass(*m_session);
    ASSERT_EQ(Service().Count(kSwitch), 1u);
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());

    m_clock.Advance(4999);
    LinkSessionPasses::RunPass(*m_session);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Service().Count(kSwitch), 1u);

    m_clock.Advance(1);
    LinkSessionPasses::RunPass(*m_session);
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
    LinkSessionPasses::RunPass(*m_session);

    EXPECT_FALSE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());
    EXPECT_EQ(Service().Count("refreshapplylist.php"), 0u);
    EXPECT_EQ(Service().Count("childvideowindowinfo.php"), 0u);
    EXPECT_EQ(Received().front(), "switch(off)");

    m_clock.Advance(5000);
    LinkSessionPasses::RunPass(*m_session);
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
    LinkSessionPasses::RunPass(*m_session);
    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1].Field("switch"), "2");
}

TEST_F(SessionTest, RequestSwitchWhileNotPushingResetsInsteadOfQueuing) {
    MakeSession();
    SwitchOn();
    LinkSessionPasses::MergeApplicants(*m_session, CFetchedList({{"A", 0}}).List());
    m_window->Pump();
    m_window->Clear();

    OBSControl::SetPushing(false);
    m_session->RequestSwitch(false);
    EXPECT_FALSE(m_session->IsSwitchPending());
    EXPECT_FALSE(m_session->IsChildVideoOn());
    EXPECT_TRUE(m_session->CopyApplicants().empty());
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)"));
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Service().Count("refreshapplylist.php"), 0u);
    EXPECT_EQ(Service().Count("getvideoinfo.php"), 0u);
    EXPECT_EQ(Service().Count(kSwitch), 1u) << "only the switch-on of SwitchOn";
}

TEST_F(SessionTest, PendingSwitchWhileNotPushingResetsEvery5000ms) {
    MakeSession();
    m_session->RequestSwitch(true);
    OBSControl::SetPushing(false);

    LinkSessionPasses::RunPass(*m_session);
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)"));
    m_clock.Advance(4999);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Received().size(), 2u);
    m_clock.Advance(1);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)", "switch(off)", "stream(close)"));
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_THAT(Service().Requests(), IsEmpty()) << "nothing is sent while not pushing";

    // Pushing again: the held switch goes out at its next due time.
    OBSControl::SetPushing(true);
    m_clock.Advance(5000);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_TRUE(m_session->IsChildVideoOn());
}

TEST_F(SessionTest, WrappedTickCounterDelaysTheRetryByOnePassOnly) {
    m_clock.Set(0xFFFFFF00u);
    Service().Answer(kSwitch, "{}", 500);
    MakeSession();
    m_session->RequestSwitch(true);
    LinkSessionPasses::RunPass(*m_session);
    ASSERT_EQ(Service().Count(kSwitch), 1u);

    Service().Answer(kSwitch, answers::Switch(1, kSwitchOn));
    m_clock.Set(0x00000100u);  // wrapped: the last attempt's tick is now above the clock
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Service().Count(kSwitch), 1u);
    LinkSessionPasses::RunPass(*m_session);
    EXPECT_EQ(Service().Count(kSwitch), 2u);
    EXPECT_TRUE(m_session->IsChildVideoOn());
}

// ------------------------------------------------ with the worker thread

namespace {

// The handles the process holds, once the host library has let go of the
// copies it keeps of ended threads.
long long OpenHandles() {
    OBSControl::CountRunningThreads();
    return ReadProcessCounts().handles;
}

// The helper's network object as a host's own helper library would give it:
// the same operations, in a module that does not export the cut-short call.
// Its table is a copy of the real one, kept in this program; the object has no
// state of its own.
struct HelperWithoutCancel {
    void* table[5];  // the five slots of CRuvoNTHelp
    struct Object {
        void* const* table;
    } object{nullptr};

    CRuvoNTHelp* Install() {
        CRuvoNTHelp* real = gm_RuvoNTHelp;
        std::memcpy(table, *reinterpret_cast<void* const* const*>(real), sizeof(table));
        object.table = table;
        gm_RuvoNTHelp = reinterpret_cast<CRuvoNTHelp*>(&object);
        return real;
    }
};
HelperWithoutCancel g_helperWithoutCancel;

}  // namespace

TEST_F(SessionTest, StopWithoutPendingSwitchReturnsAtOnceAndGivesEveryHandleBack) {
    OBSControl::SetPushing(false);  // no exchange: nothing but the session's own thread opens a handle
    m_clock.SetAutoAdvance(true);
    MakeSession();
    EXPECT_EQ(m_session->Stop(), -1) << "not running yet";
    const long long handlesBefore = OpenHandles();
    const long returnedBefore = OBSControl::CountReturnedThreadProcedures();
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
    EXPECT_EQ(OBSControl::CountReturnedThreadProcedures(), returnedBefore + 1)
        << "the worker's procedure returned to the host's thread start";
    EXPECT_EQ(OBSControl::CountRunningThreads(), 0);
    // Below when a handle of an earlier test went meanwhile. Something else of
    // the process may hold one for a moment (one over, once, in x86 beside a
    // second CI): a handle the worker kept would stay.
    WaitUntil([&] { return OpenHandles() <= handlesBefore; });
    EXPECT_LE(OpenHandles(), handlesBefore) << "the worker's handle is given back";
}

struct PendingAtStop {
    const char* name;
    bool wanted;
};

class StopWaitTest : public SessionTest, public ::testing::WithParamInterface<PendingAtStop> {};

// Whichever switch was pending, the last word is the switch-off. Stop hands it
// to a thread of its own and returns; that thread tries it within the 12000 ms
// allowance, no sooner than 5000 ms after the last failed attempt (the
// worker's included), and then logs that the switch-off failed.
TEST_P(StopWaitTest, APendingSwitchEndsInASwitchOffTriedWithinTheAllowanceThenLogged) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    if (!GetParam().wanted) SwitchOn();
    Service().Answer(kSwitch, "{}", 500);
    m_session->Start();
    m_session->RequestSwitch(GetParam().wanted);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) >= (GetParam().wanted ? 1u : 2u); }));
    ASSERT_TRUE(WaitPasses(1)) << "the worker's attempt is over";
    const size_t workerAttempts = Service().Count(kSwitch);

    const DWORD before = m_clock.Tick();
    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_EQ(m_clock.SleepsOn(GetCurrentThreadId()), 0) << "Stop does not wait for the service";
    EXPECT_FALSE(m_session->IsRunning());
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));

    EXPECT_GE(m_clock.Tick() - before, 12000u) << "the allowance, on the switch-off's thread";
    EXPECT_TRUE(Logged(L"双屏互动插件 控制：0 失败"));
    EXPECT_FALSE(Logged(L"双屏互动插件 控制：1 失败"));
    const auto switches = Service().Requests(kSwitch);
    ASSERT_GT(switches.size(), workerAttempts) << "the switch-off was sent";
    for (size_t i = workerAttempts; i < switches.size(); ++i) {
        EXPECT_EQ(switches[i].Field("switch"), "2");
        EXPECT_GE(switches[i].tick - switches[i - 1].tick, 5000u) << "attempt " << i << " came too soon";
    }
}

INSTANTIATE_TEST_SUITE_P(Wanted, StopWaitTest,
                         ::testing::Values(PendingAtStop{"On", true}, PendingAtStop{"Off", false}),
                         [](const ::testing::TestParamInfo<PendingAtStop>& info) { return info.param.name; });

TEST_F(SessionTest, StopHandsTheSwitchOffToItsOwnThread) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->Start();
    m_session->RequestSwitch(true);
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn() && !m_session->IsSwitchPending(); }));

    m_session->RequestSwitch(false);
    EXPECT_EQ(m_session->Stop(), 0);
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1].Field("switch"), "2");
    EXPECT_FALSE(Logged(L"双屏互动插件 控制：0 失败"));
}

// The source goes while its switch-on is still on its way: the service would
// keep the feature on for a source that is gone. The switch-off follows it.
TEST_F(SessionTest, ASwitchOnStillOnItsWayAtStopIsFollowedByTheSwitchOff) {
    m_clock.SetAutoAdvance(true);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Service().AnswerWith(kSwitch, [release](const ServiceRequest& request) {
        if (request.Field("switch") == "1") WaitForSingleObject(release, 1500);
        return ServiceAnswer{200, answers::Switch(1, request.Field("switch") == "1" ? kSwitchOn : kSwitchOff)};
    });
    MakeSession();
    m_session->Start();
    m_session->RequestSwitch(true);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) == 1; }));

    m_session->RequestSwitch(false);  // as the source's destructor does: dropped, a switch is pending
    EXPECT_EQ(m_session->Stop(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) >= 2; }));
    SetEvent(release);
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    CloseHandle(release);

    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].Field("switch"), "1");
    EXPECT_EQ(switches[1].Field("switch"), "2") << "the last word is the switch-off";
    EXPECT_FALSE(Logged(L"双屏互动插件 控制：0 失败"));
}

// The host removes the source and makes a new one for the same live video: the
// new switch-on must not overtake the old switch-off at the service.
TEST_F(SessionTest, ANewSessionsSwitchOnWaitsForTheSwitchOffOfTheOneStoppedBefore) {
    m_clock.SetAutoAdvance(true);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Service().AnswerWith(kSwitch, [release](const ServiceRequest& request) {
        const bool on = request.Field("switch") == "1";
        if (!on) WaitForSingleObject(release, 3000);
        return ServiceAnswer{200, answers::Switch(1, on ? kSwitchOn : kSwitchOff)};
    });
    MakeSession();
    SwitchOn();
    Service().ClearRequests();
    m_session->Start();
    m_session->RequestSwitch(false);
    EXPECT_EQ(m_session->Stop(), 0);
    m_session.reset();
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) == 1; })) << "the switch-off, held by the service";

    CLinkSession::Hold next(new CLinkSession(&m_source, &m_clock));
    next->Start();
    next->RequestSwitch(true);
    ASSERT_TRUE(WaitPasses(10));
    EXPECT_EQ(Service().Count(kSwitch), 1u) << "the switch-on waits for the switch-off's answer";
    SetEvent(release);
    EXPECT_TRUE(WaitUntil([&] { return next->IsChildVideoOn(); }));
    const auto switches = Service().Requests(kSwitch);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].Field("switch"), "2");
    EXPECT_EQ(switches[1].Field("switch"), "1");
    next->Stop();
    next.reset();
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    CloseHandle(release);
}

// No worker: the box, no request, and Stop neither waits for a switch that
// nothing can send nor keeps quiet about it.
TEST_F(SessionTest, AWorkerThatCannotBeMadeShowsTheBoxAndStopLogsThePendingSwitch) {
    m_clock.SetAutoAdvance(true);
    MakeSession();
    OBSControl::RefuseThreadCreations(1);
    m_session->Start();
    OBSControl::RefuseThreadCreations(0);
    const auto boxes = OBSControl::GetRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"双屏互动 无法创建线程");
    EXPECT_EQ(boxes[0].type, 0u);
    EXPECT_TRUE(m_session->IsRunning()) << "as if a worker ran";

    m_session->RequestSwitch(true);
    EXPECT_TRUE(m_session->IsSwitchPending());
    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_EQ(m_clock.SleepsOn(GetCurrentThreadId()), 0) << "nothing to wait for";
    EXPECT_TRUE(Logged(L"双屏互动插件 控制：1 失败"));
    EXPECT_EQ(OBSControl::CountRunningThreads(), 0);
    EXPECT_EQ(Service().Count(kSwitch), 0u) << "nothing was sent";
}

// Every real host's helper: no way to cut an exchange short. The worker is
// inside a poll that the service holds; Stop does not wait for it, the
// switch-off goes out beside it at once, and the worker ends by itself when
// its answer comes, keeping the session until then.
TEST_F(SessionTest, WithAHelperThatCannotCutExchangesShortStopLeavesTheHeldPollToEndByItself) {
    const TavrelHelpTimeouts longer{2000, 2000, 2000, 6000, 20000};
    TavrelHelpSetTimeouts(longer);
    CRuvoNTHelp* real = g_helperWithoutCancel.Install();
    ASSERT_FALSE(CancelRequestsOfThread(GetCurrentThreadId())) << "this helper cannot cut exchanges short";

    m_clock.SetAutoAdvance(true);
    MakeSession();
    SwitchOn();
    Service().ClearRequests();
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> held(0);
    auto hold = [&held, release](const std::string& answer) {
        return [&held, release, answer](const ServiceRequest&) {
            ++held;
            WaitForSingleObject(release, 4000);
            return ServiceAnswer{200, answer};
        };
    };
    Service().AnswerWith("getvideoinfo.php", hold(answers::VideoInfo(kChildVideoNone, "", "")));
    Service().AnswerWith("refreshapplylist.php", hold(answers::ApplyList({})));
    Service().Answer(kSwitch, answers::Switch(1, kSwitchOff));
    const OBSControl::ThreadTerminations terminationsBefore = OBSControl::GetThreadTerminations();
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return held.load() > 0; }));

    m_session->RequestSwitch(false);
    const DWORD stopStart = GetTickCount();
    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_LT(GetTickCount() - stopStart, 1000u) << "Stop returned while the service held the poll";
    m_session.reset();  // the worker keeps the session
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kSwitch) == 1; }));
    EXPECT_EQ(Service().Requests(kSwitch)[0].Field("switch"), "2") << "sent while the poll is held";
    EXPECT_GT(OBSControl::CountRunningThreads(), 0) << "the worker is still inside the held poll";

    SetEvent(release);
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    CloseHandle(release);
    EXPECT_EQ(OBSControl::GetThreadTerminations().forced, terminationsBefore.forced) << "nothing ended by force";
    EXPECT_FALSE(Logged(L"双屏互动插件 控制：0 失败"));
    gm_RuvoNTHelp = real;
}

TEST_F(SessionTest, ThreadEntryWithoutSessionShowsTheBox) {
    EXPECT_EQ(LinkSessionPasses::ThreadProc(nullptr), 0u);
    const auto boxes = OBSControl::GetRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"双屏互动 线程数据异常");
    EXPECT_EQ(boxes[0].type, 0u);
}
