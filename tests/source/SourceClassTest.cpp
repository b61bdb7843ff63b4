// The source class through the real module: registration, the configure
// callback and the capture type change, as the host drives them.
#include <gtest/gtest.h>

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include "LinkCodes.h"
#include "MessageBoxWatcher.h"
#include "ScriptedService.h"
#include "TestPaths.h"

#include <memory>

using testing_support::BinFolder;

namespace {

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class SourceClass : public ::testing::Test {
protected:
    void SetUp() override {
        OBSControl::InstallDefaultAPI();
        m_module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str());
        ASSERT_NE(m_module, nullptr);
        m_load = Export<bool (*)()>(m_module, "LoadPlugin");
        m_unload = Export<void (*)()>(m_module, "UnloadPlugin");
        m_captureTypeChange = Export<void (*)(int, bool)>(m_module, "OnCaptureTypeChange");
    }
    void TearDown() override {
        if (m_unload) m_unload();
        if (m_module) FreeLibrary(m_module);
        OBSControl::UninstallDefaultAPI();
    }
    OBSControl::SourceClassRecord Registered() {
        std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
        return classes.empty() ? OBSControl::SourceClassRecord{} : classes.back();
    }

    HMODULE m_module = nullptr;
    bool (*m_load)() = nullptr;
    void (*m_unload)() = nullptr;
    void (*m_captureTypeChange)(int, bool) = nullptr;
    XConfig m_scene;
};

TEST_F(SourceClass, LoadPluginRegistersOncePerLoad) {
    EXPECT_TRUE(m_load());
    EXPECT_TRUE(m_load());
    std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].className, L"VelaroSource");
    EXPECT_EQ(classes[0].displayName, L"双屏互动");
    using NameFn = const wchar_t* (*)();
    EXPECT_EQ(classes[0].className, Export<NameFn>(m_module, "GetPluginName")());
    EXPECT_EQ(classes[0].displayName, Export<NameFn>(m_module, "GetPluginDescription")());
    EXPECT_NE(classes[0].create, nullptr);
    EXPECT_NE(classes[0].configure, nullptr);

    m_unload();
    EXPECT_TRUE(m_load());
    EXPECT_EQ(OBSControl::GetSourceClasses().size(), 2u);
}

TEST(SourceClassWithoutPlayer, LoadPluginAnswersFalseAndRegistersNothing) {
    OBSControl::InstallDefaultAPI();
    testing_support::ScratchFolder folder(L"no-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    HMODULE module = LoadLibraryW((folder.Path() + L"VelaroPlugin.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto load = Export<bool (*)()>(module, "LoadPlugin");
    {
        testing_support::MessageBoxWatcher watcher;  // closes the error box of the first LoadPlugin
        EXPECT_FALSE(load());
        EXPECT_FALSE(load());
        EXPECT_EQ(watcher.Stop().size(), 1u);
    }
    EXPECT_TRUE(OBSControl::GetSourceClasses().empty());
    Export<void (*)()>(module, "UnloadPlugin")();
    FreeLibrary(module);
    OBSControl::UninstallDefaultAPI();
}

TEST_F(SourceClass, ConfigureANewItem) {
    ASSERT_TRUE(m_load());
    XElement* item = m_scene.GetRootElement()->CreateElement(L"item");
    EXPECT_TRUE(Registered().configure(item, true));
    XElement* data = item->GetElement(L"data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetInt(L"width"), 480);
    EXPECT_EQ(data->GetInt(L"height"), 320);
    for (const wchar_t* margin : {L"crop.left", L"crop.top", L"crop.right", L"crop.bottom"}) {
        EXPECT_TRUE(data->HasItem(margin));
        EXPECT_EQ(data->GetFloat(margin, -1), 0.0f);
    }
    EXPECT_EQ(item->GetInt(L"cx"), 480);
    EXPECT_EQ(item->GetInt(L"cy"), 320);
}

TEST_F(SourceClass, ConfigureAnItemThatHasSettings) {
    ASSERT_TRUE(m_load());
    XElement* item = m_scene.GetRootElement()->CreateElement(L"item");
    XElement* data = item->CreateElement(L"data");
    data->SetInt(L"width", 1280);
    data->SetInt(L"height", 720);
    data->SetFloat(L"crop.left", 12);
    data->SetFloat(L"x", 40);
    EXPECT_TRUE(Registered().configure(item, false));
    EXPECT_EQ(item->GetElement(L"data"), data);
    EXPECT_EQ(data->GetInt(L"width"), 1280);
    EXPECT_EQ(data->GetInt(L"height"), 720);
    EXPECT_EQ(data->GetFloat(L"crop.left"), 12.0f);
    EXPECT_EQ(data->GetFloat(L"x"), 40.0f);
    EXPECT_EQ(item->GetInt(L"cx"), 1280);
    EXPECT_EQ(item->GetInt(L"cy"), 720);
}

// The capture type as the service sees it: which switch requests it causes.
class CaptureTypeChange : public SourceClass {
protected:
    void SetUp() override {
        SourceClass::SetUp();
        ASSERT_TRUE(m_load());
        m_service.reset(new CScriptedService);
        // The service takes every switch as asked.
        m_service->AnswerWith("childvideocontrol.php", [](const ServiceRequest& request) {
            return ServiceAnswer{200, answers::Switch(1, request.Field("switch") == "1" ? kSwitchOn : kSwitchOff)};
        });
        m_service->Answer("refreshapplylist.php", answers::ApplyList({}));
        m_service->Answer("getvideoinfo.php", answers::VideoInfo(kChildVideoNone, "", ""));
        TavrelHelpInstall(nullptr);
        TavrelHelpSetIdentity("10001", "20002");
        TavrelHelpSetApiBase(m_service->Base().c_str());
        OBSControl::InstallSoftwareGraphics(64, 64);
        OBSControl::RecordMessageBoxes(true);
    }
    void TearDown() override {
        if (m_source) SdkDestroy(m_source);  // through the destructor slot, as the host does
        OBSControl::SetPushing(false);
        SourceClass::TearDown();
        TavrelHelpUninstall();
        OBSControl::UninstallSoftwareGraphics();
    }
    void MakeSource() {
        XElement* item = m_scene.GetRootElement()->CreateElement(L"item");
        ASSERT_TRUE(Registered().configure(item, true));
        m_source = Registered().create(item->GetElement(L"data"));
        ASSERT_NE(m_source, nullptr);
    }
    // The "switch" fields of the requests so far, once `count` have arrived.
    std::vector<std::string> Switches(size_t count) {
        const DWORD start = GetTickCount();
        while (m_service->Count("childvideocontrol.php") < count && GetTickCount() - start < 10000) Sleep(10);
        Sleep(200);  // a few more passes: nothing further may come
        std::vector<std::string> found;
        for (const ServiceRequest& r : m_service->Requests("childvideocontrol.php")) found.push_back(r.Field("switch"));
        return found;
    }

    std::unique_ptr<CScriptedService> m_service;
    ImageSource* m_source = nullptr;
};

TEST_F(CaptureTypeChange, WhilePushingSwitchesTheChildVideo) {
    OBSControl::SetPushing(true);
    MakeSource();
    ASSERT_EQ(Switches(1), std::vector<std::string>{"1"}) << "a new source asks for the feature on";

    m_captureTypeChange(0, true);
    m_captureTypeChange(2, false);
    m_captureTypeChange(1, true);  // already on
    EXPECT_EQ(Switches(1).size(), 1u) << "nothing to change";

    m_captureTypeChange(0, false);
    EXPECT_EQ(Switches(2), (std::vector<std::string>{"1", "2"}));
    m_captureTypeChange(1, false);
    EXPECT_EQ(Switches(3), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_F(CaptureTypeChange, WhileNotPushingNothingReachesTheService) {
    MakeSource();
    for (auto change : {std::pair<int, bool>{1, false}, {1, true}, {0, false}, {0, true}, {2, false}}) {
        m_captureTypeChange(change.first, change.second);
    }
    EXPECT_TRUE(Switches(0).empty());
}

TEST_F(CaptureTypeChange, WithoutSourcesNothingHappens) {
    OBSControl::SetPushing(true);
    m_captureTypeChange(1, false);
    m_captureTypeChange(0, false);
    EXPECT_TRUE(Switches(0).empty());
}

}  // namespace
