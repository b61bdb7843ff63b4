/*
 * Turns the command line into a HostOptions. Defaults are filled in first and then overwritten
 * argument by argument, so the last of several equal options wins. Small parsers check numbers,
 * sizes and durations against fixed ranges, and the first bad argument ends the work with a
 * message. The caller must look at the result before using the options, as they may be half filled
 * after a failure.
 */
#include "HostOptions.h"

#include <cwchar>
#include <cwctype>

namespace {

// Stores the value only when the whole text is a decimal number from low to high. The digit test
// comes first because wcstoull would skip blanks and accept a sign, turning "-1" into a huge
// number. On overflow it returns its largest value, which the upper bound then refuses.
bool ParseUnsigned(const std::wstring& text, unsigned low, unsigned high, unsigned& value) {
    if (text.empty() || !iswdigit(text[0])) return false;
    wchar_t* end = nullptr;
    unsigned long long parsed = wcstoull(text.c_str(), &end, 10);
    if (*end != 0 || parsed < low || parsed > high) return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

// Splits at the first x: "1280x720" gives 1280 and 720. In "1280x720x2" the second part is
// "720x2", which ParseUnsigned refuses.
bool ParseSize(const std::wstring& text, unsigned& width, unsigned& height) {
    size_t x = text.find_first_of(L"xX");
    if (x == std::wstring::npos) return false;
    return ParseUnsigned(text.substr(0, x), 16, 8192, width) && ParseUnsigned(text.substr(x + 1), 16, 8192, height);
}

bool ParseSeconds(const std::wstring& text, double& seconds) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    double parsed = wcstod(text.c_str(), &end);
    // Accepts fractions, from just above 0 up to a day, 86400 seconds. The negated comparison also
    // refuses "nan", which wcstod can read, and "inf" fails the upper bound.
    if (*end != 0 || !(parsed > 0.0) || parsed > 24.0 * 3600.0) return false;
    seconds = parsed;
    return true;
}

}  // namespace

bool ParseHostOptions(const std::vector<std::wstring>& args, const std::wstring& exeFolder, HostOptions& options,
                      std::wstring& error) {
    options = HostOptions();
    options.scenePath = exeFolder + L"velaro-host.scene";
    options.logPath = exeFolder + L"velaro-host.log";
    options.pluginPath = exeFolder + L"VelaroPlugin.dll";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& name = args[i];
        // The scan goes on after this, so a wrong option further along still makes the whole call
        // fail.
        if (name == L"--help" || name == L"-h" || name == L"/?") {
            options.help = true;
            continue;
        }
        if (name == L"--version") {
            options.version = true;
            continue;
        }
        if (name == L"--push") {
            options.push = true;
            continue;
        }
        // Options that take a value. A new one needs an entry here and a branch below; without the
        // entry it is reported as unknown.
        static const wchar_t* const kValueOptions[] = {
            L"--scene",          L"--helper-config",       L"--log",     L"--plugin",  L"--output", L"--headless",
            L"--screenshot-dir", L"--screenshot-interval", L"--control", L"--platform"};
        bool known = false;
        for (const wchar_t* option : kValueOptions) known = known || name == option;
        if (!known) {
            error = L"unknown option " + name;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = L"option " + name + L" needs a value";
            return false;
        }
        // Moves past the value too, so the loop does not take it for an option.
        const std::wstring& value = args[++i];
        bool ok = true;
        unsigned number = 0;
        if (name == L"--scene") {
            options.scenePath = value;
        } else if (name == L"--helper-config") {
            options.helperConfigPath = value;
        } else if (name == L"--log") {
            options.logPath = value;
        } else if (name == L"--plugin") {
            options.pluginPath = value;
        } else if (name == L"--output") {
            ok = ParseSize(value, options.outputWidth, options.outputHeight);
        } else if (name == L"--headless") {
            ok = ParseSeconds(value, options.headlessSeconds);
        } else if (name == L"--screenshot-dir") {
            options.screenshotDir = value;
        } else if (name == L"--screenshot-interval") {
            ok = ParseUnsigned(value, 100, 3600000, options.screenshotIntervalMs);
        } else if (name == L"--control") {
            options.controlPath = value;
        } else if (name == L"--platform") {
            ok = ParseUnsigned(value, 0, 2, number);
            options.platform = static_cast<int>(number);
        }
        // The empty test matters for the paths and folders, which have no parser of their own to
        // refuse an empty value.
        if (!ok || value.empty()) {
            error = L"bad value for " + name + L": " + value;
            return false;
        }
    }
    // "shots" becomes "shots\", so a file name can be appended directly. An empty folder stays
    // empty and does not turn into the root.
    if (!options.screenshotDir.empty() && options.screenshotDir.back() != L'\\' && options.screenshotDir.back() != L'/')
        options.screenshotDir += L'\\';
    return true;
}

// The default file names and the platform range are repeated from ParseHostOptions, so a change
// there has to be made here too.
const wchar_t* HostUsage() {
    return L"velaro-host.exe [options]\n"
           L"  --scene FILE              scene settings file (default velaro-host.scene beside the exe)\n"
           L"  --helper-config FILE      helper library settings (JSON; default TavrelHelp.json beside the exe)\n"
           L"  --log FILE                log file (default velaro-host.log beside the exe)\n"
           L"  --plugin PATH             plug-in module (default VelaroPlugin.dll beside the exe)\n"
           L"  --output WxH              output picture size (default 1280x720)\n"
           L"  --platform N              stream platform at start: 0 maker's, 1 custom, 2 other\n"
           L"  --push                    start pushing at start-up\n"
           L"  --control FILE            follow commands appended to FILE (see README)\n"
           L"  --headless SECONDS        run that long without a person, then exit\n"
           L"  --screenshot-dir DIR      save window screenshots there (at intervals and at the end)\n"
           L"  --screenshot-interval MS  time between screenshots (default 1000)\n"
           L"  --version                 print the version and end\n"
           L"\n"
           L"Keys: Tab in the host window gives the plug-in's console the keyboard (a click on it\n"
           L"does too; Tab there gives it back). In the console Up and Down select a row, Enter\n"
           L"works its button (\"接入\" / \"断开\"); in the replace prompt Enter confirms and\n"
           L"Escape cancels.\n";
}
