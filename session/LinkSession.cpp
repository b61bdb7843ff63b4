// The session's lifecycle, its worker loop and the child-video switch.
#include "LinkSession.h"

#include <OBSApi.h>

#include "ApiRequests.h"
#include "TextCodec.h"

namespace {

const DWORD kPassPause = 50;
const DWORD kSwitchOffWait = 12000;
const DWORD kSwitchOffPoll = 30;
const DWORD kThreadEndAllowance = 30000;
// With its exchange cut short the worker ends within one pass; a worker still
// running after this is waiting in a helper that cannot cut exchanges short,
// for a late or silent service.
const DWORD kWorkerEndWait = 2000;

// A reference on the module that holds the session's code, taken before one
// of its threads starts: the host may unload the module while such a thread
// still finishes an exchange, and the module must stay until it has ended.
HMODULE HoldOwnModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HoldOwnModule), &module))
        return nullptr;
    return module;
}

// The end of a thread of the session: gives back its module reference with
// the thread's last call, after which none of the module's code runs on it.
DWORD EndThread(HMODULE module) {
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace

CLinkSession::CLinkSession(ILinkSessionSource* source, ILinkClock* clock)
    : m_running(false),
      m_thread(nullptr),
      m_stopping(false),
      m_workerInTask(false),
      m_switchBusy(false),
      m_abandonSwitch(false),
      m_holds(1),
      m_workerModule(nullptr),
      m_switchModule(nullptr),
      m_switchThread(nullptr),
      m_switchPending(false),
      m_switchWanted(false),
      m_childVideoOn(false),
      m_placementDirty(false),
      m_lastRefreshTick(0),
      m_resetCount(0),
      m_statusRequestPending(false),
      m_requestOperation(LinkOperation::Connect),
      m_consoleWnd(nullptr),
      m_source(source),
      m_replaceWaiting(false),
      m_lastVideoInfoTick(0),
      m_childVideoState(kChildVideoUnknown),
      m_lastSwitchTick(0),
      m_switchNow(false),
      m_following(false),
      m_followExpectLive(false),
      m_followStartTick(0),
      m_followPolls(0),
      m_listFollowing(false),
      m_listFollowConnect(false),
      m_listFollowStartTick(0),
      m_listFollowRefreshes(0),
      m_listFollowAfterPoll(false),
      m_clock(clock ? clock : SystemLinkClock()),
      m_mergeDepth(0) {}

CLinkSession::~CLinkSession() {
    // A worker left running would use the session after it is gone.
    if (m_running.load()) Stop();
}

void CLinkSession::AddHold() { m_holds.fetch_add(1); }

void CLinkSession::Release(CLinkSession* session) {
    if (session && session->m_holds.fetch_sub(1) == 1) delete session;
}

// A stored tick of 0 means "none yet": the task is due at once, also in the
// first seconds after the counter wrapped.
bool CLinkSession::PeriodPassed(DWORD since, DWORD period) const {
    return since == 0 || static_cast<DWORD>(m_clock->Tick() - since) >= period;
}

bool CLinkSession::PeriodPassed(DWORD since) const { return PeriodPassed(since, kPeriod); }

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
    const HMODULE module = session->m_workerModule;
    Release(session);
    return EndThread(module);
}

DWORD CLinkSession::Run() {
    while (m_running.load() && !m_stopping.load()) {
        RunPass();
        if (m_stopping.load()) break;
        m_clock->Sleep(kPassPause);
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
    while (!session->m_abandonSwitch.load() && session->m_switchPending.load()) {
        session->SwitchTask();
        session->m_clock->Sleep(kSwitchOffPoll);
    }
    const HMODULE module = session->m_switchModule;
    Release(session);
    return EndThread(module);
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

// Cut again until it has ended: it may have been between two requests of one
// task when the last cut came. With a helper that cannot cut exchanges short,
// an answer that comes soon is still waited for. False when it still runs.
bool CLinkSession::WaitToEnd(HANDLE thread) {
    const bool cuts = CutExchanges(thread);
    const DWORD waitStart = GetTickCount();
    while (WaitForSingleObject(thread, kSwitchOffPoll) != WAIT_OBJECT_0) {
        if (GetTickCount() - waitStart >= kWorkerEndWait) return false;
        if (cuts) CutExchanges(thread);
    }
    return true;
}

int CLinkSession::Stop() {
    if (!m_running.load()) return -1;
    m_stopping.store(true);
    // What the worker waits for now is stale: cut it short. The switch goes
    // out on its own thread, at once, so that it is not behind a late answer.
    m_switchNow.store(true);
    CutExchanges(m_thread);

    // A session whose worker never started sends nothing.
    const DWORD t0 = m_clock->Tick();
    bool senderStarted = false;
    for (;;) {
        if (!m_switchPending.load()) break;
        if (static_cast<DWORD>(m_clock->Tick() - t0) >= kSwitchOffWait) {
            LogLine(std::wstring(L"双屏互动插件 控制：") + (m_switchWanted.load() ? L"1" : L"0") + L" 失败");
            break;
        }
        if (!senderStarted && m_thread) senderStarted = StartSwitchOffThread();
        // A worker that entered an exchange just before it saw the stop.
        if (m_workerInTask.load()) CutExchanges(m_thread);
        m_clock->Sleep(kSwitchOffPoll);
    }
    m_abandonSwitch.store(true);
    if (m_switchThread) {
        // Given up or done: a switch still waiting for its answer is cut short,
        // and the thread ends by itself. Waited for, so that nothing of the
        // session is left when the host unloads the module right after.
        WaitToEnd(m_switchThread);
        CloseHandle(m_switchThread);
        m_switchThread = nullptr;
    }

    // From here on nothing is posted and the source is not read: it may be
    // gone as soon as this returns.
    {
        CScopedLock hold(m_mutex);
        m_consoleWnd.store(nullptr);
        m_source = nullptr;
    }

    m_running.store(false);
    if (m_thread) {
        const bool ended = WaitToEnd(m_thread);
        if (ended || m_workerInTask.load()) {
            // Ended, or inside an exchange it will end by itself and release
            // the session then. Ending it inside the network library could
            // leave that library's locks held in the process.
            CloseHandle(m_thread);
        } else {
            // Between tasks it ends within one pause; ending it is the last
            // resort for a worker that does not.
            OSTerminateThread(m_thread, kThreadEndAllowance);
        }
        m_thread = nullptr;
    }
    ClearLists();
    return 0;
}

void CLinkSession::RequestSwitch(bool on) {
    const bool pushing = OBSEX_GetRuvoPushing();
    if (!m_switchPending.load() && pushing && m_childVideoOn.load() != on) {
        m_switchWanted.store(on);
        m_switchPending.store(true);
    } else if (!pushing) {
        Reset();
    }
}

void CLinkSession::Reset() {
    // In one step under the mutex: a console attached meanwhile is told either
    // all of this or what is left after it, never rows that are about to go.
    CScopedLock hold(m_mutex);
    // Counted first: a refresh or a video-info poll under way must not bring
    // back, after the console is told below, what this forgets.
    ++m_resetCount;
    m_childVideoState.store(kChildVideoUnknown);
    NotifySwitchChanged(false);
    NotifyGuestStream(false);
    m_childOwnerId.clear();
    m_childVideoOn.store(false);
    ClearLists();
}

void CLinkSession::SwitchTask() {
    if (!m_switchPending.load()) return;
    // One attempt at a time: at shutdown the switch-off thread takes over from
    // a worker that may be in the middle of one.
    if (m_switchBusy.exchange(true)) return;
    struct BusyEnd {
        std::atomic<bool>& busy;
        ~BusyEnd() { busy.store(false); }
    } busyEnd{m_switchBusy};

    const DWORD now = m_clock->Tick();
    if (m_lastSwitchTick > now) {
        // The tick counter wrapped since the last attempt.
        m_lastSwitchTick = 0;
        return;
    }
    if (!m_switchNow.exchange(false) && !PeriodPassed(m_lastSwitchTick)) return;
    if (!OBSEX_GetRuvoPushing()) {
        Reset();
        m_lastSwitchTick = m_clock->Tick();
        return;
    }

    int result = 0;
    int switchState = 0;
    if (ChildVideoControl(m_switchWanted.load(), result, switchState) != 0 || result == 0) {
        m_lastSwitchTick = m_clock->Tick();
        return;
    }

    {
        // As Reset: the console's announcement and the lists' clearing are one step.
        CScopedLock hold(m_mutex);
        // The service's answer is the confirmed state, whatever was asked for.
        m_childVideoOn.store(switchState == kSwitchOn);
        if (m_childVideoOn.load()) MarkPlacementDirty();
        NotifySwitchChanged(m_childVideoOn.load());
        m_lastRefreshTick = 0;
        m_listCursor = ApplyListCursor();
        ClearLists();
    }
    m_switchPending.store(false);
    m_lastSwitchTick = 0;
}

void CLinkSession::ReplayTo() {
    for (const auto& record : m_applicants) {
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
    if (m_childVideoState.load() == kChildVideoLive) NotifyGuestStream(true);
}
