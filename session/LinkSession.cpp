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

}  // namespace

CLinkSession::CLinkSession(ILinkSessionSource* source, ILinkClock* clock)
    : m_running(false),
      m_thread(nullptr),
      m_switchPending(false),
      m_switchWanted(false),
      m_childVideoOn(false),
      m_placementDirty(false),
      m_reportBase{0, 0},
      m_reportPos{0, 0},
      m_reportSize{0, 0},
      m_reportCrop{0, 0, 0, 0},
      m_lastRefreshTick(0),
      m_lastUpdateTime(0),
      m_mutex(nullptr),
      m_statusRequestPending(false),
      m_requestOperation(0),
      m_consoleWnd(nullptr),
      m_source(source),
      m_replaceWaiting(false),
      m_lastVideoInfoTick(0),
      m_childVideoState(3),
      m_lastSwitchTick(0),
      m_following(false),
      m_followExpectLive(false),
      m_followStartTick(0),
      m_followPolls(0),
      m_clock(clock ? clock : SystemLinkClock()),
      m_mergeDepth(0) {}

CLinkSession::~CLinkSession() {
    // A worker left running would use the session after it is gone.
    if (m_running.load()) Stop();
    DeleteAllRecords();
    if (m_mutex) {
        OSCloseMutex(m_mutex);
        m_mutex = nullptr;
    }
}

void CLinkSession::Lock() { OSEnterMutex(m_mutex); }
void CLinkSession::Unlock() { OSLeaveMutex(m_mutex); }

// A stored tick of 0 means "none yet": the task is due at once, also in the
// first seconds after the counter wrapped.
bool CLinkSession::PeriodPassed(DWORD since, DWORD period) const {
    return since == 0 || static_cast<DWORD>(m_clock->Tick() - since) >= period;
}

bool CLinkSession::PeriodPassed(DWORD since) const { return PeriodPassed(since, kPeriod); }

void CLinkSession::SetConsoleWindow(HWND window) { m_consoleWnd.store(window); }

void CLinkSession::Start() {
    if (m_running.load()) return;
    if (!m_mutex) m_mutex = OSCreateMutex();
    m_running.store(true);
    m_thread = OSCreateThread(&CLinkSession::ThreadProc, this);
    if (!m_thread) OBSMessageBox(nullptr, L"双屏互动 无法创建线程", nullptr, 0);
}

DWORD STDCALL CLinkSession::ThreadProc(LPVOID param) {
    if (!param) {
        OBSMessageBox(nullptr, L"双屏互动 线程数据异常", nullptr, 0);
        return 0;
    }
    return static_cast<CLinkSession*>(param)->Run();
}

DWORD CLinkSession::Run() {
    while (m_running.load()) {
        RunPass();
        m_clock->Sleep(kPassPause);
    }
    return 0;
}

void CLinkSession::RunPass() {
    SwitchTask();
    StatusRequestTask();
    PlacementTask();
    RefreshTask();
    VideoInfoTask();
}

int CLinkSession::Stop() {
    if (!m_running.load()) return -1;

    // Give the worker the chance to send a queued switch-off before it goes.
    const DWORD t0 = m_clock->Tick();
    for (;;) {
        if (static_cast<DWORD>(m_clock->Tick() - t0) >= kSwitchOffWait) {
            LogLine(std::wstring(L"双屏互动插件 控制：") + (m_switchWanted.load() ? L"1" : L"0") +
                    L" 失败");
            break;
        }
        if (!m_switchPending.load()) break;
        m_clock->Sleep(kSwitchOffPoll);
    }

    m_running.store(false);
    if (m_thread) {
        OSTerminateThread(m_thread, kThreadEndAllowance);
        m_thread = nullptr;
    }
    ClearLists();
    if (m_mutex) {
        OSCloseMutex(m_mutex);
        m_mutex = nullptr;
    }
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
    m_childVideoState.store(3);
    NotifySwitchChanged(false);
    NotifyGuestStream(false);
    Lock();
    m_childOwnerId.clear();
    Unlock();
    m_childVideoOn.store(false);
    ClearLists();
}

void CLinkSession::SwitchTask() {
    if (!m_switchPending.load()) return;
    const DWORD now = m_clock->Tick();
    if (m_lastSwitchTick > now) {
        // The tick counter wrapped since the last attempt.
        m_lastSwitchTick = 0;
        return;
    }
    if (!PeriodPassed(m_lastSwitchTick)) return;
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

    // The service's answer is the confirmed state, whatever was asked for.
    m_childVideoOn.store(switchState == 1);
    if (m_childVideoOn.load()) MarkPlacementDirty();
    NotifySwitchChanged(m_childVideoOn.load());
    m_lastRefreshTick = 0;
    m_lastUpdateTime = 0;
    ClearLists();
    m_switchPending.store(false);
    m_lastSwitchTick = 0;
}
