// CreatePluginConsoleWnd through the real module, as the host calls it: sources
// made by the recorded create callback, the window callback handed over with
// SetPluginWndCallback, the messages posted to the window it answers.
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include "LinkMessages.h"
#include "TestPaths.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace console_testing;

namespace {

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int ConsoleWindowsOfThisProcess() {
    int count = 0;
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"VelaroConsole", nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

class ExportTest : public ::testing::Test {
protected:
    using CreateConsoleFn = HWND (*)(XElement*, HWND, int, int, int, int);

    void SetUp() override {
        OBSControl::InstallDefaultAPI();
        OBSControl::SetPushing(false);
        OBSControl::SetStreamPlatform(ePlatform_Velaro);
        CScriptedService& service = Service();
        service.ClearAnswers();
        service.Answer("childvideocontrol.php", answers::Switch(1, kSwitchOn));
        service.Answer("refreshapplylist.php", answers::ApplyList({}));
        service.Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoNone, "", ""));
        TavrelHelpInstall(nullptr);
        TavrelHelpSetIdentity("10001", "20002");
        TavrelHelpSetApiBase(service.Base().c_str());

        m_module = LoadLibraryW((testing_support::BinFolder() + L"VelaroPlugin.dll").c_str());
        ASSERT_NE(m_module, nullptr);
        m_unload = Export<void (*)()>(m_module, "UnloadPlugin");
        m_createConsole = Export<CreateConsoleFn>(m_module, "CreatePluginConsoleWnd");
        ASSERT_TRUE(m_unload && m_createConsole);
        ASSERT_TRUE(Export<bool (*)()>(m_module, "LoadPlugin")());
        Export<void (*)(PluginWndCallback*)>(m_module, "SetPluginWndCallback")(&m_host);
        std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
        ASSERT_FALSE(classes.empty());
        m_createSource = classes.back().create;
        m_parent = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }

    void TearDown() override {
        for (ImageSource* source : m_sources) SdkDestroy(source);
        for (HWND window : m_windows)
            if (IsWindow(window)) DestroyWindow(window);
        if (m_parent) DestroyWindow(m_parent);
        Drain();
        if (m_unload) m_unload();
        if (m_module) FreeLibrary(m_module);
        OBSControl::UninstallDefaultAPI();
    }

    // A scene item with its settings, and its source when `withSource`.
    XElement* NewItem(bool withSource = true) {
        XElement* item = m_scene.GetRootElement()->CreateElement(L"item");
        XElement* data = item->CreateElement(L"data");
        if (withSource) m_sources.push_back(m_createSource(data));
        return item;
    }

    HWND Open(XElement* item) {
        HWND window = m_createConsole(item, m_parent, kLeft, kTop, kLeft + kWidth, kTop + kHeight);
        if (window) m_windows.push_back(window);
        return window;
    }

    // Payload texts stay short: the module frees what it is given with its own
    // allocator, and short strings keep their bytes inside the record.
    static bool PostApplicantTo(HWND console, const char* id) { return PostApplicant(console, id, kApplying, "v"); }

    HMODULE m_module = nullptr;
    void (*m_unload)() = nullptr;
    CreateConsoleFn m_createConsole = nullptr;
    OBSCREATEPROC m_createSource = nullptr;
    CRecordingWndCallback m_host;
    XConfig m_scene;
    std::vector<ImageSource*> m_sources;
    std::vector<HWND> m_windows;
    HWND m_parent = nullptr;
};

}  // namespace

TEST_F(ExportTest, AnswersNullAndMakesNothingWithoutAMatchingSource) {
    NewItem();
    XElement* stranger = NewItem(false);                                // a "data" child that belongs to no source
    XElement* bare = m_scene.GetRootElement()->CreateElement(L"item");  // no "data" child at all
    const int before = ConsoleWindowsOfThisProcess();
    EXPECT_EQ(Open(nullptr), nullptr);
    EXPECT_EQ(Open(stranger), nullptr);
    EXPECT_EQ(Open(bare), nullptr);
    EXPECT_EQ(ConsoleWindowsOfThisProcess(), before);
    EXPECT_TRUE(m_host.captions.empty());
}

TEST_F(ExportTest, MakesAShownPopupOfTheParentAtTheRectangleListingTheSourcesApplicants) {
    XElement* item = NewItem();
    HWND console = Open(item);
    ASSERT_NE(console, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(console, className, 64);
    EXPECT_STREQ(className, L"VelaroConsole");
    EXPECT_EQ(GetWindow(console, GW_OWNER), m_parent);
    EXPECT_TRUE(GetWindowLongPtrW(console, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(IsWindowVisible(console));
    RECT rect;
    GetWindowRect(console, &rect);
    const RECT expected = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    EXPECT_TRUE(EqualRect(&rect, &expected));
    ASSERT_FALSE(m_host.captions.empty());
    EXPECT_EQ(m_host.captions.front(), L"连线申请人(0)");
    EXPECT_EQ(m_host.captionWindows.front(), console);
    ASSERT_TRUE(PumpUntil([this] { return !m_host.buttons.empty(); }));
    EXPECT_EQ(m_host.buttons[0].name, L"btn_help");

    ASSERT_TRUE(PostApplicantTo(console, "A1"));
    ASSERT_TRUE(PostApplicantTo(console, "A2"));
    Drain();
    EXPECT_EQ(m_host.LastCaption(), L"连线申请人(2)");

    // The source goes first; its console stays and knows it has none.
    SdkDestroy(m_sources.back());
    m_sources.pop_back();
    EXPECT_TRUE(IsWindow(console));
    OBSControl::ClearLogLines();
    PostMessageW(console, WM_LINK_GUEST_STREAM, 1, 0);
    Drain();
    const std::vector<std::wstring> lines = OBSControl::GetLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"VelaroPlugin error Play url empty."), lines.end());
}

TEST_F(ExportTest, ASourceWhoseConsoleWentGetsANewOneAndEachSourceItsOwn) {
    XElement* first = NewItem();
    XElement* second = NewItem();
    HWND old = Open(first);
    ASSERT_NE(old, nullptr);
    DestroyWindow(old);
    HWND renewed = Open(first);
    ASSERT_NE(renewed, nullptr);
    HWND other = Open(second);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, renewed);

    m_host.captions.clear();
    m_host.captionWindows.clear();
    ASSERT_TRUE(PostApplicantTo(renewed, "B1"));
    Drain();
    ASSERT_EQ(m_host.captionWindows.size(), 1u);
    EXPECT_EQ(m_host.captionWindows[0], renewed);
    EXPECT_EQ(m_host.captions[0], L"连线申请人(1)");
}

namespace {

// Every DIB section the module makes, through its own import of the function.
std::vector<HBITMAP> g_sections;
decltype(&CreateDIBSection) g_realCreateDIBSection = nullptr;

HBITMAP WINAPI RecordingCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                         DWORD offset) {
    HBITMAP made = g_realCreateDIBSection(dc, info, usage, bits, section, offset);
    if (made) g_sections.push_back(made);
    return made;
}

// Points `module`'s import of gdi32's `name` at `replacement`; false when it has none.
bool PatchImport(HMODULE module, const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), "gdi32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            return true;
        }
    }
    return false;
}

}  // namespace

// The toolkit keeps the pictures it decoded for the console as GDI bitmaps;
// none of them may outlive the module's use: the host loads and unloads the
// module again and again over a session.
TEST_F(ExportTest, NoBitmapOfTheConsoleOutlivesUnloadPlugin) {
    g_sections.clear();
    g_realCreateDIBSection = &CreateDIBSection;
    ASSERT_TRUE(PatchImport(m_module, "CreateDIBSection", reinterpret_cast<void*>(&RecordingCreateDIBSection)));
    HWND console = Open(NewItem());
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !m_host.buttons.empty(); }));
    // A row: its buttons are pictures of the skin.
    ASSERT_TRUE(PostApplicantTo(console, "A1"));
    Drain();
    // The row's button shows under the pointer: sweep it down the window,
    // painting as it goes, until the button's picture was decoded.
    const size_t beforeHover = g_sections.size();
    RECT client;
    GetClientRect(console, &client);
    for (LONG y = 0; y < client.bottom && g_sections.size() == beforeHover; y += 6) {
        PostMessageW(console, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, y));
        Drain();
        Capture(console);
    }
    ASSERT_GT(g_sections.size(), beforeHover) << "a picture of the skin was decoded";

    for (ImageSource* source : m_sources) SdkDestroy(source);
    m_sources.clear();
    DestroyWindow(console);
    Drain();
    m_unload();
    m_unload = nullptr;
    int alive = 0;
    for (HBITMAP bitmap : g_sections) alive += GetObjectType(bitmap) != 0 ? 1 : 0;
    EXPECT_EQ(alive, 0) << "of " << g_sections.size() << " bitmaps the module made";
}

// The host may keep a console open across UnloadPlugin: it goes on showing its
// pictures, and they go with it when it closes.
TEST_F(ExportTest, AConsoleOpenAcrossUnloadPluginKeepsItsPicturesUntilItCloses) {
    g_sections.clear();
    g_realCreateDIBSection = &CreateDIBSection;
    ASSERT_TRUE(PatchImport(m_module, "CreateDIBSection", reinterpret_cast<void*>(&RecordingCreateDIBSection)));
    HWND console = Open(NewItem());
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !m_host.buttons.empty(); }));
    ASSERT_TRUE(PostApplicantTo(console, "A1"));
    Drain();
    // The row's button, a picture of the skin, shows under the pointer.
    const Pixels plain = Capture(console);
    RECT client;
    GetClientRect(console, &client);
    Pixels hovered;
    LONG y = 0;
    for (; y < client.bottom; y += 6) {
        PostMessageW(console, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, y));
        Drain();
        hovered = Capture(console);
        if (hovered.rgb != plain.rgb) break;
    }
    ASSERT_LT(y, client.bottom) << "the button shows under the pointer";
    InvalidateRect(console, nullptr, TRUE);
    Drain();
    ASSERT_EQ(Capture(console).rgb, hovered.rgb) << "a repaint alone changes nothing";

    m_unload();
    m_unload = nullptr;
    InvalidateRect(console, nullptr, TRUE);
    Drain();
    EXPECT_EQ(Capture(console).rgb, hovered.rgb) << "the console still shows its button's picture";

    for (ImageSource* source : m_sources) SdkDestroy(source);
    m_sources.clear();
    DestroyWindow(console);
    Drain();
    int alive = 0;
    for (HBITMAP bitmap : g_sections) alive += GetObjectType(bitmap) != 0 ? 1 : 0;
    EXPECT_EQ(alive, 0) << "the pictures go with the last console";
}
