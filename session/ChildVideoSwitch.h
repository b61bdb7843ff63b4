// The child-video switch: whether the feature is on as the service last
// confirmed it, and the switch asked for and not yet confirmed, with its retry
// period. It decides when an attempt goes out; the session's worker (or, at
// shutdown, the switch-off thread) sends it and tells the console.
//
//  feature state   | event                                               | new state      | effect
//  ----------------|-----------------------------------------------------|----------------|------------------------------------
//  any             | Request(on) while pushing, nothing pending, on != on | switch pending | wanted = on
//  switch pending  | Next, not pushing                                   | switch pending | Reset, retry after the period
//  switch pending  | attempt failed or answered result 0                 | switch pending | retry after the period
//  switch pending  | attempt confirmed, switch state 1                   | on             | (session) placement due, 2026(1), lists cleared
//  switch pending  | attempt confirmed, other switch state               | off            | (session) 2026(0), lists cleared
//  any             | Request while not pushing                           | pending kept   | Reset
//
// Threads: Request runs on host threads, IsOn and IsPending on any; Next and
// the attempt's end on the worker or the switch-off thread, one attempt at a
// time (BeginAttempt). A producer writes the wanted state before it sets the
// pending mark; only the attempt that confirms clears it.
#pragma once

#include <windows.h>

#include <atomic>

#include "LinkClock.h"

class CChildVideoSwitch {
public:
    // Between failed attempts.
    static constexpr DWORD kRetryPeriodMs = 5000;

    enum class Asked { Queued, Reset, Dropped };
    enum class Due { No, Reset, Send };

    explicit CChildVideoSwitch(ILinkClock* clock) : m_clock(clock) {}
    CChildVideoSwitch(const CChildVideoSwitch&) = delete;
    CChildVideoSwitch& operator=(const CChildVideoSwitch&) = delete;

    // Asks for the feature on or off: queued while the host pushes and nothing
    // else is pending and the feature is not so already; Reset (the caller
    // forgets the link state) while the host does not push; else dropped.
    Asked Request(bool on, bool pushing);
    // At shutdown: whatever was pending, the last word is "off".
    void PendOff() {
        m_wanted.store(false);
        m_pending.store(true);
    }

    // One attempt at a time: false while another one is under way.
    bool BeginAttempt() { return !m_busy.exchange(true); }
    void EndAttempt() { m_busy.store(false); }

    // Whether an attempt goes out now. `othersSwitchingOff`: a source that went
    // just before still switches off; a switch-on waits for that. A Reset
    // answer counts as an attempt for the period.
    Due Next(bool pushing, bool othersSwitchingOff);
    // The attempt failed or was answered with result 0: retried after the period.
    void AttemptFailed();
    // The service's answer is the confirmed state, whatever was asked for.
    // Sets the state only; Done ends the pending switch.
    void Confirm(int switchState) { m_on.store(switchState == 1); }
    void Done() {
        m_pending.store(false);
        m_lastAttemptTick.store(0);
    }
    // The feature off locally (a Reset), the service not told.
    void SetOff() { m_on.store(false); }

    bool IsOn() const { return m_on.load(); }
    bool IsPending() const { return m_pending.load(); }
    bool Wanted() const { return m_wanted.load(); }
    // The tick of the last failed attempt; 0: none yet.
    DWORD LastAttemptTick() const { return m_lastAttemptTick.load(); }

private:
    ILinkClock* m_clock;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_wanted{false};
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_busy{false};
    std::atomic<DWORD> m_lastAttemptTick{0};
};
