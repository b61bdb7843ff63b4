// The watch on the guest's stream: the child-video state, play address and
// guest as the video-info poll last heard them, when the poll and the list
// refresh are due, and the quick follows of both after a link change.
//
// After a connect or disconnect the service accepted, the guest's stream
// starts or ends within a second or so, and his listed status changes; the
// 5000 ms period alone would leave the streamer waiting for both. So the video
// info is polled every 500 ms until the state has changed that way, and the
// list refreshed every 500 ms until the applicant's listed status shows the
// change, each for at most 10000 ms.
//
// Threads: the worker polls, applies and follows; Lost runs on the player's
// callback thread, Reset on a host thread, PlayUrl and OwnerId on any; the
// session calls those under its mutex where a post goes with them. The
// address and the guest are under the watch's own lock, the state and the
// poll's tick are atomics; the follows and the refresh's tick are the
// worker's alone (a confirmed switch restarts the refresh from its thread).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "HostHold.h"
#include "LinkClock.h"
#include "LinkCodes.h"

class CGuestStreamWatch {
public:
    // Of the polls and refreshes, and of their quick follows.
    static constexpr DWORD kPeriodMs = 5000;
    static constexpr DWORD kFollowPeriodMs = 500;
    static constexpr DWORD kFollowLimitMs = 10000;

    // What a video-info answer means for the console.
    enum class StreamChange { None, Opened, Closed };

    explicit CGuestStreamWatch(ILinkClock* clock) : m_clock(clock) {}
    CGuestStreamWatch(const CGuestStreamWatch&) = delete;
    CGuestStreamWatch& operator=(const CGuestStreamWatch&) = delete;

    // ------------------------------------------------ the video-info poll
    // True when the poll is due (the host pushing, its period passed): the
    // tick is stored before the request, so a slow or failed one does not
    // shorten the period. Ends a follow that ran out of time.
    bool PollDue(bool pushing);
    // Takes in the service's answer: a new live stream's address and guest,
    // or none. While the state stays live, a changed address or guest is not
    // taken over.
    StreamChange Apply(int childVideo, const std::string& url, const std::string& owner);
    // The player lost the stream: no stream now, and the next pass polls again.
    void Lost();
    // Forgets the stream: state unknown, no guest.
    void Reset();

    int State() const { return m_state.load(); }
    // The address that goes with the last Opened (UTF-8 as the service sent it).
    std::string PlayUrl();
    // The guest whose stream is live; empty: none.
    std::string OwnerId();

    // ------------------------------------------------ the list refresh
    // True when the refresh is due (`gate`: the feature on and the host
    // pushing), storing its tick; ends a follow that ran out of time. The first
    // quick refresh after a link change waits one pass, so that the video-info
    // poll of the change's own pass comes first.
    bool RefreshDue(bool gate);
    // The next refresh goes out at once (a confirmed switch).
    void RefreshNow() { m_lastRefreshTick = 0; }
    // The applicant's listing came in: ends the list follow when it shows the
    // change (for a connect any new status, for a disconnect one not linked).
    void OnListed(const std::string& id, int status);

    // ------------------------------------------------ the follows
    // A connect (`connect`) or disconnect of `applicantId` was accepted.
    void StartFollows(const std::string& applicantId, bool connect);
    bool IsFollowingStream() const { return m_following; }
    bool IsFollowingList() const { return m_listFollowing; }

private:
    bool PeriodPassed(DWORD since, DWORD period) const;
    void EndFastFollow(const wchar_t* why, bool backToPeriod);
    void EndListFollow(const std::wstring& why, bool backToPeriod);

    ILinkClock* m_clock;
    std::atomic<int> m_state{kChildVideoUnknown};  // a ChildVideoState, or what else the service said
    std::atomic<DWORD> m_lastVideoInfoTick{0};
    CCriticalSectionLock m_lock;
    std::string m_playUrl;  // under m_lock
    std::string m_ownerId;  // under m_lock

    DWORD m_lastRefreshTick = 0;

    bool m_following = false;
    bool m_followExpectLive = false;  // waiting for kChildVideoLive, else for anything but it
    DWORD m_followStartTick = 0;
    int m_followPolls = 0;

    bool m_listFollowing = false;
    bool m_listFollowConnect = false;  // waiting for any new status, else for one that is not linked
    std::string m_listFollowId;
    DWORD m_listFollowStartTick = 0;
    int m_listFollowRefreshes = 0;
    bool m_listFollowAfterPoll = false;
};
