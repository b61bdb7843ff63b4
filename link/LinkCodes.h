// The numbers the plug-in shares with the platform's web service and with its
// own console window, each with its name. Their values are the service's and
// the host's: they travel in request bodies, answers and window messages and
// must never change. No Windows header: the local service uses them too.
#pragma once

// An applicant's state as the service reports it (ApplicantRecord::status).
// Values outside the table reach the plug-in too: they are kept and shown
// without a state text.
enum ApplicantStatus : int {
    kApplying = 0,  // waiting for the streamer; his row offers the connect
    kLinked = 1,    // the live video's guest; his row offers the disconnect
    kRejected = 2,
    kKicked = 3,
    kTimedOut = 4,   // his connection timed out
    kLinkedAlt = 5,  // linked as well; shown and handled like kLinked
    kLeftLink = 6,
    kQuit = 7,  // also given by the plug-in to a record it has to make up
};

inline bool IsLinkedStatus(int status) { return status == kLinked || status == kLinkedAlt; }
// The states after which an applicant is gone from the streamer's list.
inline bool IsGoneStatus(int status) {
    return status == kKicked || status == kTimedOut || status == kLeftLink || status == kQuit;
}

// The operation of a status request: modifyapplystatus's "operation". No other
// value is sent.
enum class LinkOperation : int {
    Connect = 1,     // put the applicant on air
    Disconnect = 3,  // take the linked guest off the air
};

// How a connect or disconnect ended: WM_LINK_REQUEST_RESULT's wParam.
enum class RequestOutcome : int {
    Failed = 1,    // refused at once, or the request itself failed
    Declined = 2,  // the service did not grant it
    Done = 3,
};

// Whether a guest's stream is live in the second stream: the video info's
// "child_video". Any value but kChildVideoLive means no guest stream.
enum ChildVideoState : int {
    kChildVideoNone = 1,
    kChildVideoLive = 2,
    kChildVideoUnknown = 3,  // the session's own: nothing heard since it began or forgot
};

// The child-video feature as childvideocontrol's "switch" carries it, asked
// for and confirmed. A confirmation of anything but kSwitchOn means off.
enum ChildVideoSwitch : int {
    kSwitchOn = 1,
    kSwitchOff = 2,
};

// The window messages by which the session and the source tell the console
// window what changed; private messages, all posted unless a comment says
// otherwise.
// wParam 1 = the child-video feature is on, 0 = off; lParam 0.
constexpr unsigned int WM_LINK_SWITCH_CHANGED = 2026;
// wParam 0; lParam an ApplicantRecord payload (LinkMessages.h) with the
// applicant's new state.
constexpr unsigned int WM_LINK_APPLICANT_CHANGED = 2027;
// wParam a RequestOutcome; lParam an ApplicantRecord payload for the applicant.
constexpr unsigned int WM_LINK_REQUEST_RESULT = 2028;
// wParam 1 = open the guest's stream (its address from the session's play
// address), 0 = close it; lParam 0.
constexpr unsigned int WM_LINK_GUEST_STREAM = 2029;
// wParam 1 when the host streams to another platform than the maker's; posted
// by the source and by the console window itself, never by the session.
constexpr unsigned int WM_LINK_PLATFORM_STATE = 2030;
