// Reading a refresh answer: its envelope and its applicant list in one pass
// over the text, without a tree of it. Time is linear in the text's length;
// memory is the records handed out plus one entry's values, however long the
// list (an answer as long as the helper delivers, 16 MB, costs no more).
// Portable: no Windows header, so it can be built natively for fuzzing.
// Stateless and reentrant: any thread, with the cursor it owns.
#pragma once

#include <cstddef>
#include <string>

#include "ApplicantRecord.h"
#include "ApplyListCursor.h"

// How the service's UTF-8 texts become the record's tavrel_id, heartbeat_time
// and push_url (Utf8ToAnsi in the plug-in). The nickname is kept as sent.
typedef std::string (*ApplicantTextConversion)(const std::string& utf8);

enum class ApplyListOutcome {
    NotJson,     // the text does not parse
    Refused,     // "rs" is not 1
    Unreadable,  // a field of the payload or of an entry cannot be read
    Read,        // records (perhaps none) handed out
};

// Reads a whole refresh answer: the envelope ("rs" 1 or the refresh fails),
// then the payload's "count" (negative: no records) and "list" (missing, not
// an array or empty: no records), one record per entry in the answer's order,
// at most `maxRecords` of them and cut as the cursor's rule above says; a
// null entry gives a record of defaults. Any field of any entry that cannot
// be read refuses the whole answer. The rules of the texts are those of
// ParseApiAnswer: comments allowed, a key given twice counts once (the last),
// text after the root ignored, nesting bounded.
// On Read the records are appended to `out` and `cursor` moves on (it stays
// where it was when the answer listed no entries); otherwise neither changes.
// Never throws.
ApplyListOutcome ReadApplyListAnswer(const char* text, size_t length, ApplicantTextConversion convert,
                                     ApplyListCursor& cursor, ApplicantList& out,
                                     size_t maxRecords = kMaxApplicantEntries);
