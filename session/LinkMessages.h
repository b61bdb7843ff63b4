// The window messages by which the link session (and the source) tell the
// console window what changed, and the payload records some of them carry.
#pragma once

#include <windows.h>

#include <memory>

#include "ApplicantRecord.h"

// wParam 1 = the child-video feature is on, 0 = off; lParam 0.
const UINT WM_LINK_SWITCH_CHANGED = 2026;
// wParam 0; lParam an ApplicantRecord payload with the applicant's new state.
const UINT WM_LINK_APPLICANT_CHANGED = 2027;
// wParam the outcome of a connect or disconnect request (1 refused or failed,
// 2 not granted, 3 done); lParam an ApplicantRecord payload for the applicant.
const UINT WM_LINK_REQUEST_RESULT = 2028;
// wParam 1 = open the guest's stream (its address from GetPlayUrl), 0 = close it.
const UINT WM_LINK_GUEST_STREAM = 2029;
// wParam 1 when the host streams to another platform than the maker's; posted
// by the source and by the console window itself, never by the session.
const UINT WM_LINK_PLATFORM_STATE = 2030;

// Payload records come from the host's allocator. Once PostMessageW succeeded
// the receiver owns the record and must destroy it with FreeLinkPayload (not
// delete); if the post fails the sender destroys it. Records still queued when
// the window is destroyed are not freed by the session.
ApplicantRecord* NewLinkPayload();                 // empty texts, zero numbers
ApplicantRecord* NewLinkPayload(const ApplicantRecord& from);  // deep copy
void FreeLinkPayload(ApplicantRecord* record);     // null is ignored

// Holds a payload record until it is posted (release it once the post
// succeeded) or, when the post fails, frees it.
struct LinkPayloadFree {
    void operator()(ApplicantRecord* record) const { FreeLinkPayload(record); }
};
typedef std::unique_ptr<ApplicantRecord, LinkPayloadFree> LinkPayloadHold;
