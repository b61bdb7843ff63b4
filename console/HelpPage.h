// The co-hosting help page, opened in the user's browser.
#pragma once

#include <string>

// The configured address (helper configuration "videoPluginClass", "helpUrl"),
// else the default page: https://<host>/course-technology6.html, where the host
// is the configured "helpHost" of the same configuration or the built-in
// kDefaultHelpHost.
std::wstring HelpPageAddress();

// True for an http or https address (scheme in any letter case) with something
// after "//" and no white space, control character or double quote, which the
// shell could read as the end of the address.
bool IsOpenableWebAddress(const std::wstring& address);

// Opens HelpPageAddress() with the shell's "open" verb. Any other kind of
// address is refused and logged ("error ...").
void OpenHelpPage();

extern const char kDefaultHelpHost[];
