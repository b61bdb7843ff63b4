// Where a refresh of the applicant list takes the list up.
#pragma once

#include <cstddef>
#include <string>

// At most this many records are handed out per refresh, so that one answer
// cannot cost more than a bounded number of records, messages to the console
// and rows at once. Big enough that a crowd of 5,000 applying at the same
// moment is listed within two refreshes.
const size_t kMaxApplicantEntries = 2500;

// Where the next refresh takes the list up. The service sends the entries
// whose stamp ("update_time") is above the poll's cursor, oldest change first,
// and the client's cursor is the stamp of the last entry it read.
//
// A refresh that has more entries than it may hand out stops between two
// stamps: the entries of the stamp at the cut are left whole for the next
// poll, whose cursor is the stamp of the last entry before them. When the entries of one stamp
// alone are more than a refresh may hand out, no such cut exists; then the
// refresh hands out the first kMaxApplicantEntries of them and the cursor
// holds on to that stamp: the next poll asks from one below it (so the service
// sends that stamp's entries again, in the same order), passes over the ones
// already handed out and goes on with the rest. An entry of that stamp can
// only leave it meanwhile (a change gives it a newer stamp and puts it after),
// so the count of those passed over is checked against the id of the last
// one: when that entry is no longer at its place, the reading passes over the
// entries up to where it now is, or, when it has left the stamp, takes the
// stamp's entries again from the first (the session passes over an applicant
// it already holds with the same status, so reading one twice adds no row).
struct ApplyListCursor {
    int updateTime = 0;  // sent as last_request_updatetime: the stamp the list was read up to
    // Set while one stamp's entries are handed out over several polls; then
    // updateTime is one below `stamp`.
    bool withinStamp = false;
    int stamp = 0;
    size_t taken = 0;    // of that stamp's entries, handed out so far
    std::string lastId;  // the tavrel_id (as sent) of the last of them
};
