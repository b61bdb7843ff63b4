// The applicant list, the one-slot connect/disconnect request (with the
// replacement of a live guest) and the poll of the guest's stream.
#include "LinkSession.h"

#include <OBSApi.h>

#include <algorithm>

#include "ApiRequests.h"
#include "LinkCodes.h"
#include "ModuleLog.h"
#include "TextCodec.h"

namespace {

// The local service starts or ends the guest's stream, and lists the
// applicant's new status, as it confirms; a real one within about a second.
// Ten seconds cover a slow one without polling a service that will never
// change twice a second for long. The video info and the list follow apart.
const DWORD kFollowPeriodMs = 500;
const DWORD kFollowLimitMs = 10000;

}  // namespace

// ------------------------------------------------ the lists

ApplicantRecord* CLinkSession::FindApplicant(const std::string& id) { return m_index.Find(id); }

void CLinkSession::RemoveApplicant(const std::string& id) {
    ForgetApplicant(m_index.Lookup(id), id);
    if (m_mergeDepth == 0) CompactApplicants();
}

void CLinkSession::ForgetApplicant(const CApplicantIndex::Probe& found, const std::string& id) {
    if (ApplicantRecord* record = found.record) {
        m_index.EraseAt(found);
        // No listed record has an empty id, so this marks it for the sweep.
        record->tavrel_id.clear();
        m_removed.push_back(record);
    }
    for (auto t = m_tokens.begin(); t != m_tokens.end(); ++t) {
        if (t->applicantId == id) {
            m_tokens.erase(t);
            break;
        }
    }
}

void CLinkSession::CompactApplicants() {
    if (m_removed.empty()) return;
    // The list owns the removed records: erasing them from it destroys them.
    if (m_removed.size() == 1) {
        for (auto it = m_applicants.begin(); it != m_applicants.end(); ++it) {
            if (it->get() == m_removed.front()) {
                m_applicants.erase(it);
                break;
            }
        }
    } else {
        std::vector<std::unique_ptr<ApplicantRecord>> kept;
        kept.reserve(m_applicants.size());
        for (auto& record : m_applicants)
            if (!record->tavrel_id.empty()) kept.push_back(std::move(record));
        m_applicants.swap(kept);
    }
    m_removed.clear();
}

void CLinkSession::DeleteAllRecords() {
    m_removed.clear();
    m_index.Clear();
    m_applicants.clear();
    m_tokens.clear();
}

void CLinkSession::ClearLists() {
    CScopedLock hold(m_mutex);
    DeleteAllRecords();
}

std::string CLinkSession::TokenOf(const std::string& id) {
    CScopedLock hold(m_mutex);
    for (const LinkToken& entry : m_tokens)
        if (entry.applicantId == id) return entry.token;
    return std::string();
}

void CLinkSession::StoreToken(const std::string& id, const std::string& token) {
    CScopedLock hold(m_mutex);
    for (LinkToken& entry : m_tokens) {
        if (entry.applicantId == id) {
            entry.token = token;
            return;
        }
    }
    m_tokens.push_back(LinkToken{id, token});
}

std::vector<ApplicantRecord> CLinkSession::CopyApplicants() {
    std::vector<ApplicantRecord> copies;
    CScopedLock hold(m_mutex);
    copies.reserve(m_applicants.size());
    for (const auto& record : m_applicants) copies.push_back(*record);
    return copies;
}

std::string CLinkSession::ChildOwnerId() {
    CScopedLock hold(m_mutex);
    return m_childOwnerId;
}

// ------------------------------------------------ the refresh

void CLinkSession::RefreshTask() {
    // Ends on time also while the refreshes wait for the feature or the push.
    if (m_listFollowing && static_cast<DWORD>(m_clock->Tick() - m_listFollowStartTick) >= kFollowLimitMs)
        EndListFollow(L"no change in time", true);
    if (m_listFollowAfterPoll) {
        m_listFollowAfterPoll = false;
        return;
    }
    if (!m_childVideoOn.load() || !OBSEX_GetRuvoPushing() ||
        !PeriodPassed(m_lastRefreshTick, m_listFollowing ? kFollowPeriodMs : kPeriodMs))
        return;
    // Stored before the request, so a slow or failed one does not shorten the period.
    m_lastRefreshTick = m_clock->Tick();
    if (m_listFollowing) ++m_listFollowRefreshes;
    unsigned resets;
    {
        CScopedLock hold(m_mutex);
        resets = m_resetCount;
    }

    ApplicantList fetched;
    ApplyListCursor cursor = m_listCursor;
    RefreshApplyList(cursor, fetched);
    CScopedLock hold(m_mutex);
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
    ++m_mergeDepth;
    // A first, whole list is indexed without growing step by step.
    m_index.Reserve(std::max(m_index.Size(), fetched.size()));
    // Hashed ahead so that the index slots of later entries can be fetched
    // while earlier ones are merged: a long list then waits for memory far less.
    const size_t kAhead = 16;
    std::vector<size_t> hashes(fetched.size());
    for (size_t i = 0; i < fetched.size(); ++i)
        hashes[i] = fetched[i] ? CApplicantIndex::HashOf(fetched[i]->tavrel_id) : 0;
    for (size_t i = 0; i < fetched.size(); ++i) {
        if (i + kAhead < fetched.size()) m_index.Prefetch(hashes[i + kAhead]);
        if (i + kAhead / 2 < fetched.size()) m_index.PrefetchRecord(hashes[i + kAhead / 2]);
        const ApplicantRecord* entry = fetched[i].get();
        if (!entry || entry->tavrel_id.empty()) continue;
        const std::string& id = entry->tavrel_id;

        const CApplicantIndex::Probe probe = m_index.Lookup(id, hashes[i]);
        ApplicantRecord* record = probe.record;
        const bool isNew = record == nullptr;
        if (isNew) {
            // Created as a copy: every field of the entry is taken over at once.
            m_applicants.push_back(std::make_unique<ApplicantRecord>(*entry));
            record = m_applicants.back().get();
            m_index.InsertAt(probe, record);
        } else if (record->status == entry->status) {
            continue;
        } else {
            *record = *entry;
        }

        if (entry->status == kApplying && !isNew) {
            // He applies again: the console drops his old row first.
            ApplicantRecord quit = *entry;
            quit.status = kQuit;
            NotifyApplicantChanged(quit);
        } else if (IsGoneStatus(entry->status)) {
            // A record just inserted may have grown the index; look it up again.
            ForgetApplicant(isNew ? m_index.Lookup(id) : probe, id);
        }

        if (m_acceptedApplicantId == id) {
            NotifyRequestResult(IsLinkedStatus(entry->status) ? RequestOutcome::Done : RequestOutcome::Declined,
                                m_requestApplicantId);
            m_acceptedApplicantId.clear();
        }
        NotifyApplicantChanged(*entry);
        // A connect is answered by any new status (linked, or refused after
        // all), a disconnect by one that is not linked.
        if (m_listFollowing && m_listFollowId == id && (m_listFollowConnect || !IsLinkedStatus(entry->status)))
            EndListFollow(AnsiToWide(id) + L" shows status " + std::to_wstring(entry->status), true);
    }
    --m_mergeDepth;
    CompactApplicants();
}

// ------------------------------------------------ the status request

int CLinkSession::RequestStatusChange(LinkOperation operation, std::string applicantId) {
    if (m_childVideoOn.load() && !m_statusRequestPending.load()) {
        {
            CScopedLock hold(m_mutex);
            m_requestApplicantId = applicantId;
        }
        m_requestOperation = operation;
        m_statusRequestPending.store(true);
        return 0;
    }
    NotifyRequestResult(RequestOutcome::Failed, applicantId);
    return -1;
}

void CLinkSession::StatusRequestTask() {
    if (!m_statusRequestPending.load()) return;

    std::string requestId;
    {
        CScopedLock hold(m_mutex);
        requestId = m_requestApplicantId;
    }
    const LinkOperation requested = m_requestOperation;
    const std::string owner = ChildOwnerId();

    LinkOperation op = LinkOperation::Connect;
    std::string target;
    std::string token;
    bool isDisconnect = false;
    bool tokenStored = false;

    auto lookUpToken = [&]() {
        token = TokenOf(target);
        if (token.empty()) LogLine(std::wstring(L"error token异常为空"));
    };

    if (requested == LinkOperation::Connect && !m_replacedGuestId.empty()) {
        // Replacing a guest: the connect goes only once his stream is gone.
        if (m_replaceWaiting.load()) return;
        op = LinkOperation::Connect;
        target = requestId;
        m_replacedGuestId.clear();
    } else if (requested == LinkOperation::Connect && !owner.empty()) {
        if (owner == requestId) {
            m_statusRequestPending.store(false);
            NotifyRequestResult(RequestOutcome::Declined, requestId);
            return;
        }
        op = LinkOperation::Disconnect;
        target = owner;
        m_replacedGuestId = owner;
        m_replaceWaiting.store(true);
        lookUpToken();
    } else if (requested == LinkOperation::Disconnect) {
        op = LinkOperation::Disconnect;
        target = requestId;
        isDisconnect = true;
        lookUpToken();
    } else if (requested == LinkOperation::Connect) {
        op = LinkOperation::Connect;
        target = requestId;
    } else {
        // Never queued by the console; finished at once so the slot cannot stay full.
        LogLine(std::wstring(L"error 上麦选项异常"));
        NotifyRequestResult(RequestOutcome::Failed, requestId);
        m_statusRequestPending.store(false);
        return;
    }

    int result = 0;
    std::string tokenOut;
    const int sent = ModifyApplyStatus(static_cast<int>(op), result, tokenOut, target, token);
    if (m_stopping.load()) return;  // nobody is left to tell
    // A refusal ends the request now; an accepted change may end it later.
    const bool refused = sent != 0 || result == 0;
    RequestOutcome outcome = sent != 0 ? RequestOutcome::Failed : RequestOutcome::Declined;
    if (refused) {
        m_acceptedApplicantId.clear();
        m_replacedGuestId.clear();
    } else {
        if (op == LinkOperation::Connect) {
            m_acceptedApplicantId = target;
            StoreToken(target, tokenOut);
            tokenStored = true;
        }
        // Whatever follows (the confirmation, the replacement's connect), the
        // guest's stream is about to start or end, and his listed status to change.
        StartFastFollow(op == LinkOperation::Connect);
        StartListFollow(target, op == LinkOperation::Connect);
        if (isDisconnect) {
            outcome = RequestOutcome::Done;
        } else if (tokenStored) {
            // The outcome follows from the refresh that shows him linked.
            m_statusRequestPending.store(false);
            return;
        } else {
            // The live guest is being disconnected; the slot stays full.
            return;
        }
    }
    NotifyRequestResult(outcome, requestId);
    m_statusRequestPending.store(false);
}

// ------------------------------------------------ the quick refreshes

void CLinkSession::StartListFollow(const std::string& applicantId, bool connect) {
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

void CLinkSession::EndListFollow(const std::wstring& why, bool backToPeriod) {
    m_listFollowing = false;
    const DWORD elapsed = static_cast<DWORD>(m_clock->Tick() - m_listFollowStartTick);
    std::wstring line = L"list follow end: " + why + L", " + std::to_wstring(m_listFollowRefreshes) +
                        L" refresh(es) in " + std::to_wstring(elapsed) + L" ms";
    if (backToPeriod) line += L"; applicant list every " + std::to_wstring(kPeriodMs) + L" ms again";
    LogInfo(line);
}

// ------------------------------------------------ the guest's stream

void CLinkSession::StartFastFollow(bool expectLive) {
    if (m_following) EndFastFollow(L"a newer link change takes over", false);
    m_following = true;
    m_followExpectLive = expectLive;
    m_followStartTick = m_clock->Tick();
    m_followPolls = 0;
    // The first poll goes out in this very pass.
    m_lastVideoInfoTick.store(0);
    LogInfo(std::wstring(L"fast follow start: video info every ") + std::to_wstring(kFollowPeriodMs) +
            L" ms until the guest's stream " + (expectLive ? L"is live" : L"is gone") + L", for at most " +
            std::to_wstring(kFollowLimitMs) + L" ms");
}

void CLinkSession::EndFastFollow(const wchar_t* why, bool backToPeriod) {
    m_following = false;
    const DWORD elapsed = static_cast<DWORD>(m_clock->Tick() - m_followStartTick);
    std::wstring line = std::wstring(L"fast follow end: ") + why + L", " + std::to_wstring(m_followPolls) +
                        L" poll(s) in " + std::to_wstring(elapsed) + L" ms";
    if (backToPeriod) line += L"; video info every " + std::to_wstring(kPeriodMs) + L" ms again";
    LogInfo(line);
}

void CLinkSession::VideoInfoTask() {
    // Ends on time also while the polls wait for the host to push again.
    if (m_following && static_cast<DWORD>(m_clock->Tick() - m_followStartTick) >= kFollowLimitMs)
        EndFastFollow(L"no change in time", true);
    if (!OBSEX_GetRuvoPushing() || !PeriodPassed(m_lastVideoInfoTick.load(), m_following ? kFollowPeriodMs : kPeriodMs))
        return;
    m_lastVideoInfoTick.store(m_clock->Tick());
    unsigned resets;
    {
        CScopedLock hold(m_mutex);
        resets = m_resetCount;
    }

    std::string childVideoUrl;
    std::string childOwner;
    int childVideo = kChildVideoNone;
    if (m_following) ++m_followPolls;
    if (GetVideoInfo(childVideoUrl, childVideo, childOwner) != 0) return;
    // As for the list: an answer from before a Reset would open the guest's
    // stream again right after the console was told it is gone.
    // Held to the end, so that a Reset on another thread comes wholly before or
    // wholly after what follows.
    CScopedLock hold(m_mutex);
    if (resets != m_resetCount || m_stopping.load()) return;
    if (m_following && (childVideo == kChildVideoLive) == m_followExpectLive)
        EndFastFollow(m_followExpectLive ? L"the guest's stream is live" : L"the guest's stream is gone", true);

    if (childVideo != m_childVideoState.load()) {
        // The address is in place before the console is told to open it.
        if (childVideo == kChildVideoLive) {
            m_playUrl = childVideoUrl;
            NotifyGuestStream(true);
            m_childOwnerId = childOwner;
        } else {
            NotifyGuestStream(false);
            m_childOwnerId.clear();
        }
        m_childVideoState.store(childVideo);
    }
    // Any state but live means no guest stream: the replaced guest has gone, and
    // nobody is the live guest. Also when the state did not change because the
    // player lost the stream first: a guest kept as live would make the next
    // connect "replace" someone who is not on air.
    if (childVideo != kChildVideoLive) {
        m_childOwnerId.clear();
        if (!m_replacedGuestId.empty()) m_replaceWaiting.store(false);
    }
}

void CLinkSession::OnGuestStreamLost() {
    // One step for a console attached meanwhile: it is told the stream is
    // closed, or is not told it is open.
    CScopedLock hold(m_mutex);
    NotifyGuestStream(false);
    m_childVideoState.store(kChildVideoNone);
    // Polled again on the next pass: if the guest is still live, the console reopens.
    m_lastVideoInfoTick.store(0);
}

std::string CLinkSession::GetPlayUrl() {
    CScopedLock hold(m_mutex);
    return m_playUrl;
}
