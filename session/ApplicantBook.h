// The session's book of applicants: the records in order of first appearance,
// their index by tavrel_id and the tokens of connected guests. Merging a
// refreshed list answers what the console is to be told, in order; the book
// itself posts nothing and sends nothing.
//
// Not locked itself: the session calls it under its mutex (a merge and the
// posts it leads to are one step for a console attached meanwhile).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ApplicantIndex.h"
#include "ApplicantRecord.h"
#include "LinkCodes.h"

// An applicant's id with the token the service returned when he was connected;
// needed to disconnect him again.
struct LinkToken {
    std::string applicantId;
    std::string token;
};

// One new or changed applicant of a merge, as the console is told of him.
struct ApplicantChange {
    // The fetched entry (it stays the merge's caller's): the record as posted.
    const ApplicantRecord* entry = nullptr;
    // He applies again: a copy with status kQuit goes first, so that the
    // console drops his old row.
    bool reapplied = false;
};

// What a merge answers: the changes in the order of the fetched list and, when
// the awaited applicant's listing came in, the confirmation of the request.
struct MergeResult {
    std::vector<ApplicantChange> changes;
    // Index into `changes` of the change that confirms (the outcome goes just
    // before that change's own message); npos when none did.
    size_t confirmedAt = npos;
    RequestOutcome outcome = RequestOutcome::Declined;
    // The record the confirmation carries: that of the request's applicant as
    // the book held it at that point of the merge (a made-up one with only the
    // id and kQuit when it held none).
    ApplicantRecord confirmation;

    static const size_t npos = static_cast<size_t>(-1);
};

class CApplicantBook {
public:
    CApplicantBook() = default;
    CApplicantBook(const CApplicantBook&) = delete;
    CApplicantBook& operator=(const CApplicantBook&) = delete;

    // Folds a fetched list in (the records stay the caller's). An entry with
    // an empty id is passed over, one whose status equals the listed one
    // changes nothing; a gone status (3, 4, 6, 7) removes the record and its
    // token. The first change of `awaitedId` (the applicant whose connect the
    // service accepted; empty: none) confirms it, with outcome Done for a
    // linked status and Declined for any other, and carries the record of
    // `requestId` (the slot's applicant) as it stands then.
    MergeResult Merge(const ApplicantList& fetched, const std::string& awaitedId, const std::string& requestId);

    // The applicant with that id, or null; valid until the book changes.
    const ApplicantRecord* Find(const std::string& id) const { return m_index.Find(id); }
    // The record to post for `id`: his own, or one with only the id and kQuit.
    ApplicantRecord PayloadOf(const std::string& id) const;
    // Deletes the applicant's record and his token.
    void Remove(const std::string& id);
    // Deletes every record and token.
    void Clear();

    // The token kept for an applicant, empty when there is none.
    std::string TokenOf(const std::string& id) const;
    // Keeps `token` for `id`, in place of one kept before.
    void StoreToken(const std::string& id, const std::string& token);

    // The records in list order (valid until the book changes), and copies.
    const std::vector<std::unique_ptr<ApplicantRecord>>& Records() const { return m_applicants; }
    std::vector<ApplicantRecord> Copy() const;
    size_t Size() const { return m_applicants.size(); }

private:
    void Forget(const CApplicantIndex::Probe& found, const std::string& id);
    void Compact();

    // In order of first appearance. Each record keeps its address while it is
    // listed: the index points at it.
    std::vector<std::unique_ptr<ApplicantRecord>> m_applicants;
    std::vector<LinkToken> m_tokens;
    // Beside the ordered list, so that a refresh of many applicants is merged in
    // linear time: id -> record (only records still in the list), and the
    // records removed during the current merge, erased from the list in one
    // sweep at its end instead of one search each.
    CApplicantIndex m_index;
    std::vector<ApplicantRecord*> m_removed;  // still in m_applicants, which owns them
    bool m_merging = false;
};
