// Destroying a source while the host pushes and the child video is on: the
// destructor returns at once, and the switch-off goes out on a thread of its
// own within its allowance.
#include "SourceFixture.h"

#include "LinkClock.h"
#include "SourceRegistry.h"

#include <TavrelHelpControl.h>

#include <atomic>

namespace {

// Time moves by what each Sleep asks for, while sleeps really last a tenth of
// it. Sleeps on the destroying thread are counted.
class DestructionClock : public ILinkClock {
public:
    DWORD Tick() override { return m_now.load(); }
    void Sleep(DWORD milliseconds) override {
        if (GetCurrentThreadId() == m_destroyingThread && m_source) ++m_waitsOnDestroyingThread;
        m_now.fetch_add(milliseconds);
        ::Sleep(milliseconds >= 10 ? milliseconds / 10 : 1);
    }
    bool IsRegistered() {
        bool found = false;
        SourceRegistry::Instance().ForEachSource([&](CVelaroSource* s) { found = found || s == m_source; });
        return found;
    }

    std::atomic<DWORD> m_now{5000000};
    DWORD m_destroyingThread = GetCurrentThreadId();
    CVelaroSource* m_source = nullptr;
    std::atomic<int> m_waitsOnDestroyingThread{0};
};

class SourceDestruction : public SourceTest {
protected:
    // A registered source whose child video is on.
    CVelaroSource* MakeLiveSource() {
        OBSControl::SetPushing(true);
        CVelaroSource* source = new CVelaroSource(NewItemData(320, 240), &m_clock);
        SourceRegistry::Instance().AddSource(source);
        m_clock.m_source = source;
        EXPECT_TRUE(WaitUntil([&] { return source->Session()->IsChildVideoOn(); }));
        return source;
    }
    std::vector<std::string> Switches() {
        std::vector<std::string> found;
        for (const ServiceRequest& r : Service().Requests("childvideocontrol.php")) found.push_back(r.Field("switch"));
        return found;
    }
    DestructionClock m_clock;
};

// The destructor hands the switch-off to a thread of its own and returns; the
// switch-off reaches the service after it.
TEST_F(SourceDestruction, ReturnsAtOnceAndTheSwitchOffFollows) {
    CVelaroSource* source = MakeLiveSource();
    Service().Answer("childvideocontrol.php", answers::Switch(1, kSwitchOff));
    SdkDestroy(source);
    EXPECT_EQ(m_clock.m_waitsOnDestroyingThread, 0) << "the destructor does not wait for the service";
    EXPECT_FALSE(m_clock.IsRegistered());
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(SourceDestruction, ASwitchOffThatFailsIsTriedWithinTheAllowanceAndLogged) {
    CVelaroSource* source = MakeLiveSource();
    Service().Answer("childvideocontrol.php", answers::Failure(), 500);
    OBSControl::ClearLogLines();
    const DWORD before = m_clock.Tick();
    SdkDestroy(source);
    EXPECT_EQ(m_clock.m_waitsOnDestroyingThread, 0) << "the destructor does not wait for the service";
    EXPECT_FALSE(m_clock.IsRegistered());
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));

    EXPECT_GE(m_clock.Tick() - before, 12000u) << "the 12000 ms allowance, in the session's time";
    std::vector<std::string> switches = Switches();
    ASSERT_GE(switches.size(), 2u);
    for (size_t i = 1; i < switches.size(); ++i) EXPECT_EQ(switches[i], "2");
    bool logged = false;
    for (const std::wstring& line : OBSControl::GetLogLines()) logged = logged || line == L"双屏互动插件 控制：0 失败";
    EXPECT_TRUE(logged);
}

// Destroyed while the switch-on is still on its way: the service must not keep
// the feature on for a source that is gone.
TEST_F(SourceDestruction, DestroyedWhileItsSwitchOnIsPendingItsLastWordIsTheSwitchOff) {
    OBSControl::SetPushing(true);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Service().AnswerWith("childvideocontrol.php", [release](const ServiceRequest& request) {
        const bool on = request.Field("switch") == "1";
        if (on) WaitForSingleObject(release, 1500);
        return ServiceAnswer{200, answers::Switch(1, on ? kSwitchOn : kSwitchOff)};
    });
    CVelaroSource* source = new CVelaroSource(NewItemData(320, 240), &m_clock);
    SourceRegistry::Instance().AddSource(source);
    ASSERT_TRUE(WaitUntil([&] { return Switches().size() == 1; }));
    SdkDestroy(source);
    ASSERT_TRUE(WaitUntil([&] { return Switches().size() >= 2; }));
    SetEvent(release);
    ASSERT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; }));
    CloseHandle(release);
    EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "2"}));
}

// The host is closed while the service holds a poll: one that answers long
// after the switch-off allowance, one that never answers. The held poll is cut
// short, the switch-off goes out at once and is confirmed, and the worker ends
// by itself: nothing is ended by force, and the host gets back every handle.
TEST_F(SourceDestruction, AHeldPollNeitherDelaysTheSwitchOffNorLeavesAThreadToEndByForce) {
    struct Case {
        const char* name;
        DWORD holdMs;  // INFINITE: silent until the test lets it go
    } cases[] = {{"late", 8000}, {"silent", INFINITE}};
    // Long enough that only a cut ends the held poll.
    TavrelHelpSetTimeouts(TavrelHelpTimeouts{2000, 2000, 2000, 30000, 60000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service().ResetToIdle();
        const int threadsBefore = OBSControl::CountRunningThreads();
        const OBSControl::ThreadTerminations terminationsBefore = OBSControl::GetThreadTerminations();
        CVelaroSource* source = MakeLiveSource();

        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> held(0);
        auto hold = [&, release](const std::string& answer) {
            return [&held, release, answer, c](const ServiceRequest&) {
                ++held;
                WaitForSingleObject(release, c.holdMs);
                return ServiceAnswer{200, answer};
            };
        };
        Service().AnswerWith("getvideoinfo.php", hold(answers::VideoInfo(kChildVideoNone, "", "")));
        Service().AnswerWith("refreshapplylist.php", hold(answers::ApplyList({})));
        ASSERT_TRUE(WaitUntil([&] { return held.load() > 0; }));
        Service().Answer("childvideocontrol.php", answers::Switch(1, kSwitchOff));
        OBSControl::ClearLogLines();

        SdkDestroy(source);
        EXPECT_EQ(m_clock.m_waitsOnDestroyingThread, 0) << "the destructor does not wait for the service";

        EXPECT_TRUE(WaitUntil([&] { return OBSControl::CountRunningThreads() == threadsBefore; }))
            << "the session's threads end by themselves";
        EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "2"})) << "the switch-off reached the service";
        for (const std::wstring& line : OBSControl::GetLogLines()) EXPECT_NE(line, L"双屏互动插件 控制：0 失败");
        EXPECT_EQ(OBSControl::GetThreadTerminations().forced, terminationsBefore.forced) << "no thread ended by force";

        SetEvent(release);
        // The poll held by the service is answered into nothing.
        Service().ResetToIdle();
        CloseHandle(release);
    }
}

}  // namespace
