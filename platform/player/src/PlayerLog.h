// The player's own log lines, worded here: FFmpeg's mingw build can only print
// bare error numbers for socket errors. Lines go to the debugger output and to
// standard error with the prefix "RVPlayer: ". Any thread.
#pragma once

#include <string>

// Routes FFmpeg's own messages (errors only) through PlayerLog; once per process.
void InstallFfmpegLog();

void PlayerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the lines also go (RVPlayerControl_SetLogSink); null for nowhere else.
typedef void(__cdecl* PlayerLogSink)(const char* line);  // the same as PFN_RVPlayerLogSink
void SetPlayerLogSink(PlayerLogSink sink);

// Words an FFmpeg error code ("connection refused", "timed out", ...).
std::string DescribeAvError(int error);
