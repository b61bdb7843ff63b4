// Loading the module and the first LoadPlugin: the player library comes from
// its sub-folder at LoadPlugin, never while the module attaches (the loader
// lock is held then), and the error box when it cannot be used is shown there,
// once. The box is the real one, found and closed here.
#include "MessageBoxWatcher.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

using testing_support::BinFolder;
using testing_support::MessageBoxWatcher;
using testing_support::ScratchFolder;
using testing_support::SeenMessageBox;

namespace {

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct LoadResult {
    bool loaded = false;
    std::vector<SeenMessageBox> boxesAtLoad;
    bool playerAtLoad = false;
    bool firstLoadPlugin = false;
    bool secondLoadPlugin = false;
    std::vector<SeenMessageBox> boxesAtLoadPlugin;
    bool playerAfterLoadPlugin = false;
    bool playerAfterUnloadPlugin = false;
};

// Loads the module from `folder`, calls LoadPlugin twice and UnloadPlugin,
// while a watcher closes any box it shows.
LoadResult LoadFrom(const std::wstring& folder) {
    LoadResult result;
    const std::wstring player = folder + L"VelaroPlugin\\RVPlayer.dll";
    HMODULE module = nullptr;
    {
        MessageBoxWatcher watcher;
        module = LoadLibraryW((folder + L"VelaroPlugin.dll").c_str());
        result.boxesAtLoad = watcher.Stop();
    }
    result.loaded = module != nullptr;
    if (!module) return result;
    result.playerAtLoad = GetModuleHandleW(player.c_str()) != nullptr;
    {
        MessageBoxWatcher watcher;
        result.firstLoadPlugin = Export<bool (*)()>(module, "LoadPlugin")();
        result.secondLoadPlugin = Export<bool (*)()>(module, "LoadPlugin")();
        result.boxesAtLoadPlugin = watcher.Stop();
    }
    result.playerAfterLoadPlugin = GetModuleHandleW(player.c_str()) != nullptr;
    Export<void (*)()>(module, "UnloadPlugin")();
    result.playerAfterUnloadPlugin = GetModuleHandleW(player.c_str()) != nullptr;
    FreeLibrary(module);
    return result;
}

TEST(ModuleStartup, ThePlayerLibraryComesWithLoadPluginAndGoesWithUnloadPlugin) {
    ScratchFolder folder(L"with-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin\\RVPlayer.dll", L"VelaroPlugin\\RVPlayer.dll"));
    LoadResult result = LoadFrom(folder.Path());
    ASSERT_TRUE(result.loaded);
    EXPECT_FALSE(result.playerAtLoad) << "not under the loader lock";
    EXPECT_TRUE(result.firstLoadPlugin);
    EXPECT_TRUE(result.secondLoadPlugin);
    EXPECT_TRUE(result.playerAfterLoadPlugin);
    EXPECT_FALSE(result.playerAfterUnloadPlugin);
    EXPECT_TRUE(result.boxesAtLoad.empty());
    EXPECT_TRUE(result.boxesAtLoadPlugin.empty());
}

struct BrokenPlayerCase {
    const char* name;
    const wchar_t* playerStandIn;  // copied in as VelaroPlugin\RVPlayer.dll; null: no file
};

class ModuleStartupWithoutPlayer : public ::testing::TestWithParam<BrokenPlayerCase> {};

TEST_P(ModuleStartupWithoutPlayer, TheFirstLoadPluginShowsTheErrorBoxOnceAndEveryOneAnswersFalse) {
    ScratchFolder folder(L"without-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    if (GetParam().playerStandIn) {
        ASSERT_TRUE(folder.CopyIn(BinFolder() + GetParam().playerStandIn, L"VelaroPlugin\\RVPlayer.dll"));
    }
    LoadResult result = LoadFrom(folder.Path());
    ASSERT_TRUE(result.loaded);
    EXPECT_TRUE(result.boxesAtLoad.empty()) << "no box under the loader lock";
    EXPECT_FALSE(result.firstLoadPlugin);
    EXPECT_FALSE(result.secondLoadPlugin);
    ASSERT_EQ(result.boxesAtLoadPlugin.size(), 1u);
    EXPECT_EQ(result.boxesAtLoadPlugin[0].caption, L"错误");
    EXPECT_EQ(result.boxesAtLoadPlugin[0].text, L"加载dll失败，请重新安装插件！");
    EXPECT_FALSE(result.playerAfterLoadPlugin) << "a library without the entry points is not kept";
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleStartupWithoutPlayer,
                         ::testing::Values(BrokenPlayerCase{"LibraryAbsent", nullptr},
                                           // A library without the two entry points.
                                           BrokenPlayerCase{"EntryPointsMissing", L"OBSApi.dll"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
