// The per-source controller of co-hosting. Its worker thread talks to the web
// service: it switches the child-video feature on and off, carries out the
// streamer's connect and disconnect requests, reports the guest picture's
// placement, keeps the applicant list and the linked guest's stream, and tells
// the console window what changed through posted messages (LinkMessages.h).
//
// Owned by its source, which constructs it, calls Start, and at the end Stop and
// lets its Hold go (Release). The source is only borrowed. Every operation may
// be called from any thread unless it says otherwise; none of them waits for
// the service except Stop (for a pending switch, within its allowance) and none
// throws.
//
// Stopping never waits for the service. Stop cuts short the worker's exchange
// under way (the helper closes the request from the stopping thread), hands a
// pending switch to a thread of its own as a switch-off, gives the worker a
// moment to end and returns. The switch-off thread sends the switch-off
// within the 12000 ms allowance and logs when it is not confirmed in it. Every
// thread of the session that outlives Stop (the switch-off thread, a worker
// still inside an exchange that cannot be cut short) keeps the session and the
// module its code lives in until it ends; it makes no further request of its
// own, posts nothing and no longer touches the source. No thread is ended by
// force.
#pragma once

#include <OBSApi.h>
#include "HostHold.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ApplicantIndex.h"
#include "ApplicantRecord.h"
#include "ApplyListCursor.h"
#include "LinkClock.h"
#include "LinkCodes.h"
#include "LinkSessionSource.h"

// An applicant's id with the token the service returned when he was connected;
// needed to disconnect him again.
struct LinkToken {
    std::string applicantId;
    std::string token;
};

class CLinkSession {
public:
    // `source` gives the placement inputs and must outlive the session; `clock`
    // (null: the system clock) likewise.
    explicit CLinkSession(ILinkSessionSource* source, ILinkClock* clock = nullptr);
    // Stops the worker if it still runs; the lists and the mutex go with the
    // session. Only for a session whose threads have all ended (never started,
    // or stopped with nothing under way); the owner of a started session holds
    // it in a CLinkSession::Hold, which calls Release instead.
    ~CLinkSession();

    // Ends the owner's hold: the session is deleted now, or by the last of its
    // threads still finishing an exchange, when that ends. Null does nothing.
    static void Release(CLinkSession* session);

    // The owner's hold on a session: lets it go through Release.
    struct ReleaseHold {
        void operator()(CLinkSession* session) const { Release(session); }
    };
    typedef std::unique_ptr<CLinkSession, ReleaseHold> Hold;

    CLinkSession(const CLinkSession&) = delete;
    CLinkSession& operator=(const CLinkSession&) = delete;

    // ------------------------------------------------ lifecycle (host threads)

    // Starts the worker; a second call does nothing. Shows "双屏互动 无法创建线程"
    // when the thread cannot be created.
    void Start();
    // Cuts short the worker's exchange under way and hands a pending switch to
    // the switch-off thread (a switch-on still pending becomes a switch-off:
    // the last word to the service is "off"); returns once the worker has
    // ended, or after a short wait, leaving a worker still inside an exchange
    // to end by itself. Never waits for the service. From then on the session
    // posts nothing and no longer reads its source. Empties the lists. Returns
    // -1 when the session was not running, else 0.
    int Stop();

    // Asks the service for the feature on or off while the host pushes; when it
    // does not push, forgets the link state instead (Reset).
    void RequestSwitch(bool on);
    // Forgets the link state: the feature off locally, no guest stream, empty
    // lists; tells the console that the feature is off and the guest stream closed
    // (WM_LINK_SWITCH_CHANGED and WM_LINK_GUEST_STREAM, wParam 0). The service is
    // not told.
    void Reset();

    // The console window that receives the session's messages (null: none).
    // A new window is told at once what the session knows (the rows, the
    // linked guest and his stream), in one step with its attachment: every
    // change the worker merges after it is told as it happens, every change
    // before it is in that replay, so the window hears of each one once. The
    // host may make the console again: each new window gets its replay.
    void SetConsoleWindow(HWND window);
    HWND ConsoleWindow() const { return m_consoleWnd.load(); }

    // Marks a placement report as due when none is due yet and the feature is
    // on: returns 0; otherwise -1 and nothing changes.
    int MarkPlacementDirty();

    // ------------------------------------------------ link requests (console, player)

    // Queues a connect or disconnect of the applicant: 0 when queued; -1 when
    // refused (feature off or another request pending), after posting
    // WM_LINK_REQUEST_RESULT with RequestOutcome::Failed.
    int RequestStatusChange(LinkOperation operation, std::string applicantId);
    // The guest stream's address that goes with the last WM_LINK_GUEST_STREAM
    // wParam 1 (UTF-8, as the service sent it).
    std::string GetPlayUrl();
    // The player lost the guest's stream: the console closes it now and the
    // next pass asks the service again.
    void OnGuestStreamLost();

    // ------------------------------------------------ state, for the console and tests

    bool IsRunning() const { return m_running.load(); }
    bool IsChildVideoOn() const { return m_childVideoOn.load(); }
    bool IsSwitchPending() const { return m_switchPending.load(); }
    bool IsStatusRequestPending() const { return m_statusRequestPending.load(); }
    // The guest stream's state as last heard from the service (a ChildVideoState;
    // kChildVideoUnknown until the first video-info answer and after a Reset).
    int ChildVideoState() const { return m_childVideoState.load(); }
    // Copies of the applicant records, in list order.
    std::vector<ApplicantRecord> CopyApplicants();

    // ------------------------------------------------ the worker's tasks
    // Run by the worker thread in this order on every pass. Public so that a
    // caller that drives the session without its worker (a test, a tool) can run
    // a pass itself; never call them while the worker runs.

    static DWORD STDCALL ThreadProc(LPVOID param);
    DWORD Run();
    void RunPass();
    void SwitchTask();
    void StatusRequestTask();
    void PlacementTask();
    void RefreshTask();
    void VideoInfoTask();

    // Folds a fetched list into the applicant list (the records stay the caller's)
    // and tells the console about every new or changed applicant.
    void MergeApplicants(const ApplicantList& fetched);

    // ------------------------------------------------ the lists

    // The applicant with that id, or null. Only for the worker's own tasks or a
    // caller driving the session without its worker: the record may go as soon
    // as the worker merges again. Others use CopyApplicants.
    ApplicantRecord* FindApplicant(const std::string& id);
    // Deletes the applicant's record and his token; same rule as FindApplicant.
    void RemoveApplicant(const std::string& id);
    // Deletes every record and token; takes the mutex itself.
    void ClearLists();
    // The token kept for an applicant, empty when there is none.
    std::string TokenOf(const std::string& id);

private:
    // Of the polls, and of the retries of a failed switch.
    static constexpr DWORD kPeriodMs = 5000;

    // ------------------------------------------------ notifications (LinkNotify.cpp)
    void NotifySwitchChanged(bool on);
    void NotifyApplicantChanged(const ApplicantRecord& record);
    void NotifyRequestResult(RequestOutcome outcome, const std::string& applicantId);
    void NotifyGuestStream(bool open);

    bool PeriodPassed(DWORD sinceTick, DWORD periodMs) const;
    // The worker's way into each task: false once Stop has begun. The mark set
    // meanwhile tells Stop that the worker may be inside an exchange.
    bool EnterWorkerTask();
    void LeaveWorkerTask();
    static DWORD STDCALL SwitchOffProc(LPVOID param);
    bool StartSwitchOffThread();
    // The switch-off thread's work: the switch-off within the allowance
    // counted from m_switchOffStart, with the retry period of the switch task.
    void SendSwitchOff();
    static VOID CALLBACK CutSwitchOff(PVOID param, BOOLEAN);
    void LogSwitchFailed();
    // Cuts short the exchanges under way on a thread of the session; false when
    // the helper cannot.
    static bool CutExchanges(HANDLE thread);
    // Waits a moment for the worker to end and gives its handle back.
    void EndWorker();
    void AddHold();
    // Starts `procedure` on a thread of its own that holds the session and the
    // module (both let go again when the thread cannot be made).
    bool StartHeldThread(XTHREAD procedure, HANDLE& thread, HMODULE& module);
    bool PeriodPassed(DWORD sinceTick) const;
    // The quick video-info polls after a link change (LinkApplicants.cpp).
    void StartFastFollow(bool expectLive);
    void EndFastFollow(const wchar_t* why, bool backToPeriod);
    // The quick list refreshes after a link change (LinkApplicants.cpp).
    void StartListFollow(const std::string& applicantId, bool connect);
    void EndListFollow(const std::wstring& why, bool backToPeriod);
    // Tells a newly attached console what the session knows; m_mutex held.
    void ReplayTo();
    void StoreToken(const std::string& id, const std::string& token);
    void ForgetApplicant(const CApplicantIndex::Probe& found, const std::string& id);
    void CompactApplicants();
    void DeleteAllRecords();
    std::string ChildOwnerId();

    // Flags that hand work between threads are atomics: a producer writes the
    // data that goes with a flag before it sets it, only the worker clears it.
    std::atomic<bool> m_running;
    HANDLE m_thread;
    // Set once by Stop: the worker starts no task any more, drops the answers
    // of the exchanges it was waiting for, and the switch goes out on its own
    // thread.
    std::atomic<bool> m_stopping;
    std::atomic<bool> m_workerInTask;
    std::atomic<bool> m_switchBusy;     // an attempt of the switch is under way
    std::atomic<bool> m_abandonSwitch;  // the switch-off's allowance is up
    // How the worker's end is settled between the worker and Stop (WorkerEnd in
    // LinkSession.cpp): the one that comes second gives back the worker's hold,
    // its module reference and its handle.
    std::atomic<int> m_workerEnd;
    // The owner and every thread of the session that still runs; the last to
    // let go deletes it.
    std::atomic<int> m_holds;
    // References that keep the module loaded while a thread of its code runs;
    // each thread gives its own back as it ends.
    HMODULE m_workerModule;
    HMODULE m_switchModule;
    HANDLE m_switchThread;    // the switch-off's own thread, while Stop starts it
    DWORD m_switchOffStart;   // Stop's tick: the switch-off's allowance counts from it
    DWORD m_switchThreadId;   // set by the switch-off thread before its allowance's timer starts
    bool m_switchOffStarted;  // by Stop
    // The switch-off thread is about to make its first attempt, or has decided
    // that none goes out now.
    std::atomic<bool> m_switchOffUnderWay;
    std::atomic<bool> m_switchPending;
    std::atomic<bool> m_switchWanted;
    std::atomic<bool> m_childVideoOn;
    std::string m_playUrl;  // under m_mutex
    std::atomic<bool> m_placementDirty;
    std::atomic<DWORD> m_lastRefreshTick;
    // The refresh's cursor (its updateTime is the last stamp read); the
    // worker's own, back to the start after every confirmed switch.
    ApplyListCursor m_listCursor;
    // In order of first appearance. Each record keeps its address while it is
    // listed: the index below points at it.
    std::vector<std::unique_ptr<ApplicantRecord>> m_applicants;
    std::vector<LinkToken> m_tokens;
    // Re-entrant; guards the lists, their index, the strings that several
    // threads read, the source pointer and the posts. Made and closed with the
    // session, so every caller, with or without the worker, locks the same one.
    CHostMutex m_mutex;
    // Counts the Resets; under m_mutex. An answer asked for before a Reset
    // is not folded in after it.
    unsigned m_resetCount;
    std::atomic<bool> m_statusRequestPending;
    std::string m_requestApplicantId;  // under m_mutex: a confirmation reads it any time
    LinkOperation m_requestOperation;
    std::atomic<HWND> m_consoleWnd;  // written under m_mutex
    ILinkSessionSource* m_source;    // under m_mutex; null once stopped
    std::string m_childOwnerId;      // under m_mutex
    std::string m_replacedGuestId;   // worker only
    std::atomic<bool> m_replaceWaiting;
    std::string m_acceptedApplicantId;  // worker only
    std::atomic<DWORD> m_lastVideoInfoTick;
    std::atomic<int> m_childVideoState;  // a ChildVideoState, or what else the service said
    // Of the last failed attempt; written by the holder of m_switchBusy, read
    // by the switch-off thread, which keeps the retry period from it.
    std::atomic<DWORD> m_lastSwitchTick;

    // After a connect or disconnect the service accepted, the guest's stream
    // starts or ends within a second or so; the 5000 ms poll alone would leave
    // the streamer waiting for it. So the video info is polled every 500 ms
    // until the state has changed that way or 10000 ms have passed. Worker only.
    bool m_following;
    bool m_followExpectLive;  // waiting for kChildVideoLive, else for anything but it
    DWORD m_followStartTick;
    int m_followPolls;

    // Likewise the applicant list after such a change: the row of a connected
    // guest would say "正在接入" for up to 5000 ms, and a disconnected one stay.
    // Refreshed every 500 ms until the applicant's listed status shows the
    // change or 10000 ms have passed. Worker only.
    bool m_listFollowing;
    bool m_listFollowConnect;  // waiting for any new status, else for one that is not linked
    std::string m_listFollowId;
    DWORD m_listFollowStartTick;
    int m_listFollowRefreshes;
    // The first quick refresh goes out in the pass after the request, so that
    // the video-info poll of the request's own pass comes first: the guest's
    // picture then waits for no list.
    bool m_listFollowAfterPoll;

    ILinkClock* m_clock;
    // Beside the ordered list, so that a refresh of many applicants is merged in
    // linear time: id -> record (only records still in the list), and the
    // records removed during the current merge, erased from the list in one
    // sweep at its end instead of one search each.
    CApplicantIndex m_index;
    std::vector<ApplicantRecord*> m_removed;  // still in m_applicants, which owns them
    int m_mergeDepth;
};
