// The applicant list read from a whole tree of the answer (jsoncpp), entry by
// entry by the reading rules and without a bound: the plain model the
// streaming reader is checked against.
#pragma once

#include <json/value.h>

#include "ApplicantRecord.h"

// The payload's records, or false when any field of any entry cannot be read.
bool TreeReadApplicants(const Json::Value& data, ApplicantList& out);
