// The host's command line.
#pragma once

#include <string>
#include <vector>

struct HostOptions {
    std::wstring scenePath;         // the scene settings file
    std::wstring helperConfigPath;  // the helper library's JSON settings; empty: its default
    std::wstring logPath;
    std::wstring pluginPath;
    unsigned outputWidth = 1280;
    unsigned outputHeight = 720;
    double headlessSeconds = 0.0;  // 0: the window stays until the person closes it
    std::wstring screenshotDir;    // empty: no periodic screenshots
    unsigned screenshotIntervalMs = 1000;
    std::wstring controlPath;  // command file followed while running; empty: none
    bool push = false;         // start pushing at start-up
    int platform = 0;          // stream platform at start-up
    bool help = false;
    bool version = false;  // print the version and end
};

// `exeFolder` ends with a backslash; the defaults live there. False, with the
// reason, for an unknown option, a missing value or a value out of range.
bool ParseHostOptions(const std::vector<std::wstring>& args, const std::wstring& exeFolder, HostOptions& options,
                      std::wstring& error);
const wchar_t* HostUsage();
