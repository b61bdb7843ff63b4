#include "RequestSlot.h"

bool CRequestSlot::Queue(LinkOperation operation, const std::string& applicantId, bool featureOn) {
    if (!featureOn || m_state.load() != State::Idle) return false;
    {
        CScopedLock<CCriticalSectionLock> hold(m_idLock);
        m_applicantId = applicantId;
    }
    m_operation = operation;
    m_state.store(State::Queued);
    return true;
}

std::string CRequestSlot::ApplicantId() {
    CScopedLock<CCriticalSectionLock> hold(m_idLock);
    return m_applicantId;
}

CRequestSlot::Step CRequestSlot::Next(const std::string& liveGuestId) {
    Step step;
    const State state = m_state.load();
    if (state == State::Idle || state == State::ReplacingWaiting || state == State::Replacing) return step;
    const std::string requestId = ApplicantId();

    if (state == State::ReplacingReady || (m_operation == LinkOperation::Connect && liveGuestId.empty())) {
        step.kind = Step::Send;
        step.operation = LinkOperation::Connect;
        step.target = requestId;
    } else if (m_operation == LinkOperation::Connect) {
        if (liveGuestId == requestId) {
            step.kind = Step::Finish;
            step.outcome = RequestOutcome::Declined;
            return step;
        }
        // Another guest is live: he is disconnected first.
        m_state.store(State::Replacing);
        step.kind = Step::Send;
        step.operation = LinkOperation::Disconnect;
        step.target = liveGuestId;
        step.withToken = true;
    } else if (m_operation == LinkOperation::Disconnect) {
        step.kind = Step::Send;
        step.operation = LinkOperation::Disconnect;
        step.target = requestId;
        step.withToken = true;
    } else {
        // Finished at once so the slot cannot stay full.
        step.kind = Step::Finish;
        step.outcome = RequestOutcome::Failed;
        step.unknownOperation = true;
        return step;
    }
    m_sentOperation = step.operation;
    m_sentTarget = step.target;
    return step;
}

CRequestSlot::AnswerStep CRequestSlot::OnAnswer(Answer answer) {
    AnswerStep step;
    const bool replacing = m_state.load() == State::Replacing;
    if (answer != Answer::Accepted) {
        // A refusal ends the request now, and drops what an earlier connect awaits.
        m_awaitedId.clear();
        step.tell = true;
        step.outcome = answer == Answer::Failed ? RequestOutcome::Failed : RequestOutcome::Declined;
        return step;
    }
    // Whatever follows (the confirmation, the replacement's connect), the
    // guest's stream is about to start or end, and his listed status to change.
    step.follow = true;
    if (replacing) {
        // The live guest is being disconnected; the slot stays full.
        m_state.store(State::ReplacingWaiting);
    } else if (m_sentOperation == LinkOperation::Connect) {
        // The outcome follows from the refresh that shows him linked.
        m_awaitedId = m_sentTarget;
        step.keepToken = true;
        Empty();
    } else {
        step.tell = true;
        step.outcome = RequestOutcome::Done;
    }
    return step;
}

void CRequestSlot::OnGuestStreamGone() {
    State waiting = State::ReplacingWaiting;
    m_state.compare_exchange_strong(waiting, State::ReplacingReady);
}
