// Reading the applicant list out of a refresh answer's payload.
// Portable: no Windows header, so it can be built natively for fuzzing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "ApplicantRecord.h"

// An answer lists at most this many entries. The service sends, oldest change
// first, only the entries above the poll's cursor (a few each poll, every
// applicant still around on the first one), so a live video with this many
// people applying at once is already far beyond what the console can show.
// Entries past it are left for the next poll: the cursor then is the last
// entry read, and the service sends the rest again. So that none is skipped,
// entries that share the first left entry's "update_time" are left too.
const size_t kMaxApplicantEntries = 1000;

// How the service's UTF-8 texts become the record's texts (Utf8ToAnsi in the
// plug-in).
typedef std::string (*ApplicantTextConversion)(const std::string& utf8);

// The records of a list payload ("count" and "list"), in the answer's order,
// or false when any field of any entry cannot be read (nothing is handed out
// then). A negative "count", or a "list" that is missing, not an array or
// empty, gives no records. Never throws.
bool ReadApplicants(const Json::Value& data, ApplicantTextConversion convert, ApplicantList& out);
