// The worker's tasks over the applicant book, the request slot and the guest
// stream watch: the list refresh, the status request and the video-info poll.
#include "LinkSession.h"

#include <OBSApi.h>

#include "ApiRequests.h"
#include "LinkCodes.h"
#include "ModuleLog.h"

// ------------------------------------------------ the lists

void CLinkSession::ClearLists() {
    CScopedLock<CHostMutex> hold(m_mutex);
    m_book.Clear();
}

std::vector<ApplicantRecord> CLinkSession::CopyApplicants() {
    CScopedLock<CHostMutex> hold(m_mutex);
    return m_book.Copy();
}

// ------------------------------------------------ the refresh

void CLinkSession::RefreshTask() {
    if (!m_watch.RefreshDue(m_switch.IsOn() && OBSEX_GetRuvoPushing())) return;
    unsigned resets;
    {
        CScopedLock<CHostMutex> hold(m_mutex);
        resets = m_resetCount;
    }

    ApplicantList fetched;
    ApplyListCursor cursor = m_listCursor;
    // A failed refresh changes nothing: the cursor stays, the next one is due after the period.
    if (!RefreshApplyList(cursor, fetched).Ok()) return;
    CScopedLock<CHostMutex> hold(m_mutex);
    // A list asked for before a Reset (the feature went off meanwhile) or
    // before Stop is stale: folding it in would bring back the rows just cleared.
    if (resets == m_resetCount && !m_stopping.load()) {
        // The cursor moves past what was read (the last entry's stamp in the
        // service's order, whatever its id), or within a stamp that holds more
        // entries than one refresh hands out.
        m_listCursor = cursor;
        MergeApplicants(fetched);
    }
}

void CLinkSession::MergeApplicants(const ApplicantList& fetched) {
    CScopedLock hold(m_mutex);
    const MergeResult merged = m_book.Merge(fetched, m_slot.AwaitedId(), m_slot.ApplicantId());
    // Without a console, or without a follow, a change needs no look at its
    // entry: a long list is then not walked through memory a second time.
    const bool told = m_consoleWnd.load() != nullptr;
    // In order, for each: the copy that drops a re-applying applicant's old
    // row, the confirmation of the awaited request, the new status.
    for (size_t i = 0; i < merged.changes.size(); ++i) {
        const ApplicantChange& change = merged.changes[i];
        if (told && change.reapplied) {
            ApplicantRecord quit = *change.entry;
            quit.status = kQuit;
            NotifyApplicantChanged(quit);
        }
        if (i == merged.confirmedAt) {
            NotifyRequestResult(merged.outcome, merged.confirmation);
            m_slot.OnConfirmed();
        }
        if (told) NotifyApplicantChanged(*change.entry);
        if (m_watch.IsFollowingList()) m_watch.OnListed(change.entry->tavrel_id, change.entry->status);
    }
}

// ------------------------------------------------ the status request

int CLinkSession::RequestStatusChange(LinkOperation operation, std::string applicantId) {
    if (m_slot.Queue(operation, applicantId, m_switch.IsOn())) return 0;
    NotifyRequestResult(RequestOutcome::Failed, applicantId);
    return -1;
}

void CLinkSession::StatusRequestTask() {
    const CRequestSlot::Step step = m_slot.Next(m_watch.OwnerId());
    if (step.kind == CRequestSlot::Step::Wait) return;
    if (step.kind == CRequestSlot::Step::Finish) {
        if (step.unknownOperation) LogLine(std::wstring(L"error 上麦选项异常"));
        NotifyRequestResult(step.outcome, m_slot.ApplicantId());
        m_slot.Close();
        return;
    }

    std::string token;
    if (step.withToken) {
        token = TokenOf(step.target);
        if (token.empty()) LogLine(std::wstring(L"error token异常为空"));
    }
    int result = 0;
    std::string tokenOut;
    const ApiResult sent = ModifyApplyStatus(static_cast<int>(step.operation), result, tokenOut, step.target, token);
    if (m_stopping.load()) return;  // nobody is left to tell
    const CRequestSlot::AnswerStep next = m_slot.OnAnswer(!sent.Ok()    ? CRequestSlot::Answer::Failed
                                                          : result == 0 ? CRequestSlot::Answer::Declined
                                                                        : CRequestSlot::Answer::Accepted);
    if (next.keepToken) {
        CScopedLock<CHostMutex> hold(m_mutex);
        m_book.StoreToken(step.target, tokenOut);
    }
    if (next.follow) m_watch.StartFollows(step.target, step.operation == LinkOperation::Connect);
    if (next.tell) {
        NotifyRequestResult(next.outcome, m_slot.ApplicantId());
        m_slot.Close();
    }
}

std::string CLinkSession::TokenOf(const std::string& id) {
    CScopedLock<CHostMutex> hold(m_mutex);
    return m_book.TokenOf(id);
}

// ------------------------------------------------ the guest's stream

void CLinkSession::VideoInfoTask() {
    if (!m_watch.PollDue(OBSEX_GetRuvoPushing())) return;
    unsigned resets;
    {
        CScopedLock<CHostMutex> hold(m_mutex);
        resets = m_resetCount;
    }

    std::string childVideoUrl;
    std::string childOwner;
    int childVideo = kChildVideoNone;
    if (!GetVideoInfo(childVideoUrl, childVideo, childOwner).Ok()) return;
    // As for the list: an answer from before a Reset would open the guest's
    // stream again right after the console was told it is gone.
    // Held to the end, so that a Reset on another thread comes wholly before or
    // wholly after what follows.
    CScopedLock<CHostMutex> hold(m_mutex);
    if (resets != m_resetCount || m_stopping.load()) return;
    // The address is in place before the console is told to open it.
    switch (m_watch.Apply(childVideo, childVideoUrl, childOwner)) {
    case CGuestStreamWatch::StreamChange::Opened: NotifyGuestStream(true); break;
    case CGuestStreamWatch::StreamChange::Closed: NotifyGuestStream(false); break;
    case CGuestStreamWatch::StreamChange::None: break;
    }
    // Any state but live means no guest stream: a replaced guest has gone.
    if (childVideo != kChildVideoLive) m_slot.OnGuestStreamGone();
}

void CLinkSession::OnGuestStreamLost() {
    // One step for a console attached meanwhile: it is told the stream is
    // closed, or is not told it is open.
    CScopedLock<CHostMutex> hold(m_mutex);
    NotifyGuestStream(false);
    m_watch.Lost();
}

std::string CLinkSession::GetPlayUrl() {
    CScopedLock<CHostMutex> hold(m_mutex);
    return m_watch.PlayUrl();
}
