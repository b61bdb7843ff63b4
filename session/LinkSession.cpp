// The session's lifecycle, its worker loop and the child-video switch.
#include "LinkSession.h"

#include <OBSApi.h>

#include "ApiRequests.h"
#include "ModuleLog.h"

namespace {

const DWORD kPassPauseMs = 50;
const DWORD kSwitchOffWaitMs = 12000;
const DWORD kSwitchOffPollMs = 30;
const DWORD kThreadEndAllowanceMs = 30000;
// With its exchange cut short, or between exchanges, the worker ends within
// one pause; Stop waits that long and no longer, so that the host's thread is
// back at once. A worker still running then is inside an exchange that the
// helper cannot cut short and ends by itself.
const DWORD kWorkerEndWaitMs = 60;
// The switch-off's first attempt is under way (it has its helper) before Stop
// returns: the host may take its helper away right after, or end the process.
const DWORD kSwitchOffStartWaitMs = 30;

// How the worker's end is settled. The worker marks its end when its loop is
// over; Stop marks that it stopped waiting. Whoever comes second knows
// whether the other still counts on it.
enum WorkerEnd : int {
    kWorkerRuns = 0,
    kWorkerEnded = 1,  // the worker's loop is over: Stop sees it end and gives back what it holds
    kWorkerLeft = 2,   // Stop did not wait for it: the worker gives back its own hold and module
};

// Switch-offs of sessions that were stopped and whose exchange has not ended.
// The service keeps one feature state per live video, and a new source comes
// for the same live video as the one just removed: its switch-on waits until
// the switch-off of the one before has had its answer, so that the service
// takes them in that order.
std::atomic<int> g_switchOffsUnderWay(0);

// A reference on the module that holds the session's code, taken before one
// of its threads starts: the host may unload the module while such a thread
// still finishes an exchange, and the module must stay until it has ended.
HMODULE HoldOwnModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HoldOwnModule), &module))
        return nullptr;
    return module;
}

// The end of a thread of the session that nobody waits for: gives back its
// module reference with the thread's last call, after which none of the
// module's code runs on it.
DWORD EndLeftThread(HMODULE module) {
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace

CLinkSession::CLinkSession(ILinkSessionSource* source, ILinkClock* clock)
    : m_running(false),
      m_thread(nullptr),
      m_stopping(false),
      m_workerInTask(false),
      m_abandonSwitch(false),
      m_workerEnd(kWorkerRuns),
      m_holds(1),
      m_workerModule(nullptr),
      m_switchModule(nullptr),
      m_switchThread(nullptr),
      m_switchOffStart(0),
      m_switchThreadId(0),
      m_switchOffStarted(false),
      m_switchOffUnderWay(false),
      m_placementDirty(false),
      m_resetCount(0),
      m_consoleWnd(nullptr),
      m_source(source),
      m_clock(clock ? clock : SystemLinkClock()),
      m_watch(m_clock),
      m_switch(m_clock) {}

CLinkSession::~CLinkSession() {
    // A worker left running would use the session after it is gone.
    if (m_running.load()) Stop();
}

void CLinkSession::AddHold() { m_holds.fetch_add(1); }

void CLinkSession::Release(CLinkSession* session) {
    if (session && session->m_holds.fetch_sub(1) == 1) delete session;
}

void CLinkSession::SetConsoleWindow(HWND window) {
    // Under the mutex the worker merges and posts, so what it posts after this
    // goes to the new window and is not in the replay, and the other way round.
    CScopedLock hold(m_mutex);
    // Once Stop has begun the session tells no window anything more.
    if (window == m_consoleWnd.load() || (window && m_stopping.load())) return;
    m_consoleWnd.store(window);
    if (window) ReplayTo();
}

void CLinkSession::Start() {
    if (m_running.load() || m_stopping.load()) return;
    m_running.store(true);
    if (!StartHeldThread(&CLinkSession::ThreadProc, m_thread, m_workerModule)) {
        OBSMessageBox(nullptr, L"双屏互动 无法创建线程", nullptr, 0);
    }
}

DWORD STDCALL CLinkSession::ThreadProc(LPVOID param) {
    if (!param) {
        OBSMessageBox(nullptr, L"双屏互动 线程数据异常", nullptr, 0);
        return 0;
    }
    CLinkSession* session = static_cast<CLinkSession*>(param);
    session->Run();
    if (session->m_workerEnd.exchange(kWorkerEnded) != kWorkerLeft) {
        // Stop waits for this thread: it gives back the hold, the module
        // reference and the handle once the thread has ended.
        return 0;
    }
    const HMODULE module = session->m_workerModule;
    Release(session);
    return EndLeftThread(module);
}

DWORD CLinkSession::Run() {
    while (m_running.load() && !m_stopping.load()) {
        RunPass();
        if (m_stopping.load()) break;
        m_clock->Sleep(kPassPauseMs);
    }
    return 0;
}

// The mark goes up before the test of m_stopping, and Stop sets m_stopping
// before it looks at the mark: either the worker sees that Stop has begun, or
// Stop sees that the worker may be inside an exchange.
bool CLinkSession::EnterWorkerTask() {
    m_workerInTask.store(true);
    if (!m_stopping.load()) return true;
    m_workerInTask.store(false);
    return false;
}

void CLinkSession::LeaveWorkerTask() { m_workerInTask.store(false); }

void CLinkSession::RunPass() {
    void (CLinkSession::*const tasks[])() = {&CLinkSession::SwitchTask, &CLinkSession::StatusRequestTask,
                                             &CLinkSession::PlacementTask, &CLinkSession::RefreshTask,
                                             &CLinkSession::VideoInfoTask};
    for (auto task : tasks) {
        if (!EnterWorkerTask()) return;
        (this->*task)();
        LeaveWorkerTask();
    }
}

DWORD STDCALL CLinkSession::SwitchOffProc(LPVOID param) {
    CLinkSession* session = static_cast<CLinkSession*>(param);
    session->SendSwitchOff();
    const HMODULE module = session->m_switchModule;
    Release(session);
    return EndLeftThread(module);
}

// The allowance is up while the switch-off waits for an answer: cut it short.
// Runs on a thread of the system's timer queue.
VOID CALLBACK CLinkSession::CutSwitchOff(PVOID param, BOOLEAN) {
    CLinkSession* session = static_cast<CLinkSession*>(param);
    session->m_abandonSwitch.store(true);
    CancelRequestsOfThread(session->m_switchThreadId);
}

void CLinkSession::SendSwitchOff() {
    m_switchThreadId = GetCurrentThreadId();
    // In real time, beside the session's clock: an answer that does not come
    // is cut off when the allowance is up, where the helper can do that.
    HANDLE timer = nullptr;
    if (!CreateTimerQueueTimer(&timer, nullptr, &CLinkSession::CutSwitchOff, this, kSwitchOffWaitMs, 0,
                               WT_EXECUTEONLYONCE))
        timer = nullptr;

    // A failed attempt of the worker counts: the next one waits its period.
    DWORD last = m_switch.LastAttemptTick();
    bool confirmed = false;
    int switchState = 0;
    while (!m_abandonSwitch.load() && static_cast<DWORD>(m_clock->Tick() - m_switchOffStart) < kSwitchOffWaitMs) {
        m_switchOffUnderWay.store(true);
        if (last != 0 && static_cast<DWORD>(m_clock->Tick() - last) < CChildVideoSwitch::kRetryPeriodMs) {
            m_clock->Sleep(kSwitchOffPollMs);
            continue;
        }
        if (OBSEX_GetRuvoPushing()) {
            int result = 0;
            switchState = 0;
            if (ChildVideoControl(false, result, switchState).Ok() && result != 0) {
                confirmed = true;
                break;
            }
        } else {
            Reset();
        }
        last = m_clock->Tick();
        if (last == 0) last = 1;  // 0 means "no attempt yet"
    }
    m_switchOffUnderWay.store(true);
    // Waits for a cut that is running, so that none comes after this thread
    // has let the module go.
    if (timer) DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);

    g_switchOffsUnderWay.fetch_sub(1);
    // Confirmed only within the allowance; an answer that came after it (the
    // helper could not cut the exchange short) is as late as none.
    if (confirmed && !m_abandonSwitch.load() &&
        static_cast<DWORD>(m_clock->Tick() - m_switchOffStart) < kSwitchOffWaitMs) {
        m_switch.Confirm(switchState);
        m_switch.Done();
    } else {
        LogSwitchFailed();
    }
}

void CLinkSession::LogSwitchFailed() {
    LogLine(std::wstring(L"双屏互动插件 控制：") + (m_switch.Wanted() ? L"1" : L"0") + L" 失败");
}

bool CLinkSession::StartHeldThread(XTHREAD procedure, HANDLE& thread, HMODULE& module) {
    AddHold();
    module = HoldOwnModule();
    thread = OSCreateThread(procedure, this);
    if (thread) return true;
    if (module) FreeLibrary(module);
    module = nullptr;
    m_holds.fetch_sub(1);
    return false;
}

bool CLinkSession::StartSwitchOffThread() {
    return StartHeldThread(&CLinkSession::SwitchOffProc, m_switchThread, m_switchModule);
}

bool CLinkSession::CutExchanges(HANDLE thread) { return thread && CancelRequestsOfThread(GetThreadId(thread)); }

int CLinkSession::Stop() {
    if (!m_running.load()) return -1;
    m_stopping.store(true);
    m_switchOffStart = m_clock->Tick();
    // What the worker waits for now is stale: cut it short.
    CutExchanges(m_thread);

    // From here on nothing is posted and the source is not read: it may be
    // gone as soon as this returns.
    {
        CScopedLock hold(m_mutex);
        m_consoleWnd.store(nullptr);
        m_source = nullptr;
    }

    // The feature may have been confirmed on just now, by a switch-on that was
    // still pending when the owner asked for the switch-off (which was dropped
    // then). The worker confirms before it clears the pending mark.
    const bool pending = m_switch.IsPending();
    if (pending || (m_switch.IsOn() && OBSEX_GetRuvoPushing())) {
        if (!m_thread) {
            // Without a worker nothing was ever sent, and nothing can be now.
            LogSwitchFailed();
        } else {
            // A switch-on that may be on its way is followed by the switch-off,
            // so that the feature does not stay on for a source that is gone.
            m_switch.PendOff();
            g_switchOffsUnderWay.fetch_add(1);
            if (StartSwitchOffThread()) {
                m_switchOffStarted = true;
                // It ends by itself; nothing waits for it.
                CloseHandle(m_switchThread);
                m_switchThread = nullptr;
            } else {
                g_switchOffsUnderWay.fetch_sub(1);
                LogSwitchFailed();
            }
        }
    }

    m_running.store(false);
    if (m_thread) EndWorker();
    // Mostly under way by now: the worker's wait came first.
    const DWORD startWait = GetTickCount();
    while (m_switchOffStarted && !m_switchOffUnderWay.load() && GetTickCount() - startWait < kSwitchOffStartWaitMs)
        ::Sleep(1);
    ClearLists();
    return 0;
}

void CLinkSession::EndWorker() {
    bool ended = WaitForSingleObject(m_thread, kWorkerEndWaitMs) == WAIT_OBJECT_0;
    // Its loop may have ended just now: then only its return is left, and it
    // is waited for below.
    if (!ended && m_workerEnd.exchange(kWorkerLeft) == kWorkerEnded) ended = true;
    if (ended) {
        // Ended, or about to: the host's call waits for it and gives the
        // handle back. Then the worker's hold and module reference go here.
        OSTerminateThread(m_thread, kThreadEndAllowanceMs);
        if (m_workerModule) FreeLibrary(m_workerModule);
        m_workerModule = nullptr;
        m_holds.fetch_sub(1);
    } else {
        // Inside an exchange the helper cannot cut short: it ends by itself
        // when the answer comes and gives back what it holds. Ending it inside
        // the network library could leave that library's locks held.
        CloseHandle(m_thread);
    }
    m_thread = nullptr;
}

void CLinkSession::RequestSwitch(bool on) {
    if (m_switch.Request(on, OBSEX_GetRuvoPushing()) == CChildVideoSwitch::Asked::Reset) Reset();
}

void CLinkSession::Reset() {
    // In one step under the mutex: a console attached meanwhile is told either
    // all of this or what is left after it, never rows that are about to go.
    CScopedLock hold(m_mutex);
    // Counted first: a refresh or a video-info poll under way must not bring
    // back, after the console is told below, what this forgets.
    ++m_resetCount;
    m_watch.Reset();
    NotifySwitchChanged(false);
    NotifyGuestStream(false);
    m_switch.SetOff();
    ClearLists();
}

void CLinkSession::SwitchTask() {
    // One attempt at a time: at shutdown the switch-off thread takes over from
    // a worker that may be in the middle of one.
    if (!m_switch.IsPending() || !m_switch.BeginAttempt()) return;
    struct AttemptEnd {
        CChildVideoSwitch& part;
        ~AttemptEnd() { part.EndAttempt(); }
    } attemptEnd{m_switch};

    switch (m_switch.Next(OBSEX_GetRuvoPushing(), g_switchOffsUnderWay.load() > 0)) {
    case CChildVideoSwitch::Due::No: return;
    case CChildVideoSwitch::Due::Reset: Reset(); return;
    case CChildVideoSwitch::Due::Send: break;
    }

    int result = 0;
    int switchState = 0;
    if (!ChildVideoControl(m_switch.Wanted(), result, switchState).Ok() || result == 0) {
        m_switch.AttemptFailed();
        return;
    }
    // Stopped meanwhile: the switch-off thread has the last word.
    if (m_stopping.load()) return;

    {
        // As Reset: the console's announcement and the lists' clearing are one step.
        CScopedLock hold(m_mutex);
        // The service's answer is the confirmed state, whatever was asked for.
        m_switch.Confirm(switchState);
        if (m_switch.IsOn()) MarkPlacementDirty();
        NotifySwitchChanged(m_switch.IsOn());
        m_watch.RefreshNow();
        m_listCursor = ApplyListCursor();
        ClearLists();
    }
    m_switch.Done();
}

void CLinkSession::ReplayTo() {
    for (const auto& record : m_book.Records()) {
        if (record->status == kApplying) {
            NotifyApplicantChanged(*record);
        } else if (IsLinkedStatus(record->status)) {
            // A console adds rows only for applicants who apply; the linked
            // state then marks the row and moves it to the top.
            ApplicantRecord applying = *record;
            applying.status = kApplying;
            NotifyApplicantChanged(applying);
            NotifyApplicantChanged(*record);
        }
    }
    if (m_watch.State() == kChildVideoLive) NotifyGuestStream(true);
}
