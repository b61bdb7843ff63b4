// The host's control channel (commands from the file named by --control) and
// the pictures and state it writes.
#include "HostApp.h"

#include <OBSApiControl.h>

#include "ProcessCounts.h"
#include "win32/Utf.h"

#include <cmath>
#include <cwchar>

namespace {

const unsigned kPollEveryTicks = 5;  // the command file is read every 100 ms
const int kDragSteps = 12;

// The line goes in as an argument and not as the format, so a percent sign in a path or command is
// logged as it stands.
void HostLog(const std::wstring& line) { Log(L"%s", line.c_str()); }

// Gives six significant digits and drops trailing zeros: 960 becomes "960" and 0.75 stays "0.75",
// but 1234567 turns into "1.23457e+06".
std::wstring Number(double value) {
    wchar_t text[64];
    swprintf(text, 64, L"%g", value);
    return text;
}

std::wstring RectText(const RECT& r) {
    return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
           std::to_wstring(r.bottom);
}

// Answers in screen coordinates for both the outer rectangle and the client area. A null window
// gives four zeros, so WriteState can ask without checking first.
RECT ScreenRectOf(HWND window, bool client) {
    RECT r = {0, 0, 0, 0};
    if (!window) return r;
    if (!client) {
        GetWindowRect(window, &r);
        return r;
    }
    GetClientRect(window, &r);
    // The RECT is passed as two points, its top-left and bottom-right corners, and both move from
    // client to screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Written beside and renamed into place, so a reader never sees half a file.
bool WriteTextFile(const std::wstring& path, const std::wstring& text) {
    std::wstring temporary = path + L".part";
    // CREATE_ALWAYS also empties a .part file left over from an interrupted write.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes = win32::WideToUtf8(text);
    DWORD written = 0;
    // A short write counts as a failure too, so a text that was cut off is not renamed into place.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // This has to come before the rename: the handle was opened without sharing, and Windows
    // refuses to move a file that is held that way.
    CloseHandle(file);
    ok = ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace

// ------------------------------------------------------------------ control channel

void CHostApp::RunControlChannel() {
    // Queued input goes first, one step per call, which leaves the message loop room to handle
    // each event before the next is sent. Until the queue is empty no wait is checked, no file is
    // read and no command runs, so a command that follows a click starts only after all the
    // click's steps were sent.
    if (!m_input.empty()) {
        InputStep step = m_input.front();
        m_input.pop_front();
        SendInputStep(step);
        return;
    }
    if (m_waiting) {
        // The signed difference survives the tick count wrapping to 0: with m_resumeAt at 16 and
        // the clock still at 0xFFFFFFF0 it is -32, so the wait goes on, where a plain comparison
        // would end it at once. This holds for distances below 2^31 ms.
        if (static_cast<LONG>(GetTickCount() - m_resumeAt) < 0) return;
        m_waiting = false;
    }
    if (m_commandFile) {
        // The countdown starts at 0, so the first call to get here reads the file. It is set to 5
        // and drops to 4 in that same call, reaches 0 four calls later, and the next call reads
        // again. Calls that returned early for input or a wait do not count.
        if (m_pollCountdown == 0) {
            for (std::wstring& line : m_commandFile->ReadNewLines()) m_commandLines.push_back(line);
            m_pollCountdown = kPollEveryTicks;
        }
        --m_pollCountdown;
    }
    // Several lines can run in one call, such as a move followed by a crop. The loop stops after a
    // line that queues input or starts a wait, and the rest stay in m_commandLines, in order, for
    // a later call.
    while (!m_commandLines.empty() && m_input.empty() && !m_waiting && !m_shuttingDown) {
        std::wstring line = m_commandLines.front();
        m_commandLines.pop_front();
        HostCommand command;
        std::wstring error;
        switch (ParseHostCommand(line, command, error)) {
        case ParseResult::Blank: break;
        case ParseResult::Error: HostLog(L"host: error bad command: " + error); break;
        case ParseResult::Command: RunCommand(command, line); break;
        }
    }
}

// Carries out one parsed command, either at once or by filling m_input or setting m_waiting for
// RunControlChannel to work off. The numbers must hold as many values as the command's kind reads
// below. Problems are reported through the log, as nothing is returned.
void CHostApp::RunCommand(const HostCommand& command, const std::wstring& line) {
    HostLog(L"host: command " + line);
    const std::vector<double>& n = command.numbers;
    SceneItem* item = SelectedItem();
    ItemPlacement placement;
    // Starting from the stored placement lets a command change its own fields and hand back the
    // others as they were: a move keeps size and crop, a crop keeps position and size.
    if (item) placement = ReadPlacement(item->data);
    auto needItem = [&]() {
        if (!item) HostLog(L"host: error there is no scene item to place");
        return item != nullptr;
    };
    switch (command.kind) {
    case HostCommandKind::Push: SetPushing(command.flag); break;
    case HostCommandKind::Platform: SetPlatform(static_cast<int>(n[0])); break;
    case HostCommandKind::Capture: ChangeCapture(static_cast<int>(n[0]), command.flag); break;
    case HostCommandKind::Move:
        if (!needItem()) break;
        placement.x = static_cast<float>(n[0]);
        placement.y = static_cast<float>(n[1]);
        ApplyPlacement(*item, placement, true);
        break;
    case HostCommandKind::Resize:
        if (!needItem()) break;
        // Tested on the value as given, so 0.5 is refused and 1 is accepted. A refused size leaves
        // the item's placement as it was.
        if (n[0] < 1 || n[1] < 1) {
            HostLog(L"host: error resize wants a size of at least 1 x 1");
            break;
        }
        placement.cx = static_cast<float>(n[0]);
        placement.cy = static_cast<float>(n[1]);
        ApplyPlacement(*item, placement, true);
        break;
    case HostCommandKind::Crop:
        if (!needItem()) break;
        // The margins come in the order left, top, right, bottom. One negative value refuses all
        // four.
        if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[3] < 0) {
            HostLog(L"host: error crop margins cannot be negative");
            break;
        }
        placement.cropLeft = static_cast<float>(n[0]);
        placement.cropTop = static_cast<float>(n[1]);
        placement.cropRight = static_cast<float>(n[2]);
        placement.cropBottom = static_cast<float>(n[3]);
        ApplyPlacement(*item, placement, true);
        break;
    case HostCommandKind::Screenshot: SaveScreenshot(command.text); break;
    case HostCommandKind::Frame: SaveFrame(command.text); break;
    case HostCommandKind::State:
        if (!WriteState(command.text)) HostLog(L"host: error cannot write the state to " + command.text);
        break;
    case HostCommandKind::Click: {
        POINT at;
        if (!ToScreen(command.text, n[0], n[1], at)) break;
        // The pointer travels first and the button follows in steps of its own, so a click takes
        // three calls of RunControlChannel.
        m_input.push_back({InputStep::MoveTo, at, false});
        m_input.push_back({InputStep::LeftDown, at, false});
        m_input.push_back({InputStep::LeftUp, at, false});
        break;
    }
    case HostCommandKind::Drag: {
        POINT from, to;
        // Both ends are converted before anything is queued, so a failure cannot leave half a drag
        // with the button down.
        if (!ToScreen(command.text, n[0], n[1], from) || !ToScreen(command.text, n[2], n[3], to)) break;
        QueueDrag(from, to, command.flag);
        break;
    }
    case HostCommandKind::Key:
        for (double vk : n) {
            // A key is released before the next one goes down, so two codes give four steps and
            // not a chord. The point is unused for keys.
            m_input.push_back({InputStep::KeyDown, {0, 0}, false, static_cast<WORD>(vk)});
            m_input.push_back({InputStep::KeyUp, {0, 0}, false, static_cast<WORD>(vk)});
        }
        break;
    case HostCommandKind::Watch:
        // Turning the watch off puts a fresh OutputWatch in place, which also drops the reference
        // pixels.
        if (command.flag) StartWatch();
        else m_watch = OutputWatch();
        break;
    case HostCommandKind::CaptionClick:
        if (!m_panel.ClickButton(command.text)) HostLog(L"host: error no caption button " + command.text);
        break;
    case HostCommandKind::Wait:
        m_waiting = true;
        // The sum may wrap past the largest tick value; the signed comparison in RunControlChannel
        // allows for that.
        m_resumeAt = GetTickCount() + static_cast<DWORD>(n[0]);
        break;
    case HostCommandKind::Source:
        if (command.flag) RemakeSources();
        else DestroySources();
        break;
    case HostCommandKind::Console:
        if (command.flag) RemakeConsole();
        else CloseConsoles();
        break;
    // Posted and not sent, so the close is handled from the message loop and not in the middle of
    // the loop over the command lines.
    case HostCommandKind::Quit: PostMessageW(m_window, WM_CLOSE, 0, 0); break;
    }
}

// Turns a point in the named space into whole screen pixels. A name that matches none of the
// branches leaves the rounded point as it is, that is, already in screen coordinates. On false,
// which happens when there is no console, the screen argument is untouched.
bool CHostApp::ToScreen(const std::wstring& space, double x, double y, POINT& screen) {
    POINT p = {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    if (space == L"window") {
        ClientToScreen(m_window, &p);
    } else if (space == L"console") {
        if (!m_panel.Console()) {
            HostLog(L"host: error there is no console to click");
            return false;
        }
        // Counted from the console's outer corner, whereas "window" counts from the corner of the
        // main window's client area.
        RECT r = ScreenRectOf(m_panel.Console(), false);
        p = {r.left + p.x, r.top + p.y};
    } else if (space == L"output") {
        PreviewMapping m = m_preview.Mapping();
        // Starts again from x and y and not from the rounded point, so rounding happens once,
        // after the mapping.
        p = {static_cast<LONG>(std::lround(OutputToPreviewX(m, static_cast<float>(x)))),
             static_cast<LONG>(std::lround(OutputToPreviewY(m, static_cast<float>(y))))};
        ClientToScreen(m_preview.Window(), &p);
    }
    screen = p;
    return true;
}

// Queues 15 steps for a plain drag: the approach, the press, 12 moves and the release. With Alt
// there are 22, through five pauses and Alt going down and up.
void CHostApp::QueueDrag(POINT from, POINT to, bool alt) {
    // Under X, the pointer entering a window (any of the desktop's) resets the
    // modifier keys to the real keyboard's, which has no Alt down. So Alt goes
    // down a while after the pointer arrived, repeats with every mouse step as
    // a held key does, and the preview is told that Alt is held.
    m_input.push_back({InputStep::MoveTo, from, false});
    if (alt) {
        for (int i = 0; i < 5; ++i) m_input.push_back({InputStep::Pause, from, false});
        m_input.push_back({InputStep::AltDown, from, false});
    }
    m_input.push_back({InputStep::LeftDown, from, alt});
    for (int i = 1; i <= kDragSteps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target. From 0 to 5,
        // step 1 gives 5 / 12 = 0, step 3 gives 15 / 12 = 1 and step 12 gives 5.
        POINT at = {from.x + (to.x - from.x) * i / kDragSteps, from.y + (to.y - from.y) * i / kDragSteps};
        m_input.push_back({InputStep::MoveTo, at, alt});
    }
    m_input.push_back({InputStep::LeftUp, to, alt});
    // Alt comes up after the button, so the drag still ends with Alt held.
    if (alt) m_input.push_back({InputStep::AltUp, to, false});
}

void CHostApp::SendInputStep(const InputStep& step) {
    // The preview hears of the change before the key event goes out. Repeats sent through withAlt
    // do not pass here, since they change nothing.
    if (step.kind == InputStep::AltDown || step.kind == InputStep::AltUp) {
        m_altInjected = step.kind == InputStep::AltDown;
        m_preview.HoldCropModifier(m_altInjected);
    }
    // A pause sends nothing; it just uses up one call of RunControlChannel.
    if (step.kind == InputStep::Pause) return;
    INPUT inputs[2] = {};
    UINT count = 0;
    if (step.kind == InputStep::KeyDown || step.kind == InputStep::KeyUp) {
        INPUT& key = inputs[count++];
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = step.key;
        key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(step.key, MAPVK_VK_TO_VSC));
        key.ki.dwFlags = step.kind == InputStep::KeyUp ? KEYEVENTF_KEYUP : 0;
        // Arrows are keys of the extended set.
        if (step.key == VK_UP || step.key == VK_DOWN) key.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    // Alt takes the slot before the mouse event, and one SendInput call keeps other input from
    // getting between the two. A repeat is a key-down even beside LeftUp, because the flag below
    // depends on AltUp alone.
    if (step.kind == InputStep::AltDown || step.kind == InputStep::AltUp || step.withAlt) {
        INPUT& key = inputs[count++];
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_MENU;
        key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC));
        key.ki.dwFlags = step.kind == InputStep::AltUp ? KEYEVENTF_KEYUP : 0;
    }
    if (step.kind == InputStep::MoveTo || step.kind == InputStep::LeftDown || step.kind == InputStep::LeftUp) {
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        INPUT& mouse = inputs[count++];
        mouse.type = INPUT_MOUSE;
        // Absolute mouse input runs from 0 to 65535 across the primary screen. On a width of 1920,
        // x = 1919 gives 65535 and x = 960 gives 32785. The lower bound of 1 avoids dividing by
        // zero.
        mouse.mi.dx = MulDiv(step.at.x, 65535, width > 1 ? width - 1 : 1);
        mouse.mi.dy = MulDiv(step.at.y, 65535, height > 1 ? height - 1 : 1);
        // Button events carry the position as well, so a press lands on its point even if the
        // pointer was moved since the step before.
        mouse.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        if (step.kind == InputStep::LeftDown) mouse.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
        if (step.kind == InputStep::LeftUp) mouse.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    }
    if (SendInput(count, inputs, sizeof(INPUT)) != count) {
        HostLog(L"host: error the system refused the synthetic input");
        return;
    }
    // The moment a click or a key press happens, for timing what follows it.
    if (step.kind == InputStep::LeftUp) HostLog(L"host: input click, tick " + std::to_wstring(GetTickCount()));
    else if (step.kind == InputStep::KeyDown)
        HostLog(L"host: input key " + std::to_wstring(step.key) + L", tick " + std::to_wstring(GetTickCount()));
}

// ------------------------------------------------------------------ pictures and state

bool CHostApp::SaveScreenshot(const std::wstring& path) {
    // What the settings say now, not the picture of the last tick.
    RenderFrame();
    // Without RDW_INVALIDATE this paints what is already marked for repainting, but does so now
    // and not when the message loop gets to it.
    RedrawWindow(m_window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::vector<HWND> overlays;
    if (m_panel.Console()) overlays.push_back(m_panel.Console());
    HostImage image;
    // Logged when the capture itself fails, because WritePngFile is then skipped and sets no text.
    std::wstring error = L"the window cannot be captured";
    if (CaptureWindowImage(m_window, overlays, image) && WritePngFile(path, image, error)) {
        HostLog(L"host: screenshot " + path + L" " + std::to_wstring(image.width) + L"x" +
                std::to_wstring(image.height));
        return true;
    }
    HostLog(L"host: error screenshot " + path + L": " + error);
    return false;
}

// Saves the output picture alone, without the window around it, in its own size. Rendering first
// makes the pixels match the current settings.
bool CHostApp::SaveFrame(const std::wstring& path) {
    RenderFrame();
    HostImage frame;
    frame.width = OBSControl::GetFrameWidth();
    frame.height = OBSControl::GetFrameHeight();
    frame.pixels = OBSControl::GetFramePixels();
    std::wstring error;
    if (WritePngFile(path, frame, error)) {
        HostLog(L"host: frame " + path);
        return true;
    }
    HostLog(L"host: error frame " + path + L": " + error);
    return false;
}

// Names count up from screenshot-000.png; the final picture has a fixed name and uses no number.
// The folder is joined by plain appending, which relies on the separator that ParseHostOptions
// puts at its end. A failure changes the exit code in headless runs only, and a later success does
// not set it back.
void CHostApp::TakePeriodicScreenshot(bool last) {
    wchar_t name[64];
    if (last) swprintf(name, 64, L"screenshot-final.png");
    else swprintf(name, 64, L"screenshot-%03u.png", m_screenshotNumber++);
    if (!SaveScreenshot(m_options.screenshotDir + name) && m_options.headlessSeconds > 0) m_exitCode = 1;
}

// Collects key=value lines and writes them in one go. Window rectangles are in screen coordinates,
// so a reader can compare them with each other directly.
bool CHostApp::WriteState(const std::wstring& path) {
    std::wstring s;
    auto line = [&s](const std::wstring& key, const std::wstring& value) { s += key + L"=" + value + L"\n"; };
    line(L"window", RectText(ScreenRectOf(m_window, false)));
    line(L"client", RectText(ScreenRectOf(m_window, true)));
    line(L"preview", RectText(ScreenRectOf(m_preview.Window(), true)));
    PreviewMapping m = m_preview.Mapping();
    RECT previewClient = ScreenRectOf(m_preview.Window(), true);
    // The part of the preview that the output picture covers. With an output of 1280x720, a scale
    // of 0.75 and offsets 0 and 20, it starts 20 below the preview's top and is 960 wide and 540
    // high. Adding 0.5 rounds the far edges.
    RECT shown = {previewClient.left + static_cast<LONG>(m.offsetX), previewClient.top + static_cast<LONG>(m.offsetY),
                  previewClient.left + static_cast<LONG>(m.offsetX + m_options.outputWidth * m.scale + 0.5f),
                  previewClient.top + static_cast<LONG>(m.offsetY + m_options.outputHeight * m.scale + 0.5f)};
    line(L"preview.output", RectText(shown));
    line(L"preview.scale", Number(m.scale));
    line(L"panel", RectText(ScreenRectOf(m_panel.Window(), false)));
    line(L"caption", m_panel.Caption());
    for (const CaptionButtonInfo& button : m_panel.Buttons())
        line(L"caption.button." + button.name, RectText(ScreenRectOf(button.window, false)) + L" " + button.text);
    HWND console = m_panel.Console();
    line(L"console", console ? RectText(ScreenRectOf(console, false)) : L"none");
    HWND focus = GetFocus();
    // The console is tested before the host, since a console nested in the main window would match
    // both. GetFocus knows only the calling thread's windows, so "none" can also mean that another
    // program has the keyboard.
    line(L"focus", !focus                                                     ? L"none"
                   : console && (focus == console || IsChild(console, focus)) ? L"console"
                   : focus == m_window || IsChild(m_window, focus)            ? L"host"
                                                                              : L"other");
    line(L"plugin.loaded", m_plugin.Loaded() ? L"1" : L"0");
    line(L"plugin.registered", m_registered ? L"1" : L"0");
    line(L"pushing", m_pushing ? L"1" : L"0");
    line(L"platform", std::to_wstring(m_platform));
    line(L"output", std::to_wstring(m_options.outputWidth) + L" " + std::to_wstring(m_options.outputHeight));
    // Without a selected item these keys are absent, not empty.
    if (SceneItem* item = SelectedItem()) {
        ItemPlacement p = ReadPlacement(item->data);
        line(L"item", Number(p.x) + L" " + Number(p.y) + L" " + Number(p.cx) + L" " + Number(p.cy));
        line(L"item.crop",
             Number(p.cropLeft) + L" " + Number(p.cropTop) + L" " + Number(p.cropRight) + L" " + Number(p.cropBottom));
        line(L"item.native", Number(p.nativeWidth) + L" " + Number(p.nativeHeight));
        PlacementRect v = VisibleRect(p);
        line(L"item.visible", Number(v.left) + L" " + Number(v.top) + L" " + Number(v.right) + L" " + Number(v.bottom));
        line(L"item.source", item->source ? L"1" : L"0");
    }
    s += ProcessCountsText(ReadProcessCounts());
    return WriteTextFile(path, s);
}
