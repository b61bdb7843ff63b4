#include "ChildVideoSwitch.h"

CChildVideoSwitch::Asked CChildVideoSwitch::Request(bool on, bool pushing) {
    if (!m_pending.load() && pushing && m_on.load() != on) {
        m_wanted.store(on);
        m_pending.store(true);
        return Asked::Queued;
    }
    return pushing ? Asked::Dropped : Asked::Reset;
}

CChildVideoSwitch::Due CChildVideoSwitch::Next(bool pushing, bool othersSwitchingOff) {
    if (!m_pending.load()) return Due::No;
    const DWORD now = m_clock->Tick();
    const DWORD last = m_lastAttemptTick.load();
    if (last > now) {
        // The tick counter wrapped since the last attempt.
        m_lastAttemptTick.store(0);
        return Due::No;
    }
    // A stored tick of 0 means "none yet": due at once.
    if (last != 0 && static_cast<DWORD>(now - last) < kRetryPeriodMs) return Due::No;
    // The switch-off of a source that went just before goes first.
    if (m_wanted.load() && othersSwitchingOff) return Due::No;
    if (!pushing) {
        m_lastAttemptTick.store(m_clock->Tick());
        return Due::Reset;
    }
    return Due::Send;
}

void CChildVideoSwitch::AttemptFailed() { m_lastAttemptTick.store(m_clock->Tick()); }
