// What the helper hands out: identity, the service's base address, the
// plug-in configuration texts and the HTTP time-outs. One instance for the
// process, read and replaced under a lock from any thread.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "TavrelHelpControl.h"

struct HelperValues {
    std::string tavrelId;
    std::string videoId;
    std::string apiBase;
    std::map<std::string, std::string> pluginConfig;
    TavrelHelpTimeouts timeouts;
};

class CHelperSettings {
public:
    CHelperSettings();
    HelperValues Get() const;
    void Set(const HelperValues& values);
    template <typename Change>
    void Update(Change change) {
        AcquireSRWLockExclusive(&m_lock);
        change(m_values);
        ReleaseSRWLockExclusive(&m_lock);
    }

    CHelperSettings(const CHelperSettings&) = delete;
    CHelperSettings& operator=(const CHelperSettings&) = delete;

private:
    mutable SRWLOCK m_lock;
    HelperValues m_values;
};

// Reads a settings file. On a problem, `values` holds what could be read (or
// nothing) and `problem` says what went wrong.
bool LoadHelperValues(const std::wstring& path, HelperValues& values, std::wstring& problem);

// "TavrelHelp.json" in the folder of the running executable.
std::wstring DefaultSettingsPath();
