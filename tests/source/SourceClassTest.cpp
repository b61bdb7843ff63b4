// The source class through the real module: registration, the configure
// callback and the capture type change, as the host drives them.
#include <gtest/gtest.h>

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include "LinkCodes.h"
#include "MessageBoxWatcher.h"
#include "MessagePump.h"
#include "ScriptedService.h"
#include "TestPaths.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using testing_support::BinFolder;

namespace {

// A name the module does not export gives null. F has to match the real signature, since nothing
// checks it here.
template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class SourceClass : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but gtest still runs TearDown, so the members
    // start as null and TearDown checks them.
    void SetUp() override {
        OBSControl::InstallDefaultAPI();
        m_module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str());
        ASSERT_NE(m_module, nullptr);
        m_load = Export<bool (*)()>(m_module, "LoadPlugin");
        m_unload = Export<void (*)()>(m_module, "UnloadPlugin");
        m_captureTypeChange = Export<void (*)(int, bool)>(m_module, "OnCaptureTypeChange");
    }
    // m_unload points into the module, so it has to be called before FreeLibrary.
    void TearDown() override {
        if (m_unload) m_unload();
        if (m_module) FreeLibrary(m_module);
        OBSControl::UninstallDefaultAPI();
    }
    // Takes the newest record, as the list can still hold one from an earlier load; with nothing
    // registered the result is a default record.
    OBSControl::SourceClassRecord Registered() {
        std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
        return classes.empty() ? OBSControl::SourceClassRecord{} : classes.back();
    }

    HMODULE m_module = nullptr;
    bool (*m_load)() = nullptr;
    void (*m_unload)() = nullptr;
    void (*m_captureTypeChange)(int, bool) = nullptr;
    // Destroyed with the fixture object, after TearDown, so elements handed to the plugin outlive
    // its module.
    XConfig m_scene;
};

TEST_F(SourceClass, LoadPluginRegistersOncePerLoad) {
    EXPECT_TRUE(m_load());
    EXPECT_TRUE(m_load());
    std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
    // The second load also answered true but added no record. ASSERT, because classes[0] is read
    // next.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].className, L"VelaroSource");
    EXPECT_EQ(classes[0].displayName, L"双屏互动");
    using NameFn = const wchar_t* (*)();
    EXPECT_EQ(classes[0].className, Export<NameFn>(m_module, "GetPluginName")());
    EXPECT_EQ(classes[0].displayName, Export<NameFn>(m_module, "GetPluginDescription")());
    EXPECT_NE(classes[0].create, nullptr);
    EXPECT_NE(classes[0].configure, nullptr);

    // Unloading lets the next load register again, while the old record stays in the list: 1 + 1 =
    // 2.
    m_unload();
    EXPECT_TRUE(m_load());
    EXPECT_EQ(OBSControl::GetSourceClasses().size(), 2u);
}

TEST(SourceClassWithoutPlayer, LoadPluginAnswersFalseAndRegistersNothing) {
    OBSControl::InstallDefaultAPI();
    // Gets the plugin DLL alone, without its neighbours from BinFolder. Declared first, so it is
    // destroyed after FreeLibrary.
    testing_support::ScratchFolder folder(L"no-player");
    ASSERT_TRUE(folder.CopyIn(BinFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll"));
    HMODULE module = LoadLibraryW((folder.Path() + L"VelaroPlugin.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto load = Export<bool (*)()>(module, "LoadPlugin");
    {
        testing_support::MessageBoxWatcher watcher;  // closes the error box of the first LoadPlugin
        EXPECT_FALSE(load());
        EXPECT_FALSE(load());
        // Two refused loads, one box: the second failure is silent.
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
    // The item has no data element yet: configure has to create it, fill in the defaults and copy
    // the size to the item's cx and cy.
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
    // The same pointer: the settings are kept in place, not moved to a new element.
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
            // Echoes the request: switch 1 is answered with kSwitchOn, any other value with
            // kSwitchOff, so no request is refused.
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
    // Sources and consoles have to go while the module is still loaded, as the code that destroys
    // a source lies in it; SourceClass::TearDown then unloads it.
    void TearDown() override {
        for (ImageSource* source : m_sources) SdkDestroy(source);  // through the destructor slot, as the host does
        for (HWND console : m_consoles)
            if (IsWindow(console)) DestroyWindow(console);
        testing_support::Drain();
        OBSControl::SetPushing(false);
        SourceClass::TearDown();
        TavrelHelpUninstall();
        OBSControl::UninstallSoftwareGraphics();
    }
    // Each call replaces m_item and m_source, while m_sources keeps every source for TearDown. A
    // failed ASSERT leaves only this helper, not the calling test.
    void MakeSource() {
        m_item = m_scene.GetRootElement()->CreateElement(L"item");
        ASSERT_TRUE(Registered().configure(m_item, true));
        m_source = Registered().create(m_item->GetElement(L"data"));
        ASSERT_NE(m_source, nullptr);
        m_sources.push_back(m_source);
    }
    // The last source's console, as the host makes it through the module.
    HWND MakeConsole() {
        using CreateConsoleFn = HWND (*)(XElement*, HWND, int, int, int, int);
        // Uses m_item, so the console belongs to the source made last; call MakeSource first.
        const HWND console = Export<CreateConsoleFn>(m_module, "CreatePluginConsoleWnd")(m_item, nullptr, 0, 0, 300,
                                                                                         622);
        if (console) m_consoles.push_back(console);
        return console;
    }
    // The "switch" fields of the requests so far, once `count` have arrived.
    std::vector<std::string> Switches(size_t count) {
        // The unsigned difference stays right when the tick count wraps. A timeout is not reported
        // here: the caller sees a list shorter than count. With count 0 only the pause below
        // watches for requests.
        const DWORD start = GetTickCount();
        while (m_service->Count("childvideocontrol.php") < count && GetTickCount() - start < 10000) Sleep(10);
        Sleep(200);  // a few more passes: nothing further may come
        std::vector<std::string> found;
        // Holds all requests since the test began, possibly more than count, so a comparison also
        // catches extra ones.
        for (const ServiceRequest& r : m_service->Requests("childvideocontrol.php")) found.push_back(r.Field("switch"));
        return found;
    }

    std::unique_ptr<CScriptedService> m_service;
    XElement* m_item = nullptr;
    ImageSource* m_source = nullptr;
    std::vector<ImageSource*> m_sources;
    std::vector<HWND> m_consoles;
};

// The switch and guest-stream messages this thread takes from its queue, per
// window, while it lives.
class CPostedLinkMessages {
public:
    CPostedLinkMessages() {
        // A hook procedure gets no user pointer, so it finds the object through this static. That
        // allows one live object at a time.
        s_current = this;
        m_hook = SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId());
    }
    ~CPostedLinkMessages() {
        if (m_hook) UnhookWindowsHookEx(m_hook);
        s_current = nullptr;
    }
    bool Hooked() const { return m_hook != nullptr; }
    // "2026(0)", "2029(0)", ... in the order they came.
    std::vector<std::string> To(HWND window) const {
        auto found = m_seen.find(window);
        return found == m_seen.end() ? std::vector<std::string>() : found->second;
    }
    void Clear() { m_seen.clear(); }

private:
    static LRESULT CALLBACK Taken(int code, WPARAM removal, LPARAM param) {
        const MSG* msg = reinterpret_cast<const MSG*>(param);
        // PM_REMOVE leaves out messages that are only peeked at and would be seen again when
        // taken. The code is tested first, as msg is read only for HC_ACTION.
        if (code == HC_ACTION && removal == PM_REMOVE && s_current &&
            (msg->message == WM_LINK_SWITCH_CHANGED || msg->message == WM_LINK_GUEST_STREAM)) {
            s_current->m_seen[msg->hwnd].push_back(std::to_string(msg->message) + "(" + std::to_string(msg->wParam) +
                                                   ")");
        }
        return CallNextHookEx(nullptr, code, removal, param);
    }

    static CPostedLinkMessages* s_current;
    HHOOK m_hook = nullptr;
    std::map<HWND, std::vector<std::string>> m_seen;
};

CPostedLinkMessages* CPostedLinkMessages::s_current = nullptr;

TEST_F(CaptureTypeChange, WhilePushingSwitchesTheChildVideo) {
    OBSControl::SetPushing(true);
    MakeSource();
    ASSERT_EQ(Switches(1), std::vector<std::string>{"1"}) << "a new source asks for the feature on";

    m_captureTypeChange(0, true);
    m_captureTypeChange(2, false);
    m_captureTypeChange(1, true);  // already on
    // None of the three calls may add a request: the first request satisfies Switches(1) at once,
    // and its pause gives an unwanted second one time to show.
    EXPECT_EQ(Switches(1).size(), 1u) << "nothing to change";

    // The same type with the flag false now asks for off, switch 2; type 1 with false below turns
    // it on again.
    m_captureTypeChange(0, false);
    EXPECT_EQ(Switches(2), (std::vector<std::string>{"1", "2"}));
    m_captureTypeChange(1, false);
    EXPECT_EQ(Switches(3), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_F(CaptureTypeChange, WhileNotPushingEverySourceIsResetAndNothingReachesTheService) {
    HWND consoles[2] = {};
    for (HWND& console : consoles) {
        MakeSource();
        console = MakeConsole();
        ASSERT_NE(console, nullptr);
    }
    testing_support::PumpFor(300);  // the consoles' start and a few passes of the sessions
    // Created after the pump, so start-up messages are not recorded.
    CPostedLinkMessages posted;
    ASSERT_TRUE(posted.Hooked());

    // A change that would switch the feature finds the host not pushing: each
    // source forgets its link state and tells its console so; the others do nothing.
    const struct {
        int type;
        bool flag;
        bool resets;
    } changes[] = {{1, false, true}, {1, true, true}, {0, false, true}, {0, true, false}, {2, false, false}};
    // Type 1 resets with either flag, type 0 only with false. In the pushing test {1, true} did
    // nothing because the feature was already on.
    for (const auto& change : changes) {
        SCOPED_TRACE("OnCaptureTypeChange(" + std::to_string(change.type) + ", " + std::to_string(change.flag) + ")");
        posted.Clear();
        m_captureTypeChange(change.type, change.flag);
        // The hook records a message only when this thread takes it from its queue.
        testing_support::PumpFor(100);
        const std::vector<std::string> expected = change.resets ? std::vector<std::string>{"2026(0)", "2029(0)"}
                                                                : std::vector<std::string>{};
        for (HWND console : consoles) EXPECT_EQ(posted.To(console), expected);
    }
    // Covers the whole test: making the two sources while not pushing sent no request either.
    EXPECT_TRUE(Switches(0).empty());
}

TEST_F(CaptureTypeChange, WithoutSourcesNothingHappens) {
    OBSControl::SetPushing(true);
    // Both calls switch the feature in the pushing test; here there is no source to act on them.
    m_captureTypeChange(1, false);
    m_captureTypeChange(0, false);
    EXPECT_TRUE(Switches(0).empty());
}

}  // namespace
