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

#include "ApplicantBook.h"
#include "ApplicantRecord.h"
#include "ApplyListCursor.h"
#include "ChildVideoSwitch.h"
#include "GuestStreamWatch.h"
#include "LinkClock.h"
#include "LinkCodes.h"
#include "LinkSessionSource.h"
#include "RequestSlot.h"

// The worker composes the session's parts, each of which owns its state and
// is tested on its own: the applicant book (ApplicantBook.h), the request slot
// (RequestSlot.h), the guest stream watch (GuestStreamWatch.h) and the
// child-video switch (ChildVideoSwitch.h). Its pass runs, in this order, the
// switch, the status request, the placement report, the list refresh and the
// video-info poll; the session does the exchanges and the posts the parts
// decide on.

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

    // ------------------------------------------------ state, for the owner and the console

    bool IsRunning() const { return m_running.load(); }
    bool IsChildVideoOn() const { return m_switch.IsOn(); }
    bool IsSwitchPending() const { return m_switch.IsPending(); }
    bool IsStatusRequestPending() const { return m_slot.IsPending(); }
    // The guest stream's state as last heard from the service (a ChildVideoState;
    // kChildVideoUnknown until the first video-info answer and after a Reset).
    int ChildVideoState() const { return m_watch.State(); }
    // Copies of the applicant records, in list order.
    std::vector<ApplicantRecord> CopyApplicants();

private:
    // A test drives the worker's pass, or one of its tasks, on its own thread
    // for a session whose worker it never started (tests/session).
    friend struct LinkSessionPasses;

    static DWORD STDCALL ThreadProc(LPVOID param);
    DWORD Run();
    // The worker's pass: the tasks in their order, each entered only while
    // Stop has not begun.
    void RunPass();
    void SwitchTask();
    void StatusRequestTask();
    void PlacementTask();
    void RefreshTask();
    void VideoInfoTask();

    // Folds a fetched list into the book and tells the console about every
    // new or changed applicant (and a confirmation), all under the mutex.
    void MergeApplicants(const ApplicantList& fetched);
    // Deletes every record and token; takes the mutex itself.
    void ClearLists();
    // The token kept for an applicant, empty when there is none.
    std::string TokenOf(const std::string& id);

    // ------------------------------------------------ notifications (LinkNotify.cpp)
    void NotifySwitchChanged(bool on);
    void NotifyApplicantChanged(const ApplicantRecord& record);
    void NotifyRequestResult(RequestOutcome outcome, const std::string& applicantId);
    void NotifyRequestResult(RequestOutcome outcome, const ApplicantRecord& payload);
    void NotifyGuestStream(bool open);

    // The worker's way into each task: false once Stop has begun. The mark set
    // meanwhile tells Stop that the worker may be inside an exchange.
    bool EnterWorkerTask();
    void LeaveWorkerTask();
    static DWORD STDCALL SwitchOffProc(LPVOID param);
    bool StartSwitchOffThread();
    // The switch-off thread's work: the switch-off within the allowance
    // counted from m_switchOffStart, with the retry period of the switch.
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
    // Tells a newly attached console what the session knows; m_mutex held.
    void ReplayTo();

    // Flags that hand work between threads are atomics: a producer writes the
    // data that goes with a flag before it sets it, only the worker clears it.
    std::atomic<bool> m_running;
    HANDLE m_thread;
    // Set once by Stop: the worker starts no task any more, drops the answers
    // of the exchanges it was waiting for, and the switch goes out on its own
    // thread.
    std::atomic<bool> m_stopping;
    std::atomic<bool> m_workerInTask;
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
    std::atomic<bool> m_placementDirty;
    // The refresh's cursor (its updateTime is the last stamp read); the
    // worker's own, back to the start after every confirmed switch.
    ApplyListCursor m_listCursor;
    // Re-entrant; guards the book, the source pointer and the posts, so that
    // what a console is told and what the session holds change in one step.
    // Made and closed with the session, so every caller, with or without the
    // worker, locks the same one.
    CHostMutex m_mutex;
    // Counts the Resets; under m_mutex. An answer asked for before a Reset
    // is not folded in after it.
    unsigned m_resetCount;
    std::atomic<HWND> m_consoleWnd;  // written under m_mutex
    ILinkSessionSource* m_source;    // under m_mutex; null once stopped
    ILinkClock* m_clock;

    // The parts.
    CApplicantBook m_book;  // under m_mutex
    CRequestSlot m_slot;    // queued from the console's thread, run by the worker
    CGuestStreamWatch m_watch;
    CChildVideoSwitch m_switch;
};
