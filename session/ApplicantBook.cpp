#include "ApplicantBook.h"

#include <algorithm>

MergeResult CApplicantBook::Merge(const ApplicantList& fetched, const std::string& awaitedId,
                                  const std::string& requestId) {
    MergeResult result;
    result.changes.reserve(fetched.size());
    bool awaiting = !awaitedId.empty();
    m_merging = true;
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

        ApplicantChange change;
        change.entry = entry;
        if (entry->status == kApplying && !isNew) {
            change.reapplied = true;
        } else if (IsGoneStatus(entry->status)) {
            // A record just inserted may have grown the index; look it up again.
            Forget(isNew ? m_index.Lookup(id) : probe, id);
        }
        if (awaiting && id == awaitedId) {
            awaiting = false;
            result.confirmedAt = result.changes.size();
            result.outcome = IsLinkedStatus(entry->status) ? RequestOutcome::Done : RequestOutcome::Declined;
            result.confirmation = PayloadOf(requestId);
        }
        result.changes.push_back(change);
    }
    m_merging = false;
    Compact();
    return result;
}

ApplicantRecord CApplicantBook::PayloadOf(const std::string& id) const {
    if (const ApplicantRecord* known = Find(id)) return *known;
    ApplicantRecord madeUp;
    madeUp.tavrel_id = id;
    madeUp.status = kQuit;
    return madeUp;
}

void CApplicantBook::Remove(const std::string& id) {
    Forget(m_index.Lookup(id), id);
    if (!m_merging) Compact();
}

void CApplicantBook::Forget(const CApplicantIndex::Probe& found, const std::string& id) {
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

void CApplicantBook::Compact() {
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

void CApplicantBook::Clear() {
    m_removed.clear();
    m_index.Clear();
    m_applicants.clear();
    m_tokens.clear();
}

std::string CApplicantBook::TokenOf(const std::string& id) const {
    for (const LinkToken& entry : m_tokens)
        if (entry.applicantId == id) return entry.token;
    return std::string();
}

void CApplicantBook::StoreToken(const std::string& id, const std::string& token) {
    for (LinkToken& entry : m_tokens) {
        if (entry.applicantId == id) {
            entry.token = token;
            return;
        }
    }
    m_tokens.push_back(LinkToken{id, token});
}

std::vector<ApplicantRecord> CApplicantBook::Copy() const {
    std::vector<ApplicantRecord> copies;
    copies.reserve(m_applicants.size());
    for (const auto& record : m_applicants) copies.push_back(*record);
    return copies;
}
