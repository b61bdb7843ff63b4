// Loading the module: the player library from its sub-folder, and the error box
// when it cannot be used. The box is the real one, found and closed here.
#include "MessageBoxWatcher.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

using testing_support::BinFolder;
using testing_support::MessageBoxWatcher;
using testing_support::ScratchFolder;
using testing_support::SeenMessageBox;

namespace {

struct LoadResult {
    bool loaded = false;
    bool playerLoaded = false;
    std::vector<SeenMessageBox> boxes;
};

// Loads the module from `folder` while a watcher closes any box it shows.
LoadResult LoadFrom(const std::wstring& folder) {
    LoadResult result;
    MessageBoxWatcher watcher;
    HMODULE module = LoadLibraryW((folder + L"VelaroPlugin.dll").c_str());
    result.boxes = watcher.Stop();
    result.loaded = module != nullptr;
    result.playerLoaded = GetModuleHandleW((folder + L"VelaroPlugin\\RVPlayer.dll").c_str()) != nullptr;
    if (module) FreeLibrary(module);
    return result;
}

TEST(ModuleStartup, WithThePlayerLibraryNoBoxIsShown) {
    ScratchFolder folder(L"with-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin\\RVPlayer.dll", L"VelaroPlugin\\RVPlayer.dll"));
    LoadResult result = LoadFrom(folder.Path());
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.playerLoaded);
    EXPECT_TRUE(result.boxes.empty());
}

struct BrokenPlayerCase {
    const char* name;
    const wchar_t* playerStandIn;  // copied in as VelaroPlugin\RVPlayer.dll; null: no file
};

class ModuleStartupWithoutPlayer : public ::testing::TestWithParam<BrokenPlayerCase> {};

TEST_P(ModuleStartupWithoutPlayer, ShowsTheErrorBoxOnceAndStillLoads) {
    ScratchFolder folder(L"without-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    if (GetParam().playerStandIn) {
        ASSERT_TRUE(folder.CopyIn(BinFolder() + GetParam().playerStandIn, L"VelaroPlugin\\RVPlayer.dll"));
    }
    LoadResult result = LoadFrom(folder.Path());
    EXPECT_TRUE(result.loaded);
    ASSERT_EQ(result.boxes.size(), 1u);
    EXPECT_EQ(result.boxes[0].caption, L"错误");
    EXPECT_EQ(result.boxes[0].text, L"加载dll失败，请重新安装插件！");
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleStartupWithoutPlayer,
                         ::testing::Values(BrokenPlayerCase{"LibraryAbsent", nullptr},
                                           // A library without the two entry points.
                                           BrokenPlayerCase{"EntryPointsMissing", L"OBSApi.dll"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
