// The window messages by which the link session (and the source) tell the
// console window what changed (numbered in LinkCodes.h), and the payload
// records some of them carry.
#pragma once

#include <windows.h>

#include <memory>

#include "ApplicantRecord.h"
#include "LinkCodes.h"

// Payload records come from the host's allocator. Once PostMessageW succeeded
// the receiver owns the record and must destroy it with FreeLinkPayload (not
// delete); if the post fails the sender destroys it. Records still queued when
// the window is destroyed are not freed by the session.
ApplicantRecord* NewLinkPayload();                             // empty texts, zero numbers
ApplicantRecord* NewLinkPayload(const ApplicantRecord& from);  // deep copy
void FreeLinkPayload(ApplicantRecord* record);                 // null is ignored

// Holds a payload record until it is posted (release it once the post
// succeeded) or, when the post fails, frees it.
struct LinkPayloadFree {
    void operator()(ApplicantRecord* record) const { FreeLinkPayload(record); }
};
typedef std::unique_ptr<ApplicantRecord, LinkPayloadFree> LinkPayloadHold;
