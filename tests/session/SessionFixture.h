// What every session test stands on: a test clock, a source with settable
// placement inputs, a real hidden window that records the session's messages,
// and the scripted service reached through the real helper library.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ApplicantRecord.h"
#include "LinkClock.h"
#include "LinkSession.h"
#include "LinkSessionSource.h"
#include "MessageRecorder.h"
#include "ScriptedService.h"

// Time that moves only when a test says so, or, with auto-advance, by exactly
// what each Sleep asks for. Sleeps really last a tenth of what they ask, so a
// 5000 ms period of the session runs in about half a second.
class CFakeClock : public ILinkClock {
public:
    explicit CFakeClock(DWORD start = 1000000) : m_now(start) {}

    DWORD Tick() override { return m_now.load(); }
    void Sleep(DWORD milliseconds) override;

    void Advance(DWORD milliseconds) { m_now.fetch_add(milliseconds); }
    void Set(DWORD tick) { m_now.store(tick); }
    void SetAutoAdvance(bool on) { m_autoAdvance.store(on); }

    // Calls of Sleep(50): the worker's passes.
    long Passes() const { return m_passes.load(); }
    // Calls of Sleep made on one thread.
    int SleepsOn(DWORD threadId);

private:
    std::atomic<DWORD> m_now;
    std::atomic<bool> m_autoAdvance{false};
    std::atomic<long> m_passes{0};
    std::mutex m_lock;
    std::map<DWORD, int> m_sleepsByThread;
};

// The worker's pass and its tasks, run on the test's thread for a session
// whose worker was never started (never while it runs).
struct LinkSessionPasses {
    static DWORD ThreadProc(LPVOID param) { return CLinkSession::ThreadProc(param); }
    static void RunPass(CLinkSession& s) { s.RunPass(); }
    static void SwitchTask(CLinkSession& s) { s.SwitchTask(); }
    static void StatusRequestTask(CLinkSession& s) { s.StatusRequestTask(); }
    static void PlacementTask(CLinkSession& s) { s.PlacementTask(); }
    static void RefreshTask(CLinkSession& s) { s.RefreshTask(); }
    static void VideoInfoTask(CLinkSession& s) { s.VideoInfoTask(); }
    static void MergeApplicants(CLinkSession& s, const ApplicantList& fetched) { s.MergeApplicants(fetched); }
    static std::string TokenOf(CLinkSession& s, const std::string& id) { return s.TokenOf(id); }
};

class CTestSource : public ILinkSessionSource {
public:
    PlacementRecord Placement() override;
    void Set(const PlacementRecord& placement);
    // Called on the reading thread each time the session reads the placement.
    std::function<void()> onRead;

private:
    std::mutex m_lock;
    PlacementRecord m_placement;
};

// A status by the name the messages are written with ("applying", "linked",
// ...); a value outside the service's table as its number.
std::string StatusName(int status);

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The session with the window set (or not), not started.
    void MakeSession(bool withWindow = true);
    // Confirms the feature on by running the switch task once; drops the
    // messages this posted.
    void SwitchOn();
    // Queues and sends a connect the service accepts with `token`, leaving the
    // applicant accepted and awaiting confirmation.
    void AcceptConnect(const std::string& id, const std::string& token);
    // Pumps the window until `done` holds; false after ~10 s of real time.
    bool WaitUntil(const std::function<bool()>& done);
    // Waits for the worker to make `passes` more passes.
    bool WaitPasses(long passes);

    // The messages received so far, by name: "switch(on)", "stream(close)",
    // "applicant:A:applying", "result(done):A:linked" (payload: id and status).
    std::vector<std::string> Received();
    std::vector<std::wstring> LogLines() const;
    bool Logged(const std::wstring& line) const;

    static CScriptedService& Service();

    CFakeClock m_clock;
    CTestSource m_source;
    std::unique_ptr<CMessageRecorder> m_window;
    // The owner's end: a worker still finishing an exchange keeps the session.
    CLinkSession::Hold m_session;
    long long m_payloadsAtStart = 0;
};

// Shorthand for a list of applicants in transit, owned by the holder.
class CFetchedList {
public:
    CFetchedList(std::initializer_list<answers::Entry> entries) : CFetchedList(std::vector<answers::Entry>(entries)) {}
    explicit CFetchedList(const std::vector<answers::Entry>& entries);
    const ApplicantList& List() const { return m_list; }

private:
    ApplicantList m_list;
};
