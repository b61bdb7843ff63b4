// Control of the player library for tests; the plug-in never includes this
// header. Reached through GetProcAddress like the library's other exports.
#pragma once

#include "IRVPlayer.h"

// How long a stream may stay silent before it is reported lost (event 9); also
// bounds connecting and waiting for the response headers. Applies to playbacks
// started afterwards; 0 restores the default of 5000 ms.
typedef void(__cdecl* PFN_RVPlayerControl_SetStallTimeout)(DWORD milliseconds);
RVPLAYER_API void __cdecl RVPlayerControl_SetStallTimeout(DWORD milliseconds);

// Also hands every log line of the library ("RVPlayer: ...", with its line
// end) to `sink`, on the thread that logs it; null stops that.
typedef void(__cdecl* PFN_RVPlayerLogSink)(const char* line);
typedef void(__cdecl* PFN_RVPlayerControl_SetLogSink)(PFN_RVPlayerLogSink sink);
RVPLAYER_API void __cdecl RVPlayerControl_SetLogSink(PFN_RVPlayerLogSink sink);
