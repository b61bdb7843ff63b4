// Control of the helper library for the host application and for tests; the
// plug-in never includes this header.
//
// Settings file (UTF-8 JSON; every key optional):
//   {
//     "tavrel_id": "10001", "video_id": "20002",
//     "api_base": "http://127.0.0.1:8080/",
//     "plugin_config": { "videoPluginClass": { "helpUrl": "http://..." } },
//     "timeouts_ms": { "resolve": 5000, "connect": 5000, "send": 5000, "receive": 5000,
//                      "total": 30000 }
//   }
// A "plugin_config" value that is a text is handed out as that text; any other
// value as its compact JSON form.
#pragma once

#include "TavrelHelp.h"

// Our own interface, GCC to GCC: exported under GCC's names by attribute.
#ifdef TAVRELHELP_BUILDING
#define TAVRELHELP_CONTROL_API __declspec(dllexport)
#else
#define TAVRELHELP_CONTROL_API __declspec(dllimport)
#endif

struct TavrelHelpTimeouts {
    int resolveMs = 5000;
    int connectMs = 5000;
    int sendMs = 5000;
    int receiveMs = 5000;  // longest wait for any part of the answer
    int totalMs = 30000;   // longest whole exchange, however the answer trickles in
};

// Loads the settings file (null or empty: "TavrelHelp.json" beside the
// executable) and publishes the helper's object in gm_RuvoNTHelp. A missing or
// broken file leaves the object usable with empty values and default time-outs,
// says so once in the host's log and returns false. May be called again to
// reload; callers on other threads keep working throughout.
TAVRELHELP_CONTROL_API bool TavrelHelpInstall(const wchar_t* settingsPath);

// Sets gm_RuvoNTHelp to null, as before the host set the helper up. The object
// itself lives until the library is unloaded, so requests already under way end
// normally.
TAVRELHELP_CONTROL_API void TavrelHelpUninstall();

// Replace single settings in memory (texts are UTF-8; null means empty).
TAVRELHELP_CONTROL_API void TavrelHelpSetIdentity(const char* tavrelId, const char* videoId);
TAVRELHELP_CONTROL_API void TavrelHelpSetApiBase(const char* apiBase);
// A null `json` removes the key.
TAVRELHELP_CONTROL_API void TavrelHelpSetPluginConfig(const char* key, const char* json);
// Values of 0 or less keep the current value.
TAVRELHELP_CONTROL_API void TavrelHelpSetTimeouts(const TavrelHelpTimeouts& timeouts);
TAVRELHELP_CONTROL_API TavrelHelpTimeouts TavrelHelpGetTimeouts();

// Cuts short every SendRequest under way that was called on the thread
// `threadId` (closes its WinHTTP request handle from the calling thread): each
// returns -2 at once. Requests that thread makes later go out as usual.
// Returns how many were cut. Exported under this plain name, so that a caller
// can look it up with GetProcAddress and do without it on a helper that lacks it.
extern "C" TAVRELHELP_CONTROL_API int TavrelHelpCancelThreadRequests(unsigned long threadId);
