// velaro-host.exe run as its own process without a person: once with the
// stand-in plug-in, driven through its control channel, and once with the
// real plug-in. The pictures it writes are read back through the imaging
// component.
#include "HostLayout.h"
#include "HostScene.h"

#include "TestPaths.h"
#include "TestPng.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::BinFolder;
using testing_support::FromUtf8;
using testing_support::ReadFileBytes;
using testing_support::ScratchFolder;

const DWORD kRunLimitMs = 90000;

struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB
    // Pixels lie row by row: in a picture 640 wide, At(42, 32) reads index 32 * 640 + 42 = 20522.
    // Both coordinates must lie inside the picture, as nothing checks them.
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadPng(const std::wstring& path, Picture& picture) {
    return testing_support::ReadPngPixels(path, picture.width, picture.height, picture.pixels);
}

// Empty lines are kept, so an index from FindLine is the line's place in the file. The carriage
// return of Windows line ends is dropped.
std::vector<std::wstring> ReadLines(const std::wstring& path) {
    std::vector<std::wstring> lines;
    std::wistringstream in(FromUtf8(ReadFileBytes(path)));
    for (std::wstring line; std::getline(in, line);) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits at the first equals sign, so a value may contain others; lines without one are skipped.
std::map<std::wstring, std::wstring> ReadState(const std::wstring& path) {
    std::map<std::wstring, std::wstring> state;
    for (const std::wstring& line : ReadLines(path)) {
        size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) state[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return state;
}

// Reads until the first word that is no number. An empty text gives an empty list, which is why
// the tests assert sizes before indexing.
std::vector<double> Numbers(const std::wstring& text) {
    std::vector<double> numbers;
    std::wistringstream in(text);
    for (double value; in >> value;) numbers.push_back(value);
    return numbers;
}

// Index of the first log line that contains `text` (the log prefixes a time), or -1.
int FindLine(const std::vector<std::wstring>& lines, const std::wstring& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::wstring::npos) return static_cast<int>(i);
    return -1;
}

// For a line ending in `on thread 12` and the marker `thread ` the answer is `12`; without the
// marker it is empty.
std::wstring After(const std::wstring& line, const std::wstring& marker) {
    size_t at = line.find(marker);
    return at == std::wstring::npos ? std::wstring() : line.substr(at + marker.size());
}

// Runs the host to its end and returns its exit code. 1000 means that it could not be started,
// 1001 that it ran over the limit: the code is not read after TerminateProcess, so the 1002 given
// there is not what callers see.
DWORD RunHost(const std::wstring& arguments) {
    std::wstring command = L"\"" + BinFolder() + L"velaro-host.exe\" " + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, BinFolder().c_str(), &startup,
                        &process))
        return 1000;
    DWORD code = 1001;
    if (WaitForSingleObject(process.hProcess, kRunLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1002);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Writes UTF-8 and replaces what the file held. The first conversion only measures, and with
// explicit lengths no terminating zero is counted. The path is narrowed character by character, so
// it must be ASCII.
void WriteText(const std::wstring& path, const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], length, nullptr, nullptr);
    std::ofstream(std::string(path.begin(), path.end()), std::ios::binary) << bytes;
}

// Goes through the layout functions, so the tests need no window sizes of their own.
SIZE WindowSizeForConsole(SIZE console) { return MainWindowSizeFor(DefaultClientSize(console)); }

// Without alpha, as in Picture. Red is the fixture plug-in's picture, green its console and black
// the output where nothing is shown.
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00C000;
const DWORD kBlack = 0x000000;

TEST(HeadlessRun, AScriptedSessionWithTheStandInPlugin) {
    ScratchFolder folder(L"host-run");
    const std::wstring& d = folder.Path();
    std::wstring scene = d + L"scene.txt", log = d + L"host.log", control = d + L"control.txt";
    // The whole script is in place before the host starts. Order matters: each frame or state
    // shows the effect of the commands above it, and the crop goes back to 0 so that the drags
    // start from the full picture.
    WriteText(control, L"state " + d +
                           L"start.txt\n"
                           L"move 40 30\n"
                           L"resize 320 180\n"
                           L"frame " +
                           d +
                           L"moved.png\n"
                           L"crop 100 0 0 50\n"
                           L"frame " +
                           d +
                           L"cropped.png\n"
                           L"crop 0 0 0 0\n"
                           L"drag output 200 120 300 170\n"
                           L"wait 200\n"
                           L"state " +
                           d +
                           L"dragged.txt\n"
                           L"drag output 141 150 181 150 alt\n"
                           L"wait 200\n"
                           L"state " +
                           d +
                           L"alt-dragged.txt\n"
                           L"caption-click btn_help\n"
                           L"capture 1 0\n"
                           L"push off\n"
                           L"wait 200\n"
                           L"screenshot " +
                           d +
                           L"window.png\n"
                           L"quit\n");
    std::wstring common = L"--plugin \"" + BinFolder() + L"host-fixture\\FixturePlugin.dll\" --scene \"" + scene +
                          L"\" --log \"" + log + L"\" --output 640x360 --headless 60 --control \"" + control + L"\"";
    ASSERT_EQ(RunHost(common + L" --push"), 0u);

    // A new item, placed at the lower right, then shaped by the size change
    // that the plug-in reported from its own thread.
    std::map<std::wstring, std::wstring> start = ReadState(d + L"start.txt");
    // The 400 x 300 picture is enlarged by 1.2 to 480 x 360, the full height of the 640 x 360
    // output.
    EXPECT_EQ(Numbers(start[L"item"]), (std::vector<double>{120, 0, 480, 360}));
    EXPECT_EQ(Numbers(start[L"item.native"]), (std::vector<double>{400, 300}));
    EXPECT_EQ(start[L"caption"], L"连线申请人(0)");
    EXPECT_NE(start[L"caption.button.btn_help"].find(L"使用帮助"), std::wstring::npos);
    EXPECT_EQ(start[L"pushing"], L"1");
    EXPECT_EQ(start[L"plugin.registered"], L"1");
    std::vector<double> console = Numbers(start[L"console"]);
    std::vector<double> panel = Numbers(start[L"panel"]);
    ASSERT_EQ(console.size(), 4u);
    ASSERT_EQ(panel.size(), 4u);
    EXPECT_EQ(console[0], panel[0]);
    EXPECT_EQ(console[1], panel[1] + kCaptionHeight);
    EXPECT_EQ(console[2] - console[0], 280);
    EXPECT_EQ(console[3] - console[1], 520);

    // The output picture: the red box where "move" and "resize" put it.
    Picture moved;
    ASSERT_TRUE(ReadPng(d + L"moved.png", moved));
    ASSERT_EQ(moved.width, 640u);
    ASSERT_EQ(moved.height, 360u);
    // The box covers 40 to 360 across and 30 to 210 down; the points lie two or three pixels
    // inside or outside its edges.
    EXPECT_EQ(moved.At(42, 32), kRed);
    EXPECT_EQ(moved.At(357, 207), kRed);
    EXPECT_EQ(moved.At(38, 100), kBlack);
    EXPECT_EQ(moved.At(363, 100), kBlack);
    EXPECT_EQ(moved.At(200, 212), kBlack);

    // Cropped: 400 x 300 picture pixels shown at 320 x 180, so 100 picture
    // pixels are 80 output pixels on the left and 50 are 30 at the bottom.
    Picture cropped;
    ASSERT_TRUE(ReadPng(d + L"cropped.png", cropped));
    // The left edge is now at 40 + 80 = 120 and the bottom at 210 - 30 = 180, each tested three
    // pixels to either side.
    EXPECT_EQ(cropped.At(117, 100), kBlack);
    EXPECT_EQ(cropped.At(123, 100), kRed);
    EXPECT_EQ(cropped.At(200, 177), kRed);
    EXPECT_EQ(cropped.At(200, 183), kBlack);

    // The mouse drag moved it by (100, 50) output pixels, give or take the
    // rounding of screen pixels at the preview's scale.
    std::map<std::wstring, std::wstring> dragged = ReadState(d + L"dragged.txt");
    std::vector<double> item = Numbers(dragged[L"item"]);
    ASSERT_EQ(item.size(), 4u);
    // From 40, 30 to 140, 80. The size is compared exactly, since a move must not change it.
    EXPECT_NEAR(item[0], 140, 2);
    EXPECT_NEAR(item[1], 80, 2);
    EXPECT_EQ(item[2], 320);
    EXPECT_EQ(item[3], 180);

    // Alt-dragging the left edge 40 output pixels right crops 50 picture pixels.
    std::vector<double> crop = Numbers(ReadState(d + L"alt-dragged.txt")[L"item.crop"]);
    ASSERT_EQ(crop.size(), 4u);
    // 320 output pixels show 400 picture pixels, so 40 / 0.8 = 50; the tolerance of 3 is a little
    // over two output pixels.
    EXPECT_NEAR(crop[0], 50, 3);
    EXPECT_EQ(crop[1], 0);
    EXPECT_EQ(crop[2], 0);
    EXPECT_EQ(crop[3], 0);
    EXPECT_EQ(Numbers(ReadState(d + L"alt-dragged.txt")[L"item"]), item) << "cropping keeps the box";

    // The whole window, the console over its panel and the box in the preview.
    Picture window;
    ASSERT_TRUE(ReadPng(d + L"window.png", window));
    SIZE expected = WindowSizeForConsole({280, 520});
    EXPECT_EQ(window.width, static_cast<UINT>(expected.cx));
    EXPECT_EQ(window.height, static_cast<UINT>(expected.cy));
    // Taking off the window's corner turns screen coordinates into picture coordinates. `console`
    // comes from start.txt and `frame` from dragged.txt, so the window must not move in between.
    std::vector<double> frame = Numbers(dragged[L"window"]);
    std::vector<double> shown = Numbers(dragged[L"preview.output"]);
    double scale = Numbers(dragged[L"preview.scale"]).at(0);
    ASSERT_EQ(frame.size(), 4u);
    ASSERT_EQ(shown.size(), 4u);
    // (140, 260) is the middle of the 280 x 520 console.
    EXPECT_EQ(window.At(static_cast<int>(console[0] - frame[0] + 140), static_cast<int>(console[1] - frame[1] + 260)),
              kGreen);
    // The middle of the box is 160 and 90 from its corner, then scaled to the preview: at a scale
    // of 0.5, a box at 140, 80 has it 150, 85 from the corner of the shown output. The 40 output
    // pixels cropped on the left do not reach it.
    int boxX = static_cast<int>(shown[0] - frame[0] + (item[0] + 160) * scale);
    int boxY = static_cast<int>(shown[1] - frame[1] + (item[1] + 90) * scale);
    EXPECT_EQ(window.At(boxX, boxY), kRed);

    std::vector<std::wstring> lines = ReadLines(log);
    EXPECT_GE(FindLine(lines, L"host: caption \"连线申请人(0)\""), 0);
    EXPECT_GE(FindLine(lines, L"fixture: start stream"), 0);
    EXPECT_GE(FindLine(lines, L"fixture: reload x=40 y=30"), 0) << "settings written, then reloaded";
    EXPECT_GE(FindLine(lines, L"fixture: click 1 btn_help"), 0);
    EXPECT_GE(FindLine(lines, L"fixture: capture 1 0"), 0);
    EXPECT_GE(FindLine(lines, L"fixture: stop stream"), 0);
    int created = FindLine(lines, L"fixture: source created on thread ");
    int destroyed = FindLine(lines, L"fixture: source destroyed on thread ");
    int unloaded = FindLine(lines, L"fixture: UnloadPlugin");
    // Asserted because both values index `lines` below. A log without the unload line gives -1 and
    // fails the order check by itself.
    ASSERT_GE(created, 0);
    ASSERT_GE(destroyed, 0);
    EXPECT_LT(destroyed, unloaded) << "sources go before the plug-in";
    EXPECT_EQ(After(lines[created], L"thread "), After(lines[destroyed], L"thread "));
    EXPECT_GE(FindLine(lines, L"host: 0 blocks of the host allocator still live at exit"), 0);

    // The scene is kept, and the next run starts from it without preparing
    // the item again.
    CHostScene saved;
    std::wstring error;
    ASSERT_TRUE(saved.Open(scene, error));
    ASSERT_EQ(saved.ItemsOfClass(L"VelaroSource").size(), 1u);
    ItemPlacement kept = ReadPlacement(saved.ItemsOfClass(L"VelaroSource")[0]->GetElement(L"data"));
    // No tolerance here: the saved scene must hold the very numbers that the state reported.
    EXPECT_EQ(kept.x, item[0]);
    EXPECT_EQ(kept.y, item[1]);

    // A log of its own, so that lines of the first run cannot answer for the second.
    std::wstring log2 = d + L"host2.log";
    // Replaces the first script, which would otherwise move the item again.
    WriteText(control, L"state " + d + L"again.txt\nquit\n");
    std::wstring second = L"--plugin \"" + BinFolder() + L"host-fixture\\FixturePlugin.dll\" --scene \"" + scene +
                          L"\" --log \"" + log2 + L"\" --output 640x360 --headless 60 --control \"" + control + L"\"";
    ASSERT_EQ(RunHost(second), 0u);
    std::map<std::wstring, std::wstring> again = ReadState(d + L"again.txt");
    std::vector<double> reopened = Numbers(again[L"item"]);
    ASSERT_EQ(reopened.size(), 4u);
    EXPECT_EQ(reopened[0], item[0]);
    EXPECT_EQ(reopened[1], item[1]);
    // This run was started without `--push`.
    EXPECT_EQ(again[L"pushing"], L"0");
    // FindLine answers -1 for a line that is not there, which is what is wanted here.
    EXPECT_LT(FindLine(ReadLines(log2), L"fixture: configure"), 0);
}

// There is no control file and so no `quit`: the run has to end by itself after the time given to
// `--headless`. Exit code 0 tells that from the codes RunHost makes up.
TEST(HeadlessRun, TheRealPluginRunsForTheGivenTimeAndLeavesScreenshots) {
    ScratchFolder folder(L"host-real");
    const std::wstring& d = folder.Path();
    std::wstring shots = d + L"shots";
    ASSERT_EQ(RunHost(L"--headless 2 --screenshot-interval 500 --screenshot-dir \"" + shots + L"\" --scene \"" + d +
                      L"scene.txt\" --log \"" + d + L"host.log\""),
              0u);
    Picture last, first;
    ASSERT_TRUE(ReadPng(shots + L"\\screenshot-final.png", last));
    EXPECT_TRUE(ReadPng(shots + L"\\screenshot-000.png", first)) << "screenshots at intervals too";
    // The real plug-in's console is 300 x 622, against 280 x 520 for the fixture's.
    SIZE expected = WindowSizeForConsole({300, 622});
    EXPECT_EQ(last.width, static_cast<UINT>(expected.cx));
    EXPECT_EQ(last.height, static_cast<UINT>(expected.cy));
    std::vector<std::wstring> lines = ReadLines(d + L"host.log");
    EXPECT_GE(FindLine(lines, L"host: headless run ended"), 0);
    EXPECT_GE(FindLine(lines, L"host: exit 0"), 0);
}

}  // namespace
