#include "ModuleLog.h"

#include <OBSApi.h>

#include <new>

#include "TextCodec.h"

const wchar_t kModuleLogPrefix[] = L"VelaroPlugin ";

namespace {

const wchar_t* LevelWord(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return L"warning ";
    case LogLevel::Error: return L"error ";
    case LogLevel::Info: break;
    }
    return L"";
}

// The one place a line reaches the host.
void WriteToHost(const std::wstring& line) { Log(L"%s", line.c_str()); }

}  // namespace

std::wstring ModuleLogLine(LogLevel level, const std::wstring& text) {
    return kModuleLogPrefix + std::wstring(LevelWord(level)) + text;
}

void LogModule(LogLevel level, const std::wstring& text) {
    // Building the line is the only step that allocates; a line that cannot
    // be had is dropped rather than thrown at the caller.
    try {
        WriteToHost(ModuleLogLine(level, text));
    } catch (const std::bad_alloc&) {
    }
}

void LogModule(LogLevel level, const std::string& text) { LogModule(level, AnsiToWide(text)); }

void LogLine(const std::wstring& line) { WriteToHost(line); }

void LogLine(const std::string& line) { WriteToHost(AnsiToWide(line)); }
