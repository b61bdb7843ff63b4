// The module's one way into the host's log. Every line is handed to the host's
// Log as plain text (the one argument of a format that only inserts it), never
// as a format, so a "%" in a line is written as it stands.
//
// Two kinds of line:
// - the module's own, which LogInfo, LogWarning and LogError write under one
//   prefix with the level after it: "VelaroPlugin <text>",
//   "VelaroPlugin warning <text>", "VelaroPlugin error <text>", so that a
//   streamer's log can be searched for the module's lines and for its failures;
// - the lines whose whole text is fixed (a request's body, the placement's
//   inputs, the failure texts that begin with "error "), which LogLine writes
//   exactly as given.
// Narrow texts are ANSI and are widened with AnsiToWide.
//
// Any thread; never throws.
#pragma once

#include <string>

enum class LogLevel { Info, Warning, Error };

// The prefix of the module's own lines ("VelaroPlugin ").
extern const wchar_t kModuleLogPrefix[];

// "VelaroPlugin " + the level's word and a space (none for Info) + the text.
std::wstring ModuleLogLine(LogLevel level, const std::wstring& text);

void LogModule(LogLevel level, const std::wstring& text);
void LogModule(LogLevel level, const std::string& text);

inline void LogInfo(const std::wstring& text) { LogModule(LogLevel::Info, text); }
inline void LogInfo(const std::string& text) { LogModule(LogLevel::Info, text); }
inline void LogWarning(const std::wstring& text) { LogModule(LogLevel::Warning, text); }
inline void LogWarning(const std::string& text) { LogModule(LogLevel::Warning, text); }
inline void LogError(const std::wstring& text) { LogModule(LogLevel::Error, text); }
inline void LogError(const std::string& text) { LogModule(LogLevel::Error, text); }

// A line whose whole text is fixed, written as it stands.
void LogLine(const std::wstring& line);
void LogLine(const std::string& line);
