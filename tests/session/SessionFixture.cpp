/*
 * Runs each session test against fakes for time, placement input and window, plus one scripted
 * service shared by the whole program. SetUp resets the host state and the service, installs the
 * helper against the service's address, and takes a block count that TearDown compares once the
 * session's threads have ended. The helpers drive the session either by running its tasks on the
 * test's thread or by pumping the window while its own threads work. Messages and statuses are
 * turned into short texts so that a test can compare whole sequences.
 */
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include "TestPaths.h"
#include <TavrelHelpControl.h>

#include "LinkMessages.h"

// ------------------------------------------------ clock

void CFakeClock::Sleep(DWORD milliseconds) {
    if (milliseconds == 50) m_passes.fetch_add(1);
    {
        // Held for the count alone: sleeping under the lock would make the threads' sleeps wait
        // for each other.
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_sleepsByThread[GetCurrentThreadId()];
    }
    // The clock jumps before the real sleep, so other threads already read the new time while this
    // one sleeps: Sleep(5000) adds 5000 at once, then lasts 500 ms.
    if (m_autoAdvance.load()) m_now.fetch_add(milliseconds);
    // A tenth of the asked time: other threads still get to run in between.
    ::Sleep(milliseconds >= 10 ? milliseconds / 10 : 1);
}

int CFakeClock::SleepsOn(DWORD threadId) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_sleepsByThread.find(threadId);
    return it == m_sleepsByThread.end() ? 0 : it->second;
}

// ------------------------------------------------ source

PlacementRecord CTestSource::Placement() {
    // Runs before the lock is taken, so the callback may call Set, and this same read then returns
    // the new placement.
    if (onRead) onRead();
    std::lock_guard<std::mutex> guard(m_lock);
    return m_placement;
}

void CTestSource::Set(const PlacementRecord& placement) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_placement = placement;
}

// ------------------------------------------------ fixture

CScriptedService& SessionTest::Service() {
    // Shared by every test of the program; lives until the process ends.
    static CScriptedService* service = new CScriptedService;
    return *service;
}

void SessionTest::SetUp() {
    OBSControl::InstallCountingAllocator();
    OBSControl::SetPushing(true);
    OBSControl::SetOutputSize(1920, 1080);
    OBSControl::SetOutputScale(1.0f);
    OBSControl::RecordMessageBoxes(true);
    OBSControl::ClearRecordedMessageBoxes();

    CScriptedService& service = Service();
    service.ResetToIdle();
    service.SetClock(&m_clock);
    // Must follow ResetToIdle, which forgets all answers.
    service.Answer("modifyapplystatus.php", answers::Modify(1, "token-default"));

    const std::wstring settings = testing_support::WriteTempFile(
        "{ \"tavrel_id\": \"10001\", \"video_id\": \"20002\", \"api_base\": \"" + service.Base() +
        "\", \"timeouts_ms\": { \"connect\": 2000, \"send\": 2000, \"receive\": 2000 } }");
    ASSERT_TRUE(TavrelHelpInstall(settings.c_str()));
    DeleteFileW(settings.c_str());

    m_window.reset(new CMessageRecorder);
    ASSERT_TRUE(m_window->Handle() != nullptr);
    OBSControl::ClearLogLines();
    // Taken last, so what the setup itself allocated is not counted against the test.
    m_payloadsAtStart = OBSControl::GetLiveBlockCount();
}

void SessionTest::TearDown() {
    if (m_session) {
        m_session->Stop();
        m_session.reset();
    }
    // A switch-off still on its way holds the session, the clock and the
    // service: it ends within its allowance.
    EXPECT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; })) << "the session's threads end";
    if (m_window) {
        // Takes messages the ending threads posted last, before the window goes and the blocks are
        // counted.
        m_window->Pump();
        m_window.reset();
    }
    // Every record posted was freed once, by the window or by the session.
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), m_payloadsAtStart);
    // The service outlives this test, but the clock is a member of the fixture.
    Service().SetClock(nullptr);
    TavrelHelpUninstall();
    OBSControl::SetPushing(false);
}

// The session keeps using the fixture's source and clock, so its threads must end before the
// fixture does.
void SessionTest::MakeSession(bool withWindow) {
    m_session.reset(new CLinkSession(&m_source, &m_clock));
    if (withWindow) m_session->SetConsoleWindow(m_window->Handle());
}

// Only for a session not yet started, with the service answering on. The request stays recorded: a
// later count of switch requests starts at 1 unless the test clears them.
void SessionTest::SwitchOn() {
    OBSControl::SetPushing(true);
    m_session->RequestSwitch(true);
    LinkSessionPasses::SwitchTask(*m_session);
    ASSERT_TRUE(m_session->IsChildVideoOn());
    m_window->Pump();
    m_window->Clear();
}

// The answer stays set for later status requests too. Messages left from before would fail the
// last check, so clear them first.
void SessionTest::AcceptConnect(const std::string& id, const std::string& token) {
    Service().Answer("modifyapplystatus.php", answers::Modify(1, token));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, id), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    ASSERT_FALSE(m_session->IsStatusRequestPending());
    m_window->Pump();
    ASSERT_TRUE(m_window->Messages().empty()) << "an accepted connect waits for the list";
}

// Measures real time, since the test clock may stand still or jump. The unsigned difference
// survives a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool SessionTest::WaitUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    for (;;) {
        m_window->Pump();
        if (done()) return true;
        if (GetTickCount() - start > 10000) return false;
        ::Sleep(1);
    }
}

// A pass counts when its Sleep(50) begins, so the pass under way is included: with 7 counted,
// WaitPasses(1) returns at 8, when that pass's work is over.
bool SessionTest::WaitPasses(long passes) {
    const long target = m_clock.Passes() + passes;
    return WaitUntil([&] { return m_clock.Passes() >= target; });
}

std::string StatusName(int status) {
    switch (status) {
    case kApplying: return "applying";
    case kLinked: return "linked";
    case kRejected: return "rejected";
    case kKicked: return "kicked";
    case kTimedOut: return "timed-out";
    case kLinkedAlt: return "linked-alt";
    case kLeftLink: return "left";
    case kQuit: return "quit";
    default: return std::to_string(status);
    }
}

namespace {

std::string OutcomeName(WPARAM outcome) {
    switch (static_cast<RequestOutcome>(outcome)) {
    case RequestOutcome::Failed: return "failed";
    case RequestOutcome::Declined: return "declined";
    case RequestOutcome::Done: return "done";
    }
    // Reached by a value that is none of the three outcomes, which then shows as its number.
    return std::to_string(outcome);
}

std::string Describe(const ReceivedMessage& m) {
    switch (m.message) {
    case WM_LINK_SWITCH_CHANGED: return m.wParam == 1 ? "switch(on)" : m.wParam == 0 ? "switch(off)" : "switch(?)";
    case WM_LINK_GUEST_STREAM: return m.wParam == 1 ? "stream(open)" : m.wParam == 0 ? "stream(close)" : "stream(?)";
    case WM_LINK_APPLICANT_CHANGED: return "applicant";
    case WM_LINK_REQUEST_RESULT: return "result(" + OutcomeName(m.wParam) + ")";
    default: return std::to_string(m.message) + "(" + std::to_string(m.wParam) + ")";
    }
}

}  // namespace

// Does not clear the window's messages: a second call returns the earlier ones again, followed by
// the new.
std::vector<std::string> SessionTest::Received() {
    m_window->Pump();
    std::vector<std::string> out;
    for (const ReceivedMessage& m : m_window->Messages()) {
        std::string text = Describe(m);
        if (m.hasPayload) text += ":" + m.payload.tavrel_id + ":" + StatusName(m.payload.status);
        out.push_back(text);
    }
    return out;
}

std::vector<std::wstring> SessionTest::LogLines() const { return OBSControl::GetLogLines(); }

// Matches the whole line, not a part of it.
bool SessionTest::Logged(const std::wstring& line) const {
    for (const std::wstring& logged : LogLines())
        if (logged == line) return true;
    return false;
}

// ------------------------------------------------ fetched lists

CFetchedList::CFetchedList(const std::vector<answers::Entry>& entries) {
    for (const answers::Entry& e : entries) {
        auto record = std::make_unique<ApplicantRecord>();
        record->tavrel_id = e.id;
        record->user_nickname = e.nickname;
        record->status = e.status;
        record->update_time = e.updateTime;
        m_list.push_back(std::move(record));
    }
}
