// The host's log: every line kept in memory for the host application and tests,
// and appended to the log file when one is set. Callable from any thread.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include "Lock.h"
#include "win32/Utf.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

// Enough for a long session; the oldest lines go first.
const size_t kMaxKeptLines = 100000;

struct LogState {
    CCriticalSection lock;
    std::deque<std::wstring> lines;
    HANDLE file = INVALID_HANDLE_VALUE;
};

LogState& State() {
    static LogState* state = new LogState;  // outlives every static destructor that logs
    return *state;
}

// The host's library formats with the Microsoft rules (%s takes a wide string in
// a wide format), so this uses msvcrt's own formatter rather than the C99 one.
std::wstring FormatLine(CTSTR format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length < 0) return std::wstring(L"(unreadable log format) ") + format;
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    _vsnwprintf(buffer.data(), buffer.size(), format, args);
    return std::wstring(buffer.data(), static_cast<size_t>(length));
}

void WriteToFile(HANDLE file, const std::wstring& line) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    _snwprintf(stamp, 32, L"%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    std::string bytes = win32::WideToUtf8(stamp + line + L"\r\n");
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void __cdecl Log(CTSTR format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::wstring line = FormatLine(format, args);
    va_end(args);

    LogState& state = State();
    CLockGuard guard(state.lock);
    state.lines.push_back(line);
    if (state.lines.size() > kMaxKeptLines) state.lines.pop_front();
    if (state.file != INVALID_HANDLE_VALUE) WriteToFile(state.file, line);
}

namespace OBSControl {

std::vector<std::wstring> GetLogLines() {
    LogState& state = State();
    CLockGuard guard(state.lock);
    return std::vector<std::wstring>(state.lines.begin(), state.lines.end());
}

void ClearLogLines() {
    LogState& state = State();
    CLockGuard guard(state.lock);
    state.lines.clear();
}

bool SetLogFile(const std::wstring& path) {
    LogState& state = State();
    CLockGuard guard(state.lock);
    if (state.file != INVALID_HANDLE_VALUE) {
        CloseHandle(state.file);
        state.file = INVALID_HANDLE_VALUE;
    }
    if (path.empty()) return true;
    // Others may read the log while the host runs.
    state.file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    return state.file != INVALID_HANDLE_VALUE;
}

}  // namespace OBSControl
