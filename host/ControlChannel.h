// The host's control channel: text commands, one a line, appended to a file
// that the host follows while it runs (so a script or a test can drive a
// session). The commands are listed in README.md.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum class HostCommandKind {
    Push,          // push on|off
    Platform,      // platform N
    Capture,       // capture TYPE FLAG
    Move,          // move X Y            (output pixels)
    Resize,        // resize CX CY        (output pixels)
    Crop,          // crop L T R B        (source picture pixels)
    Screenshot,    // screenshot PATH     (the whole window, PNG)
    Frame,         // frame PATH          (the output picture, PNG)
    State,         // state PATH          (key=value lines)
    Click,         // click [SPACE] X Y   (real mouse input; SPACE: screen, window, console, output)
    Drag,          // drag [SPACE] X1 Y1 X2 Y2 [alt]
    CaptionClick,  // caption-click NAME
    Key,           // key NAME...         (real key presses: tab, up, down, enter, escape)
    Watch,         // watch on|off        (log when the output at the item changes)
    Wait,          // wait MS
    Source,        // source off|on       (destroy the sources and their consoles, or make them again)
    Console,       // console off|on      (close the console, or open it again)
    Quit,          // quit
};

struct HostCommand {
    HostCommandKind kind = HostCommandKind::Quit;
    std::vector<double> numbers;  // for key: the virtual-key codes, in order
    bool flag = false;            // push on, capture flag, drag with alt, watch on
    std::wstring text;            // path, button name, or the coordinate space of click and drag
};

enum class ParseResult { Command, Blank, Error };

// Blank lines and lines starting with '#' are Blank.
ParseResult ParseHostCommand(const std::wstring& line, HostCommand& command, std::wstring& error);

// Follows a file as it grows and hands out its complete lines (UTF-8). The
// file may not exist yet; a file that gets shorter is read again from its start.
class CCommandFile {
public:
    explicit CCommandFile(const std::wstring& path) : m_path(path) {}
    std::vector<std::wstring> ReadNewLines();

private:
    std::wstring m_path;
    unsigned long long m_offset = 0;
    std::string m_partial;
};
