// The co-hosting help page, opened in the user's browser.
#pragma once

#include <string>

#include "ConsoleLink.h"

// The configured address, else the default page:
// https://<host>/course-technology6.html, where the host is the configured one
// or the built-in kDefaultHelpHost.
std::wstring HelpPageAddress(const HelpPageSettings& settings);

// The settings that the link of a paired console gives (the first in the
// source registry's order; the configuration is the process's, so any link
// answers the same), for the caption button, which the host calls with no
// window. Nothing is configured while no console is paired.
HelpPageSettings HelpPageSettingsOfAnyConsole();
// HelpPageAddress of those.
std::wstring HelpPageAddress();

// True for an http or https address (scheme in any letter case) with something
// after "//" and no white space, control character or double quote, which the
// shell could read as the end of the address.
bool IsOpenableWebAddress(const std::wstring& address);

// Opens HelpPageAddress(settings) with the shell's "open" verb when it is a
// web address; any other kind of address is refused and logged ("error ...").
void OpenHelpPage(const HelpPageSettings& settings);

extern const char kDefaultHelpHost[];
