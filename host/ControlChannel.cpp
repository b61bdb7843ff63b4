/*
 * Turns control text into commands for the host: one part follows a growing file and cuts it into
 * lines, the other parses a single line into a HostCommand. ReadNewLines keeps its read position
 * and an unfinished tail between calls, so a line written in pieces comes out once, when its
 * newline arrives. ParseHostCommand keeps no state; verbs with options are handled one by one and
 * the rest go through the kShapes table. A refused line yields a message that ends with the
 * trimmed line.
 */
#include "ControlChannel.h"

#include "win32/Utf.h"

#include <cwchar>
#include <cwctype>

namespace {

// Bounds only the unfinished tail kept between reads; a longer line whose newline arrives in the
// same read is still handed out.
const size_t kMaxLineBytes = 64 * 1024;

std::wstring Trim(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && iswspace(text[first])) ++first;
    while (last > first && iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::vector<std::wstring> Words(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && iswspace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !iswspace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The whole word must be consumed, so 12px is refused while 1.5 and 1e3 pass. value == value is
// false only for NaN, and the range also shuts out infinity; wcstod accepts both as text. value is
// written even when the answer is false.
bool Number(const std::wstring& word, double& value) {
    wchar_t* end = nullptr;
    value = wcstod(word.c_str(), &end);
    return !word.empty() && *end == 0 && value == value && value < 1e9 && value > -1e9;
}

// A path is the rest of the line, optionally in double quotes.
std::wstring PathArgument(const std::wstring& rest) {
    std::wstring path = Trim(rest);
    // The size check keeps a lone quote from counting as both ends. Spaces inside the quotes stay.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    return path;
}

struct CommandShape {
    const wchar_t* name;
    HostCommandKind kind;
    int numbers;  // -1: a path or name instead
};

const CommandShape kShapes[] = {
    {L"platform", HostCommandKind::Platform, 1},
    {L"move", HostCommandKind::Move, 2},
    {L"resize", HostCommandKind::Resize, 2},
    {L"crop", HostCommandKind::Crop, 4},
    {L"wait", HostCommandKind::Wait, 1},
    {L"screenshot", HostCommandKind::Screenshot, -1},
    {L"frame", HostCommandKind::Frame, -1},
    {L"state", HostCommandKind::State, -1},
    {L"caption-click", HostCommandKind::CaptionClick, -1},
};

// The keys a person uses on the console; 0 for any other name.
int KeyCodeOf(const std::wstring& name) {
    if (name == L"tab") return VK_TAB;
    if (name == L"up") return VK_UP;
    if (name == L"down") return VK_DOWN;
    if (name == L"enter") return VK_RETURN;
    if (name == L"escape" || name == L"esc") return VK_ESCAPE;
    return 0;
}

}  // namespace

ParseResult ParseHostCommand(const std::wstring& line, HostCommand& command, std::wstring& error) {
    std::wstring trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == L'#') return ParseResult::Blank;
    std::vector<std::wstring> words = Words(trimmed);
    const std::wstring& verb = words[0];
    // Cleared first, so numbers and text of the caller's previous command cannot leak in. After
    // Blank the caller's command is untouched; after Error it may be partly filled.
    command = HostCommand();
    auto bad = [&](const wchar_t* why) {
        error = std::wstring(why) + L": " + trimmed;
        return ParseResult::Error;
    };

    if (verb == L"quit") {
        if (words.size() != 1) return bad(L"quit takes nothing");
        command.kind = HostCommandKind::Quit;
        return ParseResult::Command;
    }
    if (verb == L"push") {
        if (words.size() != 2 || (words[1] != L"on" && words[1] != L"off")) return bad(L"push wants on or off");
        command.kind = HostCommandKind::Push;
        command.flag = words[1] == L"on";
        return ParseResult::Command;
    }
    if (verb == L"source" || verb == L"console") {
        if (words.size() != 2 || (words[1] != L"on" && words[1] != L"off"))
            return bad(verb == L"source" ? L"source wants on or off" : L"console wants on or off");
        command.kind = verb == L"source" ? HostCommandKind::Source : HostCommandKind::Console;
        command.flag = words[1] == L"on";
        return ParseResult::Command;
    }
    if (verb == L"capture") {
        double type = 0, flag = 0;
        if (words.size() != 3 || !Number(words[1], type) || !Number(words[2], flag) || (flag != 0 && flag != 1))
            return bad(L"capture wants a type and a flag 0 or 1");
        command.kind = HostCommandKind::Capture;
        command.numbers = {type};
        command.flag = flag != 0;
        return ParseResult::Command;
    }
    if (verb == L"watch") {
        if (words.size() != 2 || (words[1] != L"on" && words[1] != L"off")) return bad(L"watch wants on or off");
        command.kind = HostCommandKind::Watch;
        command.flag = words[1] == L"on";
        return ParseResult::Command;
    }
    if (verb == L"key") {
        if (words.size() < 2) return bad(L"key wants one or more key names");
        command.kind = HostCommandKind::Key;
        // One unknown name refuses the whole line: key tab enter gives two codes in that order,
        // key tab foo gives Error.
        for (size_t i = 1; i < words.size(); ++i) {
            const int vk = KeyCodeOf(words[i]);
            if (vk == 0) return bad(L"key knows tab, up, down, enter and escape");
            command.numbers.push_back(vk);
        }
        return ParseResult::Command;
    }
    if (verb == L"click" || verb == L"drag") {
        // An optional first word names the coordinates: screen (default),
        // window (client area), console, output (the output picture in the preview).
        size_t first = 1;
        command.text = L"screen";
        if (words.size() > 1 &&
            (words[1] == L"screen" || words[1] == L"window" || words[1] == L"console" || words[1] == L"output")) {
            command.text = words[1];
            first = 2;
        }
        size_t count = verb == L"click" ? 2 : 4;
        // Index just past the last coordinate. For drag window 1 2 3 4, first is 2 and end is 6,
        // which matches the six words; with alt there are seven and words[6] is alt.
        size_t end = first + count;
        if (verb == L"drag" && words.size() == end + 1 && words[end] == L"alt") command.flag = true;
        else if (words.size() != end)
            return bad(verb == L"click" ? L"click wants [SPACE] X Y" : L"drag wants [SPACE] X1 Y1 X2 Y2 [alt]");
        command.kind = verb == L"click" ? HostCommandKind::Click : HostCommandKind::Drag;
        for (size_t i = first; i < end; ++i) {
            double value = 0;
            if (!Number(words[i], value)) return bad(L"not a number");
            command.numbers.push_back(value);
        }
        return ParseResult::Command;
    }
    for (const CommandShape& shape : kShapes) {
        if (verb != shape.name) continue;
        command.kind = shape.kind;
        if (shape.numbers < 0) {
            // Cut from the trimmed line rather than joined from words, so runs of spaces inside a
            // path survive.
            command.text = PathArgument(trimmed.substr(verb.size()));
            if (command.text.empty()) return bad(L"a path or name is missing");
            return ParseResult::Command;
        }
        // The verb is a word too, hence the one more: crop needs five words.
        if (words.size() != static_cast<size_t>(shape.numbers) + 1) return bad(L"wrong number of values");
        for (size_t i = 1; i < words.size(); ++i) {
            double value = 0;
            if (!Number(words[i], value)) return bad(L"not a number");
            command.numbers.push_back(value);
        }
        // The range is tested first, so only values from 0 to 2 reach the cast, which then refuses
        // fractions such as 1.5.
        if (shape.kind == HostCommandKind::Platform &&
            (command.numbers[0] < 0 || command.numbers[0] > 2 || command.numbers[0] != (int)command.numbers[0]))
            return bad(L"platform wants 0, 1 or 2");
        if (shape.kind == HostCommandKind::Wait && command.numbers[0] < 0) return bad(L"wait wants milliseconds");
        return ParseResult::Command;
    }
    return bad(L"unknown command");
}

// Made to be called again and again: a file that cannot be opened gives no lines and leaves the
// position alone, so the next call simply tries again.
std::vector<std::wstring> CCommandFile::ReadNewLines() {
    std::vector<std::wstring> lines;
    // All three kinds of sharing are granted, so a script can append to, rename or delete the file
    // while it is open here.
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return lines;
    }
    unsigned long long total = static_cast<unsigned long long>(size.QuadPart);
    if (total < m_offset) {  // replaced by a shorter file
        m_offset = 0;
        // The tail belongs to the old content and must not be joined to the first line of the new
        // one.
        m_partial.clear();
    }
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(m_offset);
    std::string bytes;
    if (total > m_offset && SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
        // At most 1 MiB is taken per call. A bigger backlog comes with later calls, as m_offset
        // moves on only by what was read.
        bytes.resize(static_cast<size_t>(total - m_offset < (1u << 20) ? total - m_offset : (1u << 20)));
        DWORD read = 0;
        if (!ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
        bytes.resize(read);
        m_offset += read;
    }
    CloseHandle(file);

    m_partial += bytes;
    size_t start = 0;
    for (size_t newline; (newline = m_partial.find('\n', start)) != std::string::npos; start = newline + 1) {
        std::string line = m_partial.substr(start, newline - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark at the start of the file would otherwise become part of the
        // first verb.
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        // Converted only when the line is complete, so a character whose bytes were split between
        // two reads is whole again.
        lines.push_back(win32::Utf8ToWide(line));
    }
    // What follows the last newline waits for the next call: of "push on", a newline and "mo", the
    // tail keeps "mo".
    m_partial.erase(0, start);
    // A line that never ends is dropped rather than kept growing.
    if (m_partial.size() > kMaxLineBytes) m_partial.clear();
    return lines;
}
