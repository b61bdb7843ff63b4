#include "GuestStreamWatch.h"

#include "ModuleLog.h"
#include "TextCodec.h"

// A stored tick of 0 means "none yet": the poll is due at once, also in the
// first seconds after the counter wrapped.
bool CGuestStreamWatch::PeriodPassed(DWORD since, DWORD period) const {
    return since == 0 || static_cast<DWORD>(m_clock->Tick() - since) >= period;
}

bool CGuestStreamWatch::PollDue(bool pushing) {
    // Ends on time also while the polls wait for the host to push again.
    if (m_following && static_cast<DWORD>(m_clock->Tick() - m_followStartTick) >= kFollowLimitMs)
        EndFastFollow(L"no change in time", true);
    if (!pushing || !PeriodPassed(m_lastVideoInfoTick.load(), m_following ? kFollowPeriodMs : kPeriodMs)) return false;
    m_lastVideoInfoTick.store(m_clock->Tick());
    if (m_following) ++m_followPolls;
    return true;
}

CGuestStreamWatch::StreamChange CGuestStreamWatch::Apply(int childVideo, const std::string& url,
                                                         const std::string& owner) {
    if (m_following && (childVideo == kChildVideoLive) == m_followExpectLive)
        EndFastFollow(m_followExpectLive ? L"the guest's stream is live" : L"the guest's stream is gone", true);

    StreamChange change = StreamChange::None;
    CScopedLock<CCriticalSectionLock> hold(m_lock);
    if (childVideo != m_state.load()) {
        if (childVideo == kChildVideoLive) {
            m_playUrl = url;
            m_ownerId = owner;
            change = StreamChange::Opened;
        } else {
            m_ownerId.clear();
            change = StreamChange::Closed;
        }
        m_state.store(childVideo);
    }
    // Any state but live means no guest stream: nobody is the live guest. Also
    // when the state did not change because the player lost the stream first:
    // a guest kept as live would make the next connect "replace" someone who
    // is not on air.
    if (childVideo != kChildVideoLive) m_ownerId.clear();
    return change;
}

void CGuestStreamWatch::Lost() {
    m_state.store(kChildVideoNone);
    // Polled again on the next pass: if the guest is still live, the console reopens.
    m_lastVideoInfoTick.store(0);
}

void CGuestStreamWatch::Reset() {
    m_state.store(kChildVideoUnknown);
    CScopedLock<CCriticalSectionLock> hold(m_lock);
    m_ownerId.clear();
}

std::string CGuestStreamWatch::PlayUrl() {
    CScopedLock<CCriticalSectionLock> hold(m_lock);
    return m_playUrl;
}

std::string CGuestStreamWatch::OwnerId() {
    CScopedLock<CCriticalSectionLock> hold(m_lock);
    return m_ownerId;
}

bool CGuestStreamWatch::RefreshDue(bool gate) {
    // Ends on time also while the refreshes wait for the feature or the push.
    if (m_listFollowing && static_cast<DWORD>(m_clock->Tick() - m_listFollowStartTick) >= kFollowLimitMs)
        EndListFollow(L"no change in time", true);
    if (m_listFollowAfterPoll) {
        m_listFollowAfterPoll = false;
        return false;
    }
    if (!gate || !PeriodPassed(m_lastRefreshTick, m_listFollowing ? kFollowPeriodMs : kPeriodMs)) return false;
    m_lastRefreshTick = m_clock->Tick();
    if (m_listFollowing) ++m_listFollowRefreshes;
    return true;
}

void CGuestStreamWatch::OnListed(const std::string& id, int status) {
    if (m_listFollowing && m_listFollowId == id && (m_listFollowConnect || !IsLinkedStatus(status)))
        EndListFollow(AnsiToWide(id) + L" shows status " + std::to_wstring(status), true);
}

void CGuestStreamWatch::StartFollows(const std::string& applicantId, bool connect) {
    if (m_following) EndFastFollow(L"a newer link change takes over", false);
    m_following = true;
    m_followExpectLive = connect;
    m_followStartTick = m_clock->Tick();
    m_followPolls = 0;
    // The first poll goes out in this very pass.
    m_lastVideoInfoTick.store(0);
    LogInfo(std::wstring(L"fast follow start: video info every ") + std::to_wstring(kFollowPeriodMs) +
            L" ms until the guest's stream " + (connect ? L"is live" : L"is gone") + L", for at most " +
            std::to_wstring(kFollowLimitMs) + L" ms");

    if (m_listFollowing) EndListFollow(L"a newer link change takes over", false);
    m_listFollowing = true;
    m_listFollowConnect = connect;
    m_listFollowId = applicantId;
    m_listFollowStartTick = m_clock->Tick();
    m_listFollowRefreshes = 0;
    // The first refresh goes out in the next pass, after this one's video-info poll.
    m_lastRefreshTick = 0;
    m_listFollowAfterPoll = true;
    LogInfo(std::wstring(L"list follow start: applicant list every ") + std::to_wstring(kFollowPeriodMs) +
            L" ms until " + AnsiToWide(applicantId) + (connect ? L" shows the connect" : L" shows the disconnect") +
            L", for at most " + std::to_wstring(kFollowLimitMs) + L" ms");
}

void CGuestStreamWatch::EndFastFollow(const wchar_t* why, bool backToPeriod) {
    m_following = false;
    const DWORD elapsed = static_cast<DWORD>(m_clock->Tick() - m_followStartTick);
    std::wstring line = std::wstring(L"fast follow end: ") + why + L", " + std::to_wstring(m_followPolls) +
                        L" poll(s) in " + std::to_wstring(elapsed) + L" ms";
    if (backToPeriod) line += L"; video info every " + std::to_wstring(kPeriodMs) + L" ms again";
    LogInfo(line);
}

void CGuestStreamWatch::EndListFollow(const std::wstring& why, bool backToPeriod) {
    m_listFollowing = false;
    const DWORD elapsed = static_cast<DWORD>(m_clock->Tick() - m_listFollowStartTick);
    std::wstring line = L"list follow end: " + why + L", " + std::to_wstring(m_listFollowRefreshes) +
                        L" refresh(es) in " + std::to_wstring(elapsed) + L" ms";
    if (backToPeriod) line += L"; applicant list every " + std::to_wstring(kPeriodMs) + L" ms again";
    LogInfo(line);
}
