// The quick list refreshes after a link change, with the worker running the
// passes: the clock moves by exactly the pauses of the loop, so the ticks at
// which the scripted service receives the refreshes are the session's own timing.
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const char kModify[] = "modifyapplystatus.php";
const char kRefresh[] = "refreshapplylist.php";

// Applicant A as the service lists him: `status` at first; from the
// `changeAfter`th refresh after an accepted request on, `changedTo` (0: no
// change), with a new stamp. The answers run on the server's thread.
struct ListScript {
    std::mutex lock;
    int status = kApplying;
    int changedTo = 0;
    int changeAfter = 0;
    int modifies = 0;
    int refreshesSinceModify = 0;
    int stamp = 1;
};

void Install(CScriptedService& service, const std::shared_ptr<ListScript>& script) {
    service.AnswerWith(kModify, [script](const ServiceRequest&) {
        std::lock_guard<std::mutex> guard(script->lock);
        ++script->modifies;
        script->refreshesSinceModify = 0;
        return ServiceAnswer{200, answers::Modify(1, "tok")};
    });
    service.AnswerWith(kRefresh, [script](const ServiceRequest& request) {
        std::lock_guard<std::mutex> guard(script->lock);
        if (script->modifies > 0 && ++script->refreshesSinceModify == script->changeAfter && script->changedTo != 0) {
            script->status = script->changedTo;
            ++script->stamp;
        }
        // As the service does: only what changed since the cursor.
        std::vector<answers::Entry> changed;
        if (std::stoi(request.Field("last_request_updatetime")) < script->stamp)
            changed.push_back({"A", script->status, script->stamp, "a"});
        return ServiceAnswer{200, answers::ApplyList(changed)};
    });
}

// The refresh ticks from `from` on, as offsets from it.
std::vector<DWORD> RefreshesSince(CScriptedService& service, DWORD from) {
    std::vector<DWORD> offsets;
    for (const ServiceRequest& r : service.Requests(kRefresh))
        if (r.tick >= from) offsets.push_back(r.tick - from);
    return offsets;
}

std::vector<std::wstring> FollowLines(const std::vector<std::wstring>& log) {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : log)
        if (line.find(L"VelaroPlugin list follow") == 0) lines.push_back(line);
    return lines;
}

const wchar_t kStartConnect[] =
    L"VelaroPlugin list follow start: applicant list every 500 ms until A shows the connect, for at most 10000 ms";
const wchar_t kStartDisconnect[] =
    L"VelaroPlugin list follow start: applicant list every 500 ms until A shows the disconnect, for at most 10000 ms";

struct ListFollowCase {
    const char* name;
    LinkOperation operation;
    int statusBefore;
    int changedTo;  // from the `changeAfter`th refresh after the request on; 0: no change
    int changeAfter;
    std::vector<DWORD> refreshes;       // ticks of the refreshes after the request, from its own tick
    std::vector<std::string> messages;  // what the console is told from the request on
    std::vector<std::wstring> log;
};

class ListFollowTest : public SessionTest, public ::testing::WithParamInterface<ListFollowCase> {};

TEST_P(ListFollowTest, RefreshesEvery500msUntilTheApplicantShowsTheChangeThenEvery5000ms) {
    const ListFollowCase& c = GetParam();
    auto script = std::make_shared<ListScript>();
    script->status = c.statusBefore;
    script->changedTo = c.changedTo;
    script->changeAfter = c.changeAfter;
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->CopyApplicants().size() == 1; }));
    m_window->Pump();
    m_window->Clear();

    ASSERT_EQ(m_session->RequestStatusChange(c.operation, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD sent = Service().Requests(kModify)[0].tick;
    ASSERT_TRUE(WaitUntil([&] { return RefreshesSince(Service(), sent).size() >= c.refreshes.size(); }))
        << "refreshes after the request: " << RefreshesSince(Service(), sent).size();
    EXPECT_EQ(m_session->Stop(), 0);

    std::vector<DWORD> refreshes = RefreshesSince(Service(), sent);
    refreshes.resize(std::min(refreshes.size(), c.refreshes.size()));
    EXPECT_THAT(refreshes, ElementsAreArray(c.refreshes));
    std::vector<std::string> received;
    for (const std::string& m : Received())
        if (m.find("stream(") != 0) received.push_back(m);
    EXPECT_THAT(received, ElementsAreArray(c.messages));
    EXPECT_THAT(FollowLines(LogLines()), ElementsAreArray(c.log));
}

// The first quick refresh is in the pass after the request (its own pass polls
// the video info first), then every 500 ms; the last quick one is the one that
// showed the change, and the next follows it after the usual 5000 ms. The
// confirmation and the rows are the ones of the 5000 ms refresh, only sooner.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFollowTest,
    ::testing::Values(ListFollowCase{"ConnectUntilHeIsListedLinked",
                                     LinkOperation::Connect,
                                     kApplying,
                                     kLinked,
                                     3,
                                     {50, 550, 1050, 6050},
                                     {"result(done):A:linked", "applicant:A:linked"},
                                     {kStartConnect,
                                      L"VelaroPlugin list follow end: A shows status 1, 3 refresh(es) in 1050 ms; "
                                      L"applicant list every 5000 ms again"}},
                      ListFollowCase{"ConnectTheServiceThenRefuses",
                                     LinkOperation::Connect,
                                     kApplying,
                                     kRejected,
                                     2,
                                     {50, 550, 5550},
                                     {"result(declined):A:rejected", "applicant:A:rejected"},
                                     {kStartConnect,
                                      L"VelaroPlugin list follow end: A shows status 2, 2 refresh(es) in 550 ms; "
                                      L"applicant list every 5000 ms again"}},
                      ListFollowCase{"DisconnectUntilHeHasLeft",
                                     LinkOperation::Disconnect,
                                     kLinked,
                                     kLeftLink,
                                     2,
                                     {50, 550, 5550},
                                     {"result(done):A:linked", "applicant:A:left"},
                                     {kStartDisconnect,
                                      L"VelaroPlugin list follow end: A shows status 6, 2 refresh(es) in 550 ms; "
                                      L"applicant list every 5000 ms again"}},
                      ListFollowCase{"AlreadyListedAtTheFirstRefresh",
                                     LinkOperation::Connect,
                                     kApplying,
                                     kLinkedAlt,
                                     1,
                                     {50, 5050},
                                     {"result(done):A:linked-alt", "applicant:A:linked-alt"},
                                     {kStartConnect,
                                      L"VelaroPlugin list follow end: A shows status 5, 1 refresh(es) in 50 ms; "
                                      L"applicant list every 5000 ms again"}},
                      ListFollowCase{"NoChangeFor10s",
                                     LinkOperation::Connect,
                                     kApplying,
                                     0,
                                     0,
                                     {50,   550,  1050, 1550, 2050, 2550, 3050, 3550, 4050, 4550, 5050,
                                      5550, 6050, 6550, 7050, 7550, 8050, 8550, 9050, 9550, 14550},
                                     {},
                                     {kStartConnect,
                                      L"VelaroPlugin list follow end: no change in time, 20 refresh(es) in 10000 ms; "
                                      L"applicant list every 5000 ms again"}}),
    [](const ::testing::TestParamInfo<ListFollowCase>& info) { return info.param.name; });

// A request the service did not grant changes nothing in the list: the
// refreshes keep their period and nothing is logged.
TEST_F(SessionTest, NoListFollowAfterARequestThatWasNotGranted) {
    Service().Answer(kRefresh, answers::ApplyList({{"A", kApplying, 1, "a"}}));
    Service().Answer(kModify, answers::Modify(0, ""));
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->CopyApplicants().size() == 1; }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD sent = Service().Requests(kModify)[0].tick;
    ASSERT_TRUE(WaitUntil([&] { return RefreshesSince(Service(), sent + 1).size() >= 2; }));
    EXPECT_EQ(m_session->Stop(), 0);

    const std::vector<ServiceRequest> refreshes = Service().Requests(kRefresh);
    ASSERT_GE(refreshes.size(), 3u);
    for (size_t i = 1; i < refreshes.size(); ++i)
        EXPECT_EQ(refreshes[i].tick - refreshes[i - 1].tick, 5000u) << "refresh " << i;
    EXPECT_TRUE(FollowLines(LogLines()).empty());
}

// The streamer takes the guest off again before the list showed him linked:
// the second change takes the follow over.
TEST_F(SessionTest, ANewerLinkChangeTakesOverTheListFollow) {
    auto script = std::make_shared<ListScript>();
    Install(Service(), script);
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->CopyApplicants().size() == 1; }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 1; }));
    const DWORD connected = Service().Requests(kModify)[0].tick;
    ASSERT_TRUE(WaitUntil([&] { return RefreshesSince(Service(), connected).size() >= 2; }));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kModify) == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return FollowLines(LogLines()).size() >= 4; }));
    EXPECT_EQ(m_session->Stop(), 0);

    const std::vector<std::wstring> lines = FollowLines(LogLines());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kStartConnect);
    const std::wstring takenOver = L"VelaroPlugin list follow end: a newer link change takes over, ";
    EXPECT_EQ(lines[1].compare(0, takenOver.size(), takenOver), 0);
    EXPECT_EQ(lines[1].find(L"again"), std::wstring::npos) << "a follow goes on";
    EXPECT_EQ(lines[2], kStartDisconnect);
    // The service keeps listing him as applying: nothing shows the disconnect,
    // and the follow ends on time.
    EXPECT_EQ(lines[3],
              L"VelaroPlugin list follow end: no change in time, 20 refresh(es) in 10000 ms; applicant list every "
              L"5000 ms again");
}

}  // namespace
