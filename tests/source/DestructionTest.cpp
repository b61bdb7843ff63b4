// Destroying a source while the host pushes and the child video is on: the
// switch-off is queued and waited for before the session goes, and the source
// leaves the registry only after its session.
#include "SourceFixture.h"

#include "LinkClock.h"
#include "SourceRegistry.h"

#include <TavrelHelpControl.h>

#include <atomic>

namespace {

// Time moves by what each Sleep asks for, while sleeps really last a tenth of
// it. Sleeps on the destroying thread note whether the source is still in the
// registry (which is only ever touched from that thread).
class DestructionClock : public ILinkClock {
public:
    DWORD Tick() override { return m_now.load(); }
    void Sleep(DWORD milliseconds) override {
        if (GetCurrentThreadId() == m_destroyingThread && m_source) {
            ++m_waitsOnDestroyingThread;
            if (!IsRegistered()) m_leftRegistryEarly = true;
        }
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
    int m_waitsOnDestroyingThread = 0;
    bool m_leftRegistryEarly = false;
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

TEST_F(SourceDestruction, SendsTheSwitchOffBeforeTheSessionGoes) {
    CVelaroSource* source = MakeLiveSource();
    Service().Answer("childvideocontrol.php", answers::Switch(1, kSwitchOff));
    SdkDestroy(source);
    EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(m_clock.IsRegistered());
    EXPECT_FALSE(m_clock.m_leftRegistryEarly);
}

TEST_F(SourceDestruction, WaitsTheWholeAllowanceForASwitchOffThatFails) {
    CVelaroSource* source = MakeLiveSource();
    Service().Answer("childvideocontrol.php", answers::Failure(), 500);
    OBSControl::ClearLogLines();
    const DWORD before = m_clock.Tick();
    SdkDestroy(source);
    const DWORD waited = m_clock.Tick() - before;

    EXPECT_GE(waited, 12000u) << "the 12000 ms allowance, in the session's time";
    EXPECT_GT(m_clock.m_waitsOnDestroyingThread, 0);
    EXPECT_FALSE(m_clock.m_leftRegistryEarly) << "the entry goes only after the session";
    EXPECT_FALSE(m_clock.IsRegistered());
    std::vector<std::string> switches = Switches();
    ASSERT_GE(switches.size(), 2u);
    EXPECT_EQ(switches[1], "2");
    bool logged = false;
    for (const std::wstring& line : OBSControl::GetLogLines()) logged = logged || line == L"双屏互动插件 控制：0 失败";
    EXPECT_TRUE(logged);
}

// The host is closed while the service holds a poll: one that answers long
// after the switch-off allowance, one that never answers. The held poll is cut
// short, the switch-off goes out at once and is confirmed, and the worker ends
// by itself: nothing is ended by force.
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

        const DWORD before = m_clock.Tick();
        SdkDestroy(source);
        const DWORD waited = m_clock.Tick() - before;

        EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "2"})) << "the switch-off reached the service";
        EXPECT_LT(waited, 12000u) << "confirmed within the allowance, in the session's time";
        for (const std::wstring& line : OBSControl::GetLogLines()) EXPECT_NE(line, L"双屏互动插件 控制：0 失败");
        EXPECT_TRUE(WaitUntil([&] { return OBSControl::CountRunningThreads() == threadsBefore; }))
            << "the session's threads end by themselves";
        const OBSControl::ThreadTerminations after = OBSControl::GetThreadTerminations();
        EXPECT_EQ(after.forced, terminationsBefore.forced) << "no thread ended by force";
        EXPECT_EQ(after.calls, terminationsBefore.calls) << "OSTerminateThread not needed";

        SetEvent(release);
        // The poll held by the service is answered into nothing.
        Service().ResetToIdle();
        CloseHandle(release);
    }
}

}  // namespace
