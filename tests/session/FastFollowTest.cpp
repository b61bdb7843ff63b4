// The quick video-info polls after a link change, with the worker running the
// passes: the clock moves by exactly the pauses of the loop, so the ticks at
// which the scripted service receives the polls are the session's own timing.
#include "SessionFixture.h"

#include "TestText.h"

#include <OBSApiControl.h>

#include <algorithm>
#include <memory>
#include <mutex>

using ::testing::ElementsAreArray;

namespace {

const char kModify[] = "modifyapplystatus.php";
const char kVideoInfo[] = "getvideoinfo.php";

// The guest's stream as the service reports it: `state` at first; after the
// k-th accepted link change, plans[k-1] says at which poll after it the stream
// changes and to what (0: it does not). The answers run on the server's thread.
struct Plan {
    int changeAfter;
    int changedTo;
    std::string owner;  // while live
};

struct ServiceScript {
    std::mutex lock;
    int state = 1;
    std::string owner = "A";
    std::vector<Plan> plans;
    int modifies = 0;
    int pollsSinceModify = 0;
    int modifyResult = 1;
};

void Install(CScriptedService& service, const std::shared_ptr<ServiceScript>& script) {
    service.AnswerWith(kModify, [script](const ServiceRequest&) {
        std::lock_guard<std::mutex> guard(script->lock);
        ++script->modifies;
        script->pollsSinceModify = 0;
        return ServiceAnswer{200, answers::Modify(script->modifyResult, "tok")};
    });
    service.AnswerWith(kVideoInfo, [script](const ServiceRequest&) {
        std::lock_guard<std::mutex> guard(script->lock);
        const size_t k = static_cast<size_t>(script->modifies);
        if (k >= 1 && k <= script->plans.size()) {
            const Plan& plan = script->plans[k - 1];
            if (++script->pollsSinceModify == plan.changeAfter && plan.changedTo != 0) {
                script->state = plan.changedTo;
                script->owner = plan.owner;
            }
        }
        const bool live = script->state == 2;
        return ServiceAnswer{
            200, answers::VideoInfo(script->state, live ? "http://127.0.0.1/guest" : "", live ? script->owner : "")};
    });
}

std::vector<DWORD> PollTicks(CScriptedService& service) {
    std::vector<DWORD> ticks;
    for (const ServiceRequest& r : service.Requests(kVideoInfo)) ticks.push_back(r.tick);
    return ticks;
}

// The poll ticks from `from` on, as offsets from it.
std::vector<DWORD> PollsSince(CScriptedService& service, DWORD from) {
    std::vector<DWORD> offsets;
    for (DWORD tick : PollTicks(service))
        if (tick >= from) offsets.push_back(tick - from);
    return offsets;
}

std::vector<std::wstring> FollowLines(const std::vector<std::wstring>& log) {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : log)
        if (line.find(L"VelaroPlugin fast follow") == 0) lines.push_back(line);
    return lines;
}

const wchar_t kStartLive[] =
    L"VelaroPlugin fast follow start: video info every 500 ms until the guest's stream is live, for at most 10000 ms";
const wchar_t kStartGone[] =
    L"VelaroPlugin fast follow start: video info every 500 ms until the guest's stream is gone, for at most 10000 ms";

struct FollowCase {
    const char* name;
    LinkOperation operation;  // what the streamer asks for
    int stateBefore;          // the guest's stream before, a ChildVideoState
    int changedTo;  // what the service reports from the `changeAfter`th poll after the request on; 0: no change
    int changeAfter;
    std::vector<DWORD> polls;  // ticks of the polls after the request, from its own tick
    std::vector<std::wstring> log;
};

class FastFollowTest : public SessionTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FastFollowTest, PollsEvery500msUntilTheStreamChangedThenEvery5000ms) {
    const FollowCase& c = GetParam();
    auto script = std::make_shared<ServiceScript>();
    script->state = c.stateBefore;
    script->plans = {{c.changeAfter, c.changedTo, "A"}};
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn() && Service().Count(kVideoInfo) >= 1; }));
    if (c.stateBefore == kChildVideoLive) {
        // His stream is known live, so the session connects nobody else first.
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& m : Received())
                if (m == "stream(open)") return true;
            return false;
        }));
    }

    ASSERT_EQ(m_session->RequestStatusChange(c.operation, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD sent = Service().Requests(kModify)[0].tick;
    // Until the first poll after the expected ones has arrived.
    ASSERT_TRUE(WaitUntil([&] { return PollsSince(Service(), sent).size() >= c.polls.size(); }))
        << "polls after the request: " << PollsSince(Service(), sent).size();
    EXPECT_EQ(m_session->Stop(), 0);

    std::vector<DWORD> polls = PollsSince(Service(), sent);
    polls.resize(std::min(polls.size(), c.polls.size()));
    EXPECT_THAT(polls, ElementsAreArray(c.polls));
    EXPECT_THAT(FollowLines(LogLines()), ElementsAreArray(c.log));
}

// 500 ms apart from the request on: the last quick one is the poll that saw the
// change, and the next follows it after the usual 5000 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastFollowTest,
    ::testing::Values(
        FollowCase{"ConnectUntilHisStreamIsLive",
                   LinkOperation::Connect,
                   kChildVideoNone,
                   kChildVideoLive,
                   3,
                   {0, 500, 1000, 6000},
                   {kStartLive,
                    L"VelaroPlugin fast follow end: the guest's stream is live, 3 poll(s) in 1000 ms; video info every "
                    L"5000 ms again"}},
        FollowCase{"DisconnectUntilHisStreamIsGone",
                   LinkOperation::Disconnect,
                   kChildVideoLive,
                   kChildVideoNone,
                   2,
                   {0, 500, 5500},
                   {kStartGone,
                    L"VelaroPlugin fast follow end: the guest's stream is gone, 2 poll(s) in 500 ms; video info every "
                    L"5000 ms again"}},
        FollowCase{"StreamAlreadyLiveAtTheFirstPoll",
                   LinkOperation::Connect,
                   kChildVideoNone,
                   kChildVideoLive,
                   1,
                   {0, 5000},
                   {kStartLive,
                    L"VelaroPlugin fast follow end: the guest's stream is live, 1 poll(s) in 0 ms; video info every "
                    L"5000 ms again"}},
        FollowCase{"NoChangeFor10s",
                   LinkOperation::Connect,
                   kChildVideoNone,
                   0,
                   0,
                   {0,    500,  1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000,
                    5500, 6000, 6500, 7000, 7500, 8000, 8500, 9000, 9500, 14500},
                   {kStartLive,
                    L"VelaroPlugin fast follow end: no change in time, 20 poll(s) in 10000 ms; video info every 5000 "
                    L"ms again"}}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

// A request the service did not grant changes nothing on air: the polls keep
// their period and nothing is logged.
TEST_F(SessionTest, NoFastFollowAfterARequestThatWasNotGranted) {
    auto script = std::make_shared<ServiceScript>();
    script->modifyResult = 0;
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn(); }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD sent = Service().Requests(kModify)[0].tick;
    ASSERT_TRUE(WaitUntil([&] { return PollsSince(Service(), sent + 1).size() >= 2; }));
    EXPECT_EQ(m_session->Stop(), 0);

    const std::vector<DWORD> ticks = PollTicks(Service());
    ASSERT_GE(ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 5000u) << "poll " << i;
    EXPECT_TRUE(FollowLines(LogLines()).empty());
}

// Replacing the live guest: his stream's end is seen within half a second of
// the disconnect, so the connect of the new guest goes out then, and his
// stream is followed in turn.
TEST_F(SessionTest, ReplacementIsFollowedThroughBothChanges) {
    // A's stream goes at the second poll after his disconnect, B's is live at
    // the second after his connect.
    auto script = std::make_shared<ServiceScript>();
    script->state = 2;
    script->plans = {{2, 1, ""}, {2, 2, "B"}};
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& m : Received())
            if (m == "stream(open)") return true;
        return false;
    }));

    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 2; }));
    const auto modifies = Service().Requests(kModify);
    EXPECT_EQ(modifies[0].Field("operation"), "3");
    EXPECT_EQ(modifies[0].Field("apply_tavrel_id"), "A");
    EXPECT_EQ(modifies[1].Field("operation"), "1");
    EXPECT_EQ(modifies[1].Field("apply_tavrel_id"), "B");
    // The second quick poll saw A's stream gone; the connect is in the next pass.
    EXPECT_EQ(modifies[1].tick - modifies[0].tick, 550u);
    ASSERT_TRUE(WaitUntil([&] { return PollsSince(Service(), modifies[1].tick).size() >= 3; }));
    EXPECT_EQ(m_session->Stop(), 0);
    EXPECT_THAT(PollsSince(Service(), modifies[1].tick), ::testing::ElementsAre(0, 500, 5500));
    EXPECT_THAT(FollowLines(LogLines()),
                ElementsAreArray(std::vector<std::wstring>{
                    kStartGone,
                    L"VelaroPlugin fast follow end: the guest's stream is gone, 2 poll(s) in 500 ms; video info every "
                    L"5000 ms again",
                    kStartLive,
                    L"VelaroPlugin fast follow end: the guest's stream is live, 2 poll(s) in 500 ms; video info every "
                    L"5000 ms again"}));
}

// The streamer takes the guest off again before his stream ever came: the
// first follow gives way to the second, which sees at once that no stream is on.
TEST_F(SessionTest, ANewerLinkChangeTakesOverTheFollow) {
    auto script = std::make_shared<ServiceScript>();
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn(); }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD connected = Service().Requests(kModify)[0].tick;
    ASSERT_TRUE(WaitUntil([&] { return PollsSince(Service(), connected).size() >= 2; }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return FollowLines(LogLines()).size() >= 4; }));
    EXPECT_EQ(m_session->Stop(), 0);

    const std::vector<std::wstring> lines = FollowLines(LogLines());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kStartLive);
    const std::wstring takenOver = L"VelaroPlugin fast follow end: a newer link change takes over, ";
    EXPECT_EQ(lines[1].compare(0, takenOver.size(), takenOver), 0) << testing_support::Utf8(lines[1]);
    EXPECT_EQ(lines[1].find(L"again"), std::wstring::npos) << "a follow goes on";
    EXPECT_EQ(lines[2], kStartGone);
    EXPECT_EQ(lines[3],
              L"VelaroPlugin fast follow end: the guest's stream is gone, 1 poll(s) in 0 ms; video info every 5000 "
              L"ms again");
}

}  // namespace
