// For tests only: the browser launch of the help page, recorded instead of
// performed. The plug-in never includes this header.
#pragma once

// Called with the address instead of the shell; null restores the shell.
typedef void (*HelpPageLauncher)(const wchar_t* address);
void SetHelpPageLauncher(HelpPageLauncher launcher);
