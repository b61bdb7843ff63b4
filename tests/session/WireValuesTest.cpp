// The numbers that travel to the web service, come back from it and go to the
// console window, written out. Every other test (and the local service) takes
// its expectations from LinkCodes.h, as the code does, so a wrong value there
// would pass them all: this table is where it fails.
#include <gtest/gtest.h>

#include "LinkCodes.h"

namespace {

struct WireValue {
    const char* name;
    long long named;  // as LinkCodes.h gives it
    long long onTheWire;
};

const WireValue kWireValues[] = {
    // The applicant's "status" in the list answer.
    {"kApplying", kApplying, 0},
    {"kLinked", kLinked, 1},
    {"kRejected", kRejected, 2},
    {"kKicked", kKicked, 3},
    {"kTimedOut", kTimedOut, 4},
    {"kLinkedAlt", kLinkedAlt, 5},
    {"kLeftLink", kLeftLink, 6},
    {"kQuit", kQuit, 7},
    // modifyapplystatus's "operation".
    {"LinkOperation::Connect", static_cast<int>(LinkOperation::Connect), 1},
    {"LinkOperation::Disconnect", static_cast<int>(LinkOperation::Disconnect), 3},
    // WM_LINK_REQUEST_RESULT's wParam.
    {"RequestOutcome::Failed", static_cast<int>(RequestOutcome::Failed), 1},
    {"RequestOutcome::Declined", static_cast<int>(RequestOutcome::Declined), 2},
    {"RequestOutcome::Done", static_cast<int>(RequestOutcome::Done), 3},
    // The video info's "child_video" (3 is the session's own "not yet known").
    {"kChildVideoNone", kChildVideoNone, 1},
    {"kChildVideoLive", kChildVideoLive, 2},
    {"kChildVideoUnknown", kChildVideoUnknown, 3},
    // childvideocontrol's "switch", asked for and answered.
    {"kSwitchOn", kSwitchOn, 1},
    {"kSwitchOff", kSwitchOff, 2},
    // The console window's messages.
    {"WM_LINK_SWITCH_CHANGED", WM_LINK_SWITCH_CHANGED, 2026},
    {"WM_LINK_APPLICANT_CHANGED", WM_LINK_APPLICANT_CHANGED, 2027},
    {"WM_LINK_REQUEST_RESULT", WM_LINK_REQUEST_RESULT, 2028},
    {"WM_LINK_GUEST_STREAM", WM_LINK_GUEST_STREAM, 2029},
    {"WM_LINK_PLATFORM_STATE", WM_LINK_PLATFORM_STATE, 2030},
};

TEST(WireValues, EveryNamedCodeHasTheNumberTheServiceAndTheHostUse) {
    for (const WireValue& value : kWireValues) EXPECT_EQ(value.named, value.onTheWire) << value.name;
}

}  // namespace
