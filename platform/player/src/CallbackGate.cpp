/*
 * Lets one thread at a time into the player's callback and makes the others wait until it is out.
 * Enter records the calling thread and clears the idle event, the callback then runs with no lock
 * held, and Leave sets the event again once the outermost call returns. Enter and WaitIdle both
 * let the recorded thread pass, which keeps a callback that calls back into the gate from waiting
 * for itself.
 */
#include "CallbackGate.h"

namespace {

// Waits for `event` while handling the messages other threads send to this one.
void WaitHandlingSentMessages(HANDLE event) {
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_SENDMESSAGE, 0);
        if (woke == WAIT_OBJECT_0) return;
        if (woke == WAIT_FAILED) {
            WaitForSingleObject(event, INFINITE);
            return;
        }
        // Peeking delivers the sent messages; posted ones stay queued for the owner.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

CCallbackGate::CCallbackGate() : m_idle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    InitializeCriticalSection(&m_lock);
}

CCallbackGate::~CCallbackGate() {
    DeleteCriticalSection(&m_lock);
    if (m_idle) CloseHandle(m_idle);
}

void CCallbackGate::SetCallback(IRVPlayerCallback* callback) {
    EnterCriticalSection(&m_lock);
    if (callback != m_callback) {
        m_callback = callback;
        ++m_generation;
    }
    LeaveCriticalSection(&m_lock);
    WaitIdle();
}

bool CCallbackGate::Cancel(Run* run) {
    EnterCriticalSection(&m_lock);
    const bool live = !run->cancelled && !run->finished;
    run->cancelled = true;
    LeaveCriticalSection(&m_lock);
    return live;
}

unsigned CCallbackGate::Generation() {
    EnterCriticalSection(&m_lock);
    const unsigned generation = m_generation;
    LeaveCriticalSection(&m_lock);
    return generation;
}

void CCallbackGate::WaitIdle() {
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        // Tested again under the lock after each wake, since another call may have entered between
        // the event and this point.
        EnterCriticalSection(&m_lock);
        const bool idle = m_caller == 0 || m_caller == self;
        LeaveCriticalSection(&m_lock);
        if (idle) return;
        if (m_idle) WaitHandlingSentMessages(m_idle);
        else Sleep(1);
    }
}

bool CCallbackGate::Enter(Run* run, bool final, IRVPlayerCallback** callback, unsigned* generation) {
    const DWORD self = GetCurrentThreadId();
    EnterCriticalSection(&m_lock);
    // A new playback waits for the call its cancelled predecessor is still making.
    while (m_caller != 0 && m_caller != self) {
        LeaveCriticalSection(&m_lock);
        if (m_idle) WaitForSingleObject(m_idle, INFINITE);
        else Sleep(1);
        EnterCriticalSection(&m_lock);
    }
    // Tested after the wait, because Cancel may have run while this thread was waiting for its
    // turn.
    if (run && (run->cancelled || run->finished)) {
        LeaveCriticalSection(&m_lock);
        return false;
    }
    // Set even when no callback is installed: the playback has ended either way, and a later
    // Cancel then answers false.
    if (run && final) run->finished = true;
    if (!m_callback) {
        LeaveCriticalSection(&m_lock);
        return false;
    }
    *callback = m_callback;
    *generation = m_generation;
    m_caller = self;
    ++m_depth;
    if (m_idle) ResetEvent(m_idle);
    LeaveCriticalSection(&m_lock);
    return true;
}

void CCallbackGate::Leave() {
    EnterCriticalSection(&m_lock);
    // A nested call takes the depth from 1 to 2; its own Leave brings it back to 1, and only the
    // outer one frees the gate.
    if (--m_depth == 0) {
        m_caller = 0;
        if (m_idle) SetEvent(m_idle);
    }
    LeaveCriticalSection(&m_lock);
}
