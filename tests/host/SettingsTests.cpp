// The host's scene file, its command line and its control channel.
#include "ControlChannel.h"
#include "HostOptions.h"
#include "HostScene.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testing_support::ScratchFolder;

// The first scene lives in its own block and is gone before the file is opened again, so what is
// checked afterwards can come only from the file.
TEST(HostScene, KeepsItemsAndPlacementsAcrossRunsAndLeavesOtherClassesAlone) {
    ScratchFolder folder(L"host-scene");
    std::wstring path = folder.Path() + L"scene.txt";
    {
        CHostScene scene;
        std::wstring error;
        ASSERT_TRUE(scene.Open(path, error)) << "a missing file is an empty scene";
        EXPECT_TRUE(scene.ItemsOfClass(L"VelaroSource").empty());
        // A foreign item goes in first, so that picking by class has something to skip and saving
        // has something to lose.
        XElement* other = scene.AddItem(L"OtherSource", L"camera");
        other->CreateElement(L"data")->SetString(L"device", L"cam 0");
        XElement* item = scene.AddItem(L"VelaroSource", L"双屏互动");
        XElement* data = item->CreateElement(L"data");
        // The picture size is stored under the source's own width and height keys, which
        // ReadPlacement is expected to return as the native size.
        data->SetInt(L"width", 640);
        data->SetInt(L"height", 360);
        ItemPlacement p;
        p.x = 12.5f;
        p.y = 40;
        p.cx = 320;
        p.cy = 180;
        p.cropLeft = 8;
        p.cropTop = 4;
        p.cropRight = 2;
        p.cropBottom = 1;
        p.nativeWidth = 999;  // the native size is the source's; never written by the host
        WritePlacement(data, p);
        // The return value matters here: had the save failed, the second scene would open as an
        // empty one and the failure would show up far from its cause.
        ASSERT_TRUE(scene.Save());
    }
    CHostScene again;
    std::wstring error;
    ASSERT_TRUE(again.Open(path, error));
    std::vector<XElement*> items = again.ItemsOfClass(L"VelaroSource");
    // Stops the test on a wrong count, since the next lines index the first element.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0]->GetString(L"name"), L"双屏互动");
    ItemPlacement p = ReadPlacement(items[0]->GetElement(L"data"));
    EXPECT_FLOAT_EQ(p.x, 12.5f);
    EXPECT_FLOAT_EQ(p.y, 40);
    EXPECT_FLOAT_EQ(p.cx, 320);
    EXPECT_FLOAT_EQ(p.cy, 180);
    EXPECT_FLOAT_EQ(p.cropLeft, 8);
    EXPECT_FLOAT_EQ(p.cropTop, 4);
    EXPECT_FLOAT_EQ(p.cropRight, 2);
    EXPECT_FLOAT_EQ(p.cropBottom, 1);
    // 640 and not 999: the value put in the placement was dropped on writing, and the source's
    // width was read instead.
    EXPECT_FLOAT_EQ(p.nativeWidth, 640);
    EXPECT_FLOAT_EQ(p.nativeHeight, 360);
    std::vector<XElement*> others = again.ItemsOfClass(L"OtherSource");
    ASSERT_EQ(others.size(), 1u);
    EXPECT_STREQ(others[0]->GetElement(L"data")->GetString(L"device"), L"cam 0");
}

// Two kinds of absence are covered: no data element at all, and an element that lacks most of the
// keys. Both must give a box of 480 x 320, while a missing native size reads as 0, meaning not
// known.
TEST(HostScene, AbsentKeysReadAsTheSourcesDefaults) {
    ItemPlacement p = ReadPlacement(nullptr);
    EXPECT_FLOAT_EQ(p.cx, 480);
    EXPECT_FLOAT_EQ(p.cy, 320);
    XConfig config;
    XElement* data = config.GetRootElement()->CreateElement(L"data");
    data->SetInt(L"width", -1);  // read as unsigned, as the source does
    p = ReadPlacement(data);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.cy, 320);
    // The bits of -1 taken as unsigned. A float cannot hold 4294967295 exactly, but the literal
    // rounds to the same 4294967296 as the value read.
    EXPECT_FLOAT_EQ(p.nativeWidth, 4294967295.0f);
    EXPECT_FLOAT_EQ(p.nativeHeight, 0);
}

TEST(HostOptions, ParsesEveryOptionAndRejectsBadValues) {
    HostOptions o;
    std::wstring error;
    // With no arguments the plugin is looked for in the folder passed in, which must therefore end
    // in a backslash.
    ASSERT_TRUE(ParseHostOptions({}, L"C:\\bin\\", o, error));
    EXPECT_EQ(o.pluginPath, L"C:\\bin\\VelaroPlugin.dll");
    EXPECT_EQ(o.outputWidth, 1280u);
    EXPECT_EQ(o.headlessSeconds, 0.0);

    // The same options object is filled again, so the values below also show that given options
    // replace the earlier defaults. --push stands in the middle without a value: were it to
    // swallow the next word, --platform would be lost.
    ASSERT_TRUE(ParseHostOptions({L"--scene",
                                  L"s.txt",
                                  L"--helper-config",
                                  L"h.json",
                                  L"--log",
                                  L"l.txt",
                                  L"--plugin",
                                  L"p.dll",
                                  L"--output",
                                  L"640x360",
                                  L"--headless",
                                  L"2.5",
                                  L"--screenshot-dir",
                                  L"C:\\shots",
                                  L"--control",
                                  L"c.txt",
                                  L"--push",
                                  L"--platform",
                                  L"2",
                                  L"--screenshot-interval",
                                  L"250"},
                                 L"C:\\bin\\", o, error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(o.scenePath, L"s.txt");
    EXPECT_EQ(o.helperConfigPath, L"h.json");
    EXPECT_EQ(o.logPath, L"l.txt");
    // A path given on the command line is kept as typed and is not joined to the program's folder.
    EXPECT_EQ(o.pluginPath, L"p.dll");
    EXPECT_EQ(o.outputWidth, 640u);
    EXPECT_EQ(o.outputHeight, 360u);
    EXPECT_EQ(o.headlessSeconds, 2.5);
    // The missing trailing backslash is added, so that file names can be appended directly.
    EXPECT_EQ(o.screenshotDir, L"C:\\shots\\");
    EXPECT_EQ(o.controlPath, L"c.txt");
    EXPECT_TRUE(o.push);
    EXPECT_EQ(o.platform, 2);
    EXPECT_EQ(o.screenshotIntervalMs, 250u);

    // Besides malformed numbers, the rows cover a zero size, a zero duration, a platform out of
    // range, an option without its value, an unknown option, a word that belongs to no option, and
    // an empty value.
    const std::vector<std::wstring> bad[] = {{L"--output", L"640"}, {L"--output", L"0x360"},  {L"--output", L"640x-1"},
                                             {L"--headless", L"0"}, {L"--headless", L"soon"}, {L"--platform", L"3"},
                                             {L"--scene"},          {L"--frobnicate", L"1"},  {L"stray"},
                                             {L"--scene", L""}};
    for (const auto& args : bad) {
        // Emptied for each row, so that the message checked below must come from this call and not
        // from the row before.
        error.clear();
        EXPECT_FALSE(ParseHostOptions(args, L"C:\\bin\\", o, error)) << std::string(args[0].begin(), args[0].end());
        EXPECT_FALSE(error.empty());
    }
}

TEST(ControlChannel, ParsesTheCommandsAndRejectsMalformedOnes) {
    struct Good {
        const wchar_t* line;
        HostCommandKind kind;
        // Holds the coordinates and amounts in the order typed; for key commands, the virtual-key
        // codes, stored as doubles like the rest.
        std::vector<double> numbers;
        // The on/off word, the second digit of capture, or the trailing alt of drag; false for
        // commands that have none of these.
        bool flag;
        // A path, a caption button's name, or the surface a click or drag is meant for, which is
        // "screen" when the line names none. A path takes the rest of the line, spaces included,
        // and loses its surrounding quotes.
        const wchar_t* text;
    };
    const Good good[] = {
        {L"push on", HostCommandKind::Push, {}, true, L""},
        {L"  push off  ", HostCommandKind::Push, {}, false, L""},
        {L"platform 1", HostCommandKind::Platform, {1}, false, L""},
        {L"capture 1 0", HostCommandKind::Capture, {1}, false, L""},
        {L"capture 0 1", HostCommandKind::Capture, {0}, true, L""},
        {L"move 10.5 -4", HostCommandKind::Move, {10.5, -4}, false, L""},
        {L"resize 320 180", HostCommandKind::Resize, {320, 180}, false, L""},
        {L"crop 1 2 3 4", HostCommandKind::Crop, {1, 2, 3, 4}, false, L""},
        {L"screenshot C:\\my shots\\a.png", HostCommandKind::Screenshot, {}, false, L"C:\\my shots\\a.png"},
        {L"frame \"Z:\\tmp\\f.png\"", HostCommandKind::Frame, {}, false, L"Z:\\tmp\\f.png"},
        {L"state s.txt", HostCommandKind::State, {}, false, L"s.txt"},
        {L"click 5 6", HostCommandKind::Click, {5, 6}, false, L"screen"},
        {L"click console 150 200", HostCommandKind::Click, {150, 200}, false, L"console"},
        {L"drag output 1 2 3 4 alt", HostCommandKind::Drag, {1, 2, 3, 4}, true, L"output"},
        {L"drag 1 2 3 4", HostCommandKind::Drag, {1, 2, 3, 4}, false, L"screen"},
        {L"caption-click btn_help", HostCommandKind::CaptionClick, {}, false, L"btn_help"},
        {L"wait 250", HostCommandKind::Wait, {250}, false, L""},
        {L"key tab down enter", HostCommandKind::Key, {VK_TAB, VK_DOWN, VK_RETURN}, false, L""},
        {L"key up escape esc", HostCommandKind::Key, {VK_UP, VK_ESCAPE, VK_ESCAPE}, false, L""},
        {L"watch on", HostCommandKind::Watch, {}, true, L""},
        {L"watch off", HostCommandKind::Watch, {}, false, L""},
        {L"source off", HostCommandKind::Source, {}, false, L""},
        {L"source on", HostCommandKind::Source, {}, true, L""},
        {L"console off", HostCommandKind::Console, {}, false, L""},
        {L"console on", HostCommandKind::Console, {}, true, L""},
        {L"quit", HostCommandKind::Quit, {}, false, L""},
    };
    for (const Good& g : good) {
        // A fresh command for each row: fields left over from the previous line could otherwise
        // make a wrong parse look right.
        HostCommand c;
        std::wstring error;
        ASSERT_EQ(ParseHostCommand(g.line, c, error), ParseResult::Command) << std::wstring(g.line).size();
        EXPECT_EQ(c.kind, g.kind);
        EXPECT_EQ(c.numbers, g.numbers);
        EXPECT_EQ(c.flag, g.flag);
        EXPECT_EQ(c.text, g.text);
    }
    HostCommand c;
    std::wstring error;
    // Blank is kept apart from Error, so empty lines and notes in a control file raise no
    // complaint.
    EXPECT_EQ(ParseHostCommand(L"   ", c, error), ParseResult::Blank);
    EXPECT_EQ(ParseHostCommand(L"# a note", c, error), ParseResult::Blank);
    // Surplus words are refused as well as missing ones. A number must also make sense for its
    // command: platform 0.5 is no platform, a wait cannot be negative, and nan is no coordinate.
    // One unknown key name rejects the whole key line.
    for (const wchar_t* line : {L"push maybe",     L"platform 7",
                                L"platform 0.5",   L"capture 1 2",
                                L"move 1",         L"move a b",
                                L"crop 1 2 3",     L"screenshot",
                                L"drag 1 2 3",     L"drag 1 2 3 4 shift",
                                L"click window 1", L"wait -5",
                                L"quit now",       L"fly 1 2",
                                L"move nan 1",     L"key",
                                L"key tab space",  L"watch",
                                L"watch maybe",    L"source",
                                L"source again",   L"console on now"}) {
        error.clear();
        EXPECT_EQ(ParseHostCommand(line, c, error), ParseResult::Error) << std::wstring(line).size();
        // The message must quote the line as written, so that whoever wrote the control file can
        // find it.
        EXPECT_NE(error.find(line), std::wstring::npos);
    }
}

TEST(ControlChannel, FollowsTheFileAsItGrowsAndOnlyHandsOutWholeLines) {
    ScratchFolder folder(L"host-control");
    std::wstring path = folder.Path() + L"control.txt";
    // The reader is made before the file exists; a missing file means no lines yet, not a failure.
    CCommandFile file(path);
    EXPECT_TRUE(file.ReadNewLines().empty()) << "no file yet";

    // Narrowing character by character keeps only ASCII paths intact.
    std::string path8(path.begin(), path.end());
    {
        // Binary mode keeps the line ends exactly as written, and the block closes the stream so
        // that the bytes are on disk before they are read.
        std::ofstream out(path8, std::ios::binary);
        // Starts with a UTF-8 byte order mark, mixes both kinds of line end and stops in the
        // middle of a word, as when the reader looks while a script is still writing.
        out << "\xEF\xBB\xBFpush on\r\nmove 1 2\ncro";
    }
    // The mark and the carriage return are gone, and "cro" is held back until its line end
    // arrives.
    EXPECT_EQ(file.ReadNewLines(), (std::vector<std::wstring>{L"push on", L"move 1 2"}));
    {
        std::ofstream out(path8, std::ios::binary | std::ios::app);
        // The first bytes finish the held line to "crop 1 2 3 4". The escaped ones are UTF-8 for
        // the two Chinese characters expected below.
        out << "p 1 2 3 4\nscreenshot C:\\\xE6\x88\xAA\xE5\x9B\xBE.png\n";
    }
    EXPECT_EQ(file.ReadNewLines(), (std::vector<std::wstring>{L"crop 1 2 3 4", L"screenshot C:\\截图.png"}));
    // Lines already handed out must not come again, or a command would run twice.
    EXPECT_TRUE(file.ReadNewLines().empty());
    {
        // The new content is 5 bytes, less than what has been read, which shows that the file was
        // started over.
        std::ofstream out(path8, std::ios::binary | std::ios::trunc);
        out << "quit\n";
    }
    EXPECT_EQ(file.ReadNewLines(), (std::vector<std::wstring>{L"quit"})) << "a shorter file is read again";
}

}  // namespace
