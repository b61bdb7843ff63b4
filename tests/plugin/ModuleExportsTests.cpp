// The module as the host sees it: its export table and the descriptor answers.
#include "PeExports.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::BinFolder;

namespace {

const char* const kExports[] = {
    "LoadPlugin", "UnloadPlugin", "GetPluginName", "GetPluginDescription", "GetPluginShortDescription",
    "GetPluginType", "GetMaxPluginCount", "ShowConsoleWndWhenInitAdded", "GetPluginConsoleWndSize",
    "SetPluginWndCallback", "CreatePluginConsoleWnd", "GetPluginAddImageNormal", "GetPluginAddImageDisabled",
    "GetPluginAddImageHover", "GetPluginAddImagePushed", "GetPluginShortIcon", "OnCaptureTypeChange",
    "OnStartStream", "OnStopStream",
};

class LoadedPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str()); }
    static void TearDownTestSuite() {
        if (s_module) FreeLibrary(s_module);
        s_module = nullptr;
    }
    template <typename F>
    static F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(s_module, name)));
    }
    static HMODULE s_module;
};
HMODULE LoadedPlugin::s_module = nullptr;

TEST(ExportTable, HoldsEveryExportUnderItsPlainName) {
    std::set<std::string> names = testing_support::ReadExportNames(BinFolder() + L"VelaroPlugin.dll");
    for (const char* name : kExports) EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(LoadedPlugin, DescriptorAnswers) {
    ASSERT_NE(s_module, nullptr);
    using Text = const wchar_t* (*)();
    using Int = int (*)();
    using Bool = bool (*)();
    EXPECT_STREQ(Get<Text>("GetPluginName")(), L"VelaroSource");
    EXPECT_STREQ(Get<Text>("GetPluginDescription")(), L"双屏互动");
    EXPECT_STREQ(Get<Text>("GetPluginShortDescription")(), L"连线");
    EXPECT_EQ(Get<Int>("GetPluginType")(), 2);
    EXPECT_EQ(Get<Int>("GetMaxPluginCount")(), 1);
    EXPECT_TRUE(Get<Bool>("ShowConsoleWndWhenInitAdded")());
    // Static strings: the same pointer on every call.
    EXPECT_EQ(Get<Text>("GetPluginName")(), Get<Text>("GetPluginName")());
}

TEST_F(LoadedPlugin, ConsoleSizeIsWrittenOverWhateverTheRecordHeld) {
    ASSERT_NE(s_module, nullptr);
    struct Size { int width, height; };
    using SizeFn = bool (*)(Size*);
    auto getSize = Get<SizeFn>("GetPluginConsoleWndSize");
    for (Size before : {Size{0, 0}, Size{-1, -1}, Size{1920, 1080}}) {
        Size size = before;
        EXPECT_TRUE(getSize(&size));
        EXPECT_EQ(size.width, 300);
        EXPECT_EQ(size.height, 622);
    }
    EXPECT_FALSE(getSize(nullptr));
}

TEST_F(LoadedPlugin, SharedFunctionsAreOneFunction) {
    ASSERT_NE(s_module, nullptr);
    EXPECT_EQ(GetProcAddress(s_module, "GetPluginAddImageNormal"), GetProcAddress(s_module, "GetPluginAddImageDisabled"));
    EXPECT_EQ(GetProcAddress(s_module, "OnStartStream"), GetProcAddress(s_module, "OnStopStream"));
}

TEST_F(LoadedPlugin, ConsoleWindowNeedsAnElement) {
    ASSERT_NE(s_module, nullptr);
    using ConsoleFn = HWND (*)(void*, HWND, int, int, int, int);
    EXPECT_EQ(Get<ConsoleFn>("CreatePluginConsoleWnd")(nullptr, nullptr, 0, 0, 300, 622), nullptr);
}

}  // namespace
