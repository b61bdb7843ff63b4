// All the console window knows of the source whose applicants it lists: the
// commands it may give and the two ends of its life. What changes on the other
// side reaches the console as posted window messages (LinkCodes.h): they are
// the hand-off to the host's thread, and the link is told the window to post
// them to when the console opens.
//
// Handed to the console when it is created and implemented by the source. No
// pointer of either side outlives the other: the console calls ConsoleClosed
// (at most once) when its window goes and then never touches the link again;
// the link calls DetachConsoleLink (ConsoleCreation.h) before it ends, or when
// a newer console takes its place, after which the console gives no command
// any more.
// Everything, both ways, runs on the host's user-interface thread, so neither
// can come between the other's check and call.
#pragma once

#include <IRVPlayer.h>

#include <string>

#include "LinkCodes.h"

class CConsoleWindow;

// The help page as the helper's configuration names it, each text empty when
// none is configured: the page's address ("helpUrl", ANSI) and the maker's web
// site that holds the default page ("helpHost", UTF-8).
struct HelpPageSettings {
    std::string address;
    std::string host;
};

class IConsoleLink {
public:
    // Connect or disconnect the applicant; the answer comes back as
    // WM_LINK_REQUEST_RESULT, possibly before this returns (the message is
    // posted, so the console handles it after the current click).
    virtual void RequestStatusChange(LinkOperation operation, const std::string& applicantId) = 0;
    // The address of the guest's stream that goes with the last
    // WM_LINK_GUEST_STREAM wParam 1 (narrow, as the player takes it); empty when
    // none is known.
    virtual std::string GuestPlayUrl() = 0;
    // Where the console's player delivers the guest's pictures and events.
    virtual IRVPlayerCallback* PlayerSink() = 0;
    // Read when the help page is opened, so that it follows the configuration.
    virtual HelpPageSettings HelpPage() = 0;

    // The console's window is made and shown: the link's messages go to it
    // from now on. Called once per console.
    virtual void ConsoleOpened(CConsoleWindow* console) = 0;
    // The console's window is being destroyed: the link forgets it.
    virtual void ConsoleClosed(CConsoleWindow* console) = 0;

protected:
    // The console never deletes its link.
    ~IConsoleLink() {}
};
