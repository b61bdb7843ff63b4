// The co-hosting help page, opened in the user's browser.
#pragma once

#include <string>

#include "ConsoleLink.h"

// The configured address, else the default page:
// https://<host>/course-technology6.html, where the host is the configured one
// or the built-in kDefaultHelpHost.
std::wstring HelpPageAddress(const HelpPageSettings& settings);
// The same with the settings that the link of an open console gives (the
// first in the source registry's order; the configuration is the process's,
// so any link answers the same). The host calls the caption button with no
// window, so the page cannot ask the console it was clicked in. With no console
// linked, nothing is configured.
std::wstring HelpPageAddress();

// True for an http or https address (scheme in any letter case) with something
// after "//" and no white space, control character or double quote, which the
// shell could read as the end of the address.
bool IsOpenableWebAddress(const std::wstring& address);

// Opens HelpPageAddress() with the shell's "open" verb. Any other kind of
// address is refused and logged ("error ...").
void OpenHelpPage();

extern const char kDefaultHelpHost[];
