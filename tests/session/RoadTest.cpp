// One connect from the first sight of the applicant to the guest's stream, with
// the worker thread doing the work and the console window on the test thread.
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include <algorithm>
#include <atomic>
#include <memory>

using ::testing::ElementsAre;

namespace {

bool Has(const std::vector<std::string>& received, const std::string& message) {
    return std::find(received.begin(), received.end(), message) != received.end();
}

}  // namespace

TEST_F(SessionTest, RoadOfOneConnect) {
    Service().Answer("refreshapplylist.php", answers::ApplyList({{"A", kApplying, 10, "guest"}}));
    Service().Answer("modifyapplystatus.php", answers::Modify(1, "tok-A"));
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();

    // The switch is confirmed and the first refresh shows a new applicant.
    ASSERT_TRUE(WaitUntil([&] { return Received().size() >= 3; }));
    EXPECT_THAT(Received(), ElementsAre("switch(on)", "applicant:A:applying", "stream(close)"));

    // The connect goes out on the next pass with an empty token; the service
    // lists him linked as it accepts him.
    Service().AnswerWith("modifyapplystatus.php", [](const ServiceRequest&) {
        Service().Answer("refreshapplylist.php", answers::ApplyList({{"A", kLinked, 11, "guest"}}));
        return ServiceAnswer{200, answers::Modify(1, "tok-A")};
    });
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count("modifyapplystatus.php") == 1; }));
    const ServiceRequest connect = Service().Requests("modifyapplystatus.php")[0];
    EXPECT_EQ(connect.Field("operation"), "1");
    EXPECT_EQ(connect.Field("apply_tavrel_id"), "A");
    EXPECT_EQ(connect.Field("token"), "");

    // An accepted connect is confirmed by the list asked for at once, in the
    // same pass, not by the refresh of the next period (the clock stands still).
    ASSERT_TRUE(WaitUntil([&] { return Received().size() >= 5; }));
    EXPECT_THAT(Received(), ElementsAre("switch(on)", "applicant:A:applying", "stream(close)", "result(done):A:linked",
                                        "applicant:A:linked"));
    const auto refreshes = Service().Requests("refreshapplylist.php");
    ASSERT_EQ(refreshes.size(), 2u);
    EXPECT_EQ(refreshes[1].Field("last_request_updatetime"), "10");
    EXPECT_EQ(refreshes[1].tick, connect.tick);

    // A later video-info poll sees his stream live.
    Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, "http://127.0.0.1/guest-a", "A"));
    m_clock.Advance(5000);
    ASSERT_TRUE(WaitUntil([&] { return Received().size() >= 6; }));
    EXPECT_EQ(Received().back(), "stream(open)");
    EXPECT_EQ(m_session->GetPlayUrl(), "http://127.0.0.1/guest-a");

    // The token kept from the connect goes with the disconnect.
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Received().size() >= 7; }));
    EXPECT_EQ(Received().back(), "result(done):A:linked");
    const auto sent = Service().Requests("modifyapplystatus.php");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Field("operation"), "3");
    EXPECT_EQ(sent[1].Field("token"), "tok-A");

    EXPECT_EQ(m_session->Stop(), 0);
}

TEST_F(SessionTest, ReplacementOfTheLiveGuestWithTheWorker) {
    Service().Answer("refreshapplylist.php", answers::ApplyList({{"A", kLinked, 10, "a"}, {"B", kApplying, 10, "b"}}));
    Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoLive, "http://127.0.0.1/guest-a", "A"));
    Service().Answer("modifyapplystatus.php", answers::Modify(1, "tok-B"));
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return Has(Received(), "stream(open)"); }));

    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count("modifyapplystatus.php") == 1; }));
    EXPECT_EQ(Service().Requests("modifyapplystatus.php")[0].Field("operation"), "3");
    EXPECT_EQ(Service().Requests("modifyapplystatus.php")[0].Field("apply_tavrel_id"), "A");

    // A's stream is still reported: many passes and one more poll send nothing.
    m_clock.Advance(5000);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count("getvideoinfo.php") == 2; }));
    ASSERT_TRUE(WaitPasses(10));
    EXPECT_EQ(Service().Count("modifyapplystatus.php"), 1u);
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), -1);

    Service().Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoNone, "", ""));
    m_clock.Advance(5000);
    ASSERT_TRUE(WaitUntil([&] { return Service().Count("modifyapplystatus.php") == 2; }));
    const ServiceRequest connect = Service().Requests("modifyapplystatus.php")[1];
    EXPECT_EQ(connect.Field("operation"), "1");
    EXPECT_EQ(connect.Field("apply_tavrel_id"), "B");
    // The connect follows the poll that reported no guest stream.
    const auto polls = Service().Requests("getvideoinfo.php");
    EXPECT_GE(polls.size(), 3u);
    EXPECT_EQ(m_session->Stop(), 0);
}

// Callers on the test thread race the worker the whole time; nothing may be
// lost, freed twice or left behind (the fixture checks the payloads at the end).
TEST_F(SessionTest, CallersOnOtherThreadsWhileTheWorkerRuns) {
    auto round = std::make_shared<std::atomic<int>>(0);
    Service().AnswerWith("refreshapplylist.php", [round](const ServiceRequest&) {
        const int r = round->fetch_add(1);
        std::vector<answers::Entry> entries;
        for (int i = 0; i < 20; ++i) entries.push_back({"U" + std::to_string(i), (r + i) % 8, r * 100 + i, "u"});
        return ServiceAnswer{200, answers::ApplyList(entries)};
    });
    Service().AnswerWith("getvideoinfo.php", [round](const ServiceRequest&) {
        return ServiceAnswer{200, answers::VideoInfo(round->load() % 2 ? kChildVideoLive : kChildVideoNone,
                                                     "http://127.0.0.1/guest", "U1")};
    });
    m_clock.SetAutoAdvance(true);
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn(); }));

    // Until the worker has refreshed and sent status requests a few times
    // (each request takes tens of milliseconds under Wine).
    const DWORD start = GetTickCount();
    size_t urlBytes = 0;
    for (int i = 0; round->load() < 4 || Service().Count("modifyapplystatus.php") < 4; ++i) {
        ASSERT_LT(GetTickCount() - start, 30000u) << "the worker stalled";
        m_session->RequestStatusChange(i % 2 ? LinkOperation::Connect : LinkOperation::Disconnect,
                                       "U" + std::to_string(i % 20));
        urlBytes += m_session->GetPlayUrl().size();
        if (i % 7 == 0) m_session->OnGuestStreamLost();
        if (i % 50 == 0) m_session->Reset();
        if (i % 50 == 25) m_session->RequestSwitch(true);
        m_session->MarkPlacementDirty();
        m_window->Pump();
        m_clock.Advance(200);  // the periodic polls keep coming
        ::Sleep(1);
    }
    EXPECT_GT(urlBytes, 0u) << "the guest's address was read while the worker wrote it";
    EXPECT_EQ(m_session->Stop(), 0);
    m_window->Pump();
    EXPECT_FALSE(m_window->Messages().empty());
}
