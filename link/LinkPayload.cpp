#include "LinkMessages.h"

#include <OBSApi.h>

#include <new>

// Explicitly from the host's allocator, so the host (and a test) can account for
// every record that crosses to the console window.
ApplicantRecord* NewLinkPayload() { return new (Allocate(sizeof(ApplicantRecord))) ApplicantRecord(); }

ApplicantRecord* NewLinkPayload(const ApplicantRecord& from) {
    return new (Allocate(sizeof(ApplicantRecord))) ApplicantRecord(from);
}

void FreeLinkPayload(ApplicantRecord* record) {
    if (!record) return;
    record->~ApplicantRecord();
    Free(record);
}
