// The one-slot connect/disconnect request of the streamer, with the
// replacement of a live guest and the confirmation of an accepted connect, as
// a state machine. It decides; the session's worker does what it says (sends
// the request, looks up the token, tells the console).
//
//  state                  | event                                          | next state            | effect
//  -----------------------|------------------------------------------------|-----------------------|---------------------------------------------
//  idle                   | Queue, feature on, slot empty                  | queued                | slot filled
//  any                    | Queue, feature off or slot full                | unchanged             | 2028 outcome 1, the request refused
//  queued, connect,       | request fails / result 0                       | idle                  | 2028 outcome 1 / 2
//    no guest live        | request succeeds                               | idle, awaiting        | token kept, awaited id set, slot emptied,
//                         |                                                |   confirmation        |   no message
//  queued, connect, the   | next pass                                      | idle                  | 2028 outcome 2, nothing sent
//    applicant is live    |                                                |                       |
//  queued, connect,       | next pass                                      | replacing             | the live guest's disconnect (op 3) with his
//    another guest live   |                                                |                       |   token
//  replacing              | that disconnect fails / result 0               | idle                  | 2028 outcome 1 / 2 for the requested applicant
//  replacing              | that disconnect succeeds                       | replacing, waiting    | slot stays full; each pass waits
//  replacing, waiting     | video-info poll reports no guest stream        | replacing, ready      |
//  replacing, ready       | next pass                                      | as queued, connect,   | the requested applicant's connect (op 1)
//                         |                                                |   no guest live       |
//  queued, disconnect     | request fails / result 0 / succeeds            | idle                  | 2028 outcome 1 / 2 / 3
//  awaiting confirmation  | refreshed list shows the applicant new or with | not awaiting          | 2028 outcome 3 (status 1 or 5) or 2 (other)
//                         |   a changed status                             |                       |
//
// Awaiting confirmation runs beside the slot's own states: the slot is empty
// meanwhile, so the console may queue a newer request, and the confirmation's
// 2028 then carries that newer request's applicant. Every request that fails or
// is answered with result 0 also drops an awaited confirmation. Neither wait
// has a time limit. An operation other than connect or disconnect (never
// queued by the console) ends at once with outcome 1.
//
// Threads: Queue runs on the console's thread and fills the slot only while it
// is idle (the applicant and the operation first, the state last); every other
// operation is the worker's, which alone empties the slot.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "HostHold.h"
#include "LinkCodes.h"

class CRequestSlot {
public:
    enum class State : int {
        Idle,              // the slot is empty
        Queued,            // a request waits for the next pass
        Replacing,         // the live guest's disconnect is on its way
        ReplacingWaiting,  // it was done; his stream has yet to go
        ReplacingReady,    // his stream is gone; the connect goes next
    };

    // What the worker does on its pass.
    struct Step {
        enum Kind {
            Wait,    // nothing to send now
            Send,    // send `operation` for `target`, with his token when `withToken`
            Finish,  // tell `outcome` without sending anything, then Close
        } kind = Wait;
        LinkOperation operation = LinkOperation::Connect;
        std::string target;
        bool withToken = false;
        RequestOutcome outcome = RequestOutcome::Failed;
        bool unknownOperation = false;  // Finish for an operation the slot cannot carry out
    };

    // How the service answered the request the last Step sent.
    enum class Answer { Failed, Declined, Accepted };

    // What the worker does with that answer.
    struct AnswerStep {
        bool tell = false;  // post 2028 with `outcome` for the slot's applicant, then Close
        RequestOutcome outcome = RequestOutcome::Failed;
        bool keepToken = false;  // an accepted connect: keep the returned token for the target
        bool follow = false;     // the guest's stream and listing are about to change
    };

    CRequestSlot() = default;
    CRequestSlot(const CRequestSlot&) = delete;
    CRequestSlot& operator=(const CRequestSlot&) = delete;

    // The streamer's request. False when refused (the feature is off or the
    // slot is full); the caller tells the console then.
    bool Queue(LinkOperation operation, const std::string& applicantId, bool featureOn);

    // The next pass, with the tavrel id of the guest whose stream is live
    // (empty: none).
    Step Next(const std::string& liveGuestId);
    // The answer to the request of the last Send step.
    AnswerStep OnAnswer(Answer answer);
    // The video-info poll reports no guest stream.
    void OnGuestStreamGone();
    // The refreshed list confirmed the awaited applicant.
    void OnConfirmed() { m_awaitedId.clear(); }
    // Empties the slot once its outcome was told (a Finish step, a told answer).
    void Close() { m_state.store(State::Idle); }

    State CurrentState() const { return m_state.load(); }
    bool IsPending() const { return m_state.load() != State::Idle; }
    // The applicant whose accepted connect awaits his listing; empty: none.
    const std::string& AwaitedId() const { return m_awaitedId; }
    // The applicant of the request in the slot (or of the last one).
    std::string ApplicantId();

private:
    void Empty() { Close(); }

    std::atomic<State> m_state{State::Idle};
    CCriticalSectionLock m_idLock;  // the applicant id is read by the worker while the console may queue
    std::string m_applicantId;      // under m_idLock
    LinkOperation m_operation = LinkOperation::Connect;
    // Worker only.
    LinkOperation m_sentOperation = LinkOperation::Connect;
    std::string m_sentTarget;
    std::string m_awaitedId;
};
