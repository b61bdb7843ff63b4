/*
 * Turns the help settings into one address, checks it and hands it to the browser. OpenHelpPage
 * builds the address with HelpPageAddress, passes it through IsOpenableWebAddress and only then
 * calls the installed launcher or, without one, the shell. A caller that has no settings of its
 * own can take those of the first linked console found through the source registry.
 */
#include "HelpPage.h"

#include "HelpPageControl.h"

#include <windows.h>

#include <shellapi.h>

#include "ConsoleWindow.h"
#include "ModuleLog.h"
#include "SourceRegistry.h"
#include "TextCodec.h"

#include <cwctype>

const char kDefaultHelpHost[] = "www.velaro.example";

namespace {

const wchar_t kDefaultHelpPath[] = L"/course-technology6.html";

void OpenWithShell(const wchar_t* address) {
    ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

HelpPageLauncher g_launcher = nullptr;

// The prefix must be given in lower case, since only the text's side is lowered.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void SetHelpPageLauncher(HelpPageLauncher launcher) { g_launcher = launcher; }

std::wstring HelpPageAddress(const HelpPageSettings& settings) {
    std::wstring address = AnsiToWide(settings.address);
    // A configured address is returned whole and unchecked; OpenHelpPage does the checking.
    if (!address.empty()) return address;
    // The maker's web site as the helper's configuration names it, so that a
    // deployment can move it without a new build.
    const std::string host = settings.host.empty() ? std::string(kDefaultHelpHost) : settings.host;
    return L"https://" + Utf8ToWide(host) + kDefaultHelpPath;
}

HelpPageSettings HelpPageSettingsOfAnyConsole() {
    SourceRegistry& registry = SourceRegistry::Instance();
    IConsoleLink* link = nullptr;
    registry.ForEachSource([&](CVelaroSource* source) {
        // The callback cannot end the walk, so once a link is found the later sources are passed
        // over.
        CConsoleWindow* console = link ? nullptr : registry.FindWindowOf(source);
        if (console) link = console->Link();
    });
    return link ? link->HelpPage() : HelpPageSettings();
}

std::wstring HelpPageAddress() { return HelpPageAddress(HelpPageSettingsOfAnyConsole()); }

bool IsOpenableWebAddress(const std::wstring& address) {
    size_t rest = 0;
    if (StartsWithNoCase(address, L"http://")) rest = 7;
    else if (StartsWithNoCase(address, L"https://")) rest = 8;
    else return false;
    if (address.size() <= rest || address[rest] == L'/') return false;
    for (wchar_t c : address) {
        if (c <= L' ' || c == 0x7F || c == L'"') return false;
    }
    return true;
}

void OpenHelpPage(const HelpPageSettings& settings) {
    const std::wstring address = HelpPageAddress(settings);
    if (!IsOpenableWebAddress(address)) {
        LogLine(L"error help page not opened, not an http or https address: " + address);
        return;
    }
    if (g_launcher) g_launcher(address.c_str());
    else OpenWithShell(address.c_str());
}
