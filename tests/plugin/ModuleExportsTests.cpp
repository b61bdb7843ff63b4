// The module as the host sees it: its export table and the descriptor answers.
#include <SdkAbi.h>

#include "PeExports.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using testing_support::BinFolder;

namespace {

// The names as GetProcAddress takes them, without decoration. The test asks only that each is
// present, so further exports, such as the player interface classes below, do not fail it.
const char* const kExports[] = {
    "LoadPlugin",
    "UnloadPlugin",
    "GetPluginName",
    "GetPluginDescription",
    "GetPluginShortDescription",
    "GetPluginType",
    "GetMaxPluginCount",
    "ShowConsoleWndWhenInitAdded",
    "GetPluginConsoleWndSize",
    "SetPluginWndCallback",
    "CreatePluginConsoleWnd",
    "GetPluginAddImageNormal",
    "GetPluginAddImageDisabled",
    "GetPluginAddImageHover",
    "GetPluginAddImagePushed",
    "GetPluginShortIcon",
    "OnCaptureTypeChange",
    "OnStartStream",
    "OnStopStream",
};

// Loads the module once for all tests of the fixture and frees it after the last one. A failed
// load is not reported here but leaves s_module null, so each test begins by asserting the handle
// before it looks anything up.
class LoadedPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str()); }
    static void TearDownTestSuite() {
        if (s_module) FreeLibrary(s_module);
        s_module = nullptr;
    }
    template <typename F>
    static F Get(const char* name) {
        // The step through void* avoids GCC's warning about casts between unlike function types.
        // Nothing checks F against the real export, so the type named by the caller must match its
        // signature and calling convention; an unknown name gives null.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(s_module, name)));
    }
    static HMODULE s_module;
};
HMODULE LoadedPlugin::s_module = nullptr;

TEST(ExportTable, HoldsEveryExportUnderItsPlainName) {
    std::set<std::string> names = testing_support::ReadExportNames(BinFolder() + L"VelaroPlugin.dll");
    for (const char* name : kExports) EXPECT_TRUE(names.count(name)) << name;
}

// A host built with the platform's compiler exports MSVC-decorated names only: an
// import by any other spelling (a GCC name) would leave the module unloadable there.
TEST(ImportTable, TakesTheHostLibrariesByTheirMSVCNames) {
    auto imports = testing_support::ReadImportNames(BinFolder() + L"VelaroPlugin.dll");
    for (const char* module : {"obsapi.dll", "tavrelhelp.dll"}) {
        SCOPED_TRACE(module);
        // Checked before the map is indexed below, because operator[] would quietly add an empty
        // entry for a library that is not imported.
        ASSERT_TRUE(imports.count(module));
        const std::vector<std::string>& names = imports[module];
        EXPECT_FALSE(names.empty());
        // A decorated C++ name starts with a question mark, while GCC's start with _Z and plain C
        // names have no such prefix.
        for (const std::string& name : names) EXPECT_TRUE(name.size() > 1 && name[0] == '?') << name;
    }
    const std::vector<std::string>& helper = imports["tavrelhelp.dll"];
    // The 3 after the @@ marks a global variable rather than a function. The pointer to the class
    // is spelt PEAV in 64-bit code and PAV in 32-bit code, so the pointer size picks the name.
    EXPECT_NE(
        std::find(helper.begin(), helper.end(),
                  sizeof(void*) == 8 ? "?gm_RuvoNTHelp@@3PEAVCRuvoNTHelp@@EA" : "?gm_RuvoNTHelp@@3PAVCRuvoNTHelp@@A"),
        helper.end())
        << "the helper's object is data, imported by its MSVC name";
}

// "Class::Member" or "Function" of an MSVC-decorated name ("?GetInt@XElement@@...",
// "??0CRuvoBuff@@..." for a constructor, "??1..." for a destructor).
std::string UndecoratedName(const std::string& name) {
    if (name.compare(0, 3, "??0") == 0 || name.compare(0, 3, "??1") == 0) {
        const std::string cls = name.substr(3, name.find('@', 3) - 3);
        return cls + "::" + (name[2] == '1' ? "~" : "") + cls;
    }
    if (name.empty() || name[0] != '?') return name;
    // In "?GetInt@XElement@@QEBAHPEB_WH@Z" the first @ is at index 7: the member is GetInt, the
    // class runs from index 8 to the next @, and the answer is "XElement::GetInt". In
    // "?API@@3PAVAPIInterface@@A" a second @ follows at once, so there is no class and "API" is
    // the answer. Parameter types are dropped, so overloads share one answer.
    const size_t end = name.find('@', 1);
    const std::string member = name.substr(1, end - 1);
    // The npos test must come first, since compare throws when its start lies past the end of the
    // string.
    if (end == std::string::npos || name.compare(end, 2, "@@") == 0) return member;
    return name.substr(end + 1, name.find('@', end + 1) - end - 1) + "::" + member;
}

// Windows refuses a module with an import that its library does not export
// (error 127), so the module takes from the host's libraries only what the host
// is known to give: the host's interface and the source's inherited operations.
// What the source does in its own slots is its own code.
TEST(ImportTable, TakesOnlyWhatTheHostLibrariesAreKnownToGive) {
    // The sets stand in the same order as the modules array below, obsapi.dll first and
    // tavrelhelp.dll second, because one index serves both. Names are kept without their
    // decoration, so one list covers 32-bit and 64-bit builds. An entry that the module does not
    // import does no harm. The spellings are those of the imported symbols, so correcting one here
    // would make its import fail the check.
    const std::set<std::string> known[] = {
        {"XElement::GetElement",
         "XElement::CreateElement",
         "XElement::GetInt",
         "XElement::GetFloat",
         "XElement::SetInt",
         "XElement::SetFloat",
         "Log",
         "OBSMessageBox",
         "OSCreateThread",
         "OSTerminateThread",
         "OSCreateMutex",
         "OSEnterMutex",
         "OSLeaveMutex",
         "OSCloseMutex",
         "OBSEX_GetRuvoPushing",
         "OBSEX_GetStreamPlatform",
         "OBSEX_GetOutputSize",
         "OBSEX_GetOutputScale",
         "API",
         "GS",
         "MainAllocator",
         "ImageSource::ImageSource",
         "ImageSource::~ImageSource",
         "ImageSource::Preprocess",
         "ImageSource::BeginScene",
         "ImageSource::EndScene",
         "ImageSource::GlobalSourceLeaveScene",
         "ImageSource::GlobalSourceEnterScene",
         "ImageSource::SetFloat",
         "ImageSource::SetInt",
         "ImageSource::SetString",
         "ImageSource::SetVector",
         "ImageSource::SetVector2",
         "ImageSource::SetVector4",
         "ImageSource::SetMatrix",
         "ImageSource::GetFloat",
         "ImageSource::GetInt",
         "ImageSource::GetString",
         "ImageSource::GetVector",
         "ImageSource::GetVector2",
         "ImageSource::GetVector4",
         "ImageSource::GetMatrix",
         "ImageSource::GetSourceImg",
         "ImageSource::StopCaputer",
         "ImageSource::StartCaputer"},
        {"gm_RuvoNTHelp", "CRuvoBuff::CRuvoBuff", "CRuvoBuff::~CRuvoBuff", "CRuvoBuff::SetValue", "CRuvoBuff::GetBuff",
         "CRuvoBuff::GetLen"},
    };
    auto imports = testing_support::ReadImportNames(BinFolder() + L"VelaroPlugin.dll");
    const char* const modules[] = {"obsapi.dll", "tavrelhelp.dll"};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(modules[m]);
        for (const std::string& name : imports[modules[m]])
            EXPECT_TRUE(known[m].count(UndecoratedName(name))) << name << " (" << UndecoratedName(name) << ")";
    }
    // Fixed names for the parser itself, whatever the module imports: a 64-bit method, a 32-bit
    // destructor and a 32-bit global without a class.
    EXPECT_EQ(UndecoratedName("?GetInt@XElement@@QEBAHPEB_WH@Z"), "XElement::GetInt");
    EXPECT_EQ(UndecoratedName("??1CRuvoBuff@@QAE@XZ"), "CRuvoBuff::~CRuvoBuff");
    EXPECT_EQ(UndecoratedName("?API@@3PAVAPIInterface@@A"), "API");
}

TEST_F(LoadedPlugin, DescriptorAnswers) {
    ASSERT_NE(s_module, nullptr);
    using Text = const wchar_t* (*)();
    using Int = int (*)();
    using Bool = bool (*)();
    // STREQ compares the characters; the EQ at the end of the test compares the pointers, and so
    // would fail if the text were built anew for each call.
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
    // Has to match the record the export fills: two ints, width first.
    struct Size {
        int width, height;
    };
    using SizeFn = bool (*)(Size*);
    auto getSize = Get<SizeFn>("GetPluginConsoleWndSize");
    // Zero, negative and large starting values all have to end as 300 by 622, which shows that the
    // answer does not depend on what the caller left in the record. A null record is answered with
    // false.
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
    // Compares addresses, not behaviour: giving one of the two names a body of its own would fail
    // here even if it answered the same.
    EXPECT_EQ(GetProcAddress(s_module, "GetPluginAddImageNormal"),
              GetProcAddress(s_module, "GetPluginAddImageDisabled"));
    EXPECT_EQ(GetProcAddress(s_module, "OnStartStream"), GetProcAddress(s_module, "OnStopStream"));
}

TEST_F(LoadedPlugin, ConsoleWindowNeedsAnElement) {
    ASSERT_NE(s_module, nullptr);
    using ConsoleFn = HWND (*)(void*, HWND, int, int, int, int);
    // The size is the one GetPluginConsoleWndSize answers, so the missing element is what this
    // case is about.
    EXPECT_EQ(Get<ConsoleFn>("CreatePluginConsoleWnd")(nullptr, nullptr, 0, 0, 300, 622), nullptr);
}

}  // namespace

namespace {

// The player interface classes under the names the platform's compiler gives
// them, as a host built with it would look them up.
#if defined(__i386__)
const char* const kPlayerCtor = "??0IRVPlayer@@QAE@XZ";
const char* const kPlayerCopy = "??0IRVPlayer@@QAE@ABV0@@Z";
const char* const kPlayerAssign = "??4IRVPlayer@@QAEAAV0@ABV0@@Z";
const char* const kCallbackCtor = "??0IRVPlayerCallback@@QAE@XZ";
const char* const kCallbackCopy = "??0IRVPlayerCallback@@QAE@ABV0@@Z";
const char* const kCallbackAssign = "??4IRVPlayerCallback@@QAEAAV0@ABV0@@Z";
#else
// The 64-bit spellings differ in the calling convention, where QEAA takes the place of QAE, and in
// the E that marks 64-bit pointers and references.
const char* const kPlayerCtor = "??0IRVPlayer@@QEAA@XZ";
const char* const kPlayerCopy = "??0IRVPlayer@@QEAA@AEBV0@@Z";
const char* const kPlayerAssign = "??4IRVPlayer@@QEAAAEAV0@AEBV0@@Z";
const char* const kCallbackCtor = "??0IRVPlayerCallback@@QEAA@XZ";
const char* const kCallbackCopy = "??0IRVPlayerCallback@@QEAA@AEBV0@@Z";
const char* const kCallbackAssign = "??4IRVPlayerCallback@@QEAAAEAV0@AEBV0@@Z";
#endif

using Construct = void*(SDK_MEMBER_CALL*)(void* self);
using Copy = void*(SDK_MEMBER_CALL*)(void* self, const void* other);

// The decorated names of one class's virtual table and its three members. The loop in the test
// reads as many slots as entries says, so a number above the real one would read past the table.
struct InterfaceCase {
    const char* table;
    const char* construct;
    const char* copy;
    const char* assign;
    int entries;  // the number of virtual operations in IRVPlayer.h
};

}  // namespace

TEST_F(LoadedPlugin, PlayerInterfaceClassesAreExportedInTheirMSVCShape) {
    ASSERT_NE(s_module, nullptr);
    const InterfaceCase cases[] = {
        {"??_7IRVPlayer@@6B@", kPlayerCtor, kPlayerCopy, kPlayerAssign, 17},
        {"??_7IRVPlayerCallback@@6B@", kCallbackCtor, kCallbackCopy, kCallbackAssign, 7},
    };
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.table);
        // The export is data: its address is the table itself, the value that a constructed object
        // has to hold in its first word.
        auto* table = reinterpret_cast<void* const*>(GetProcAddress(s_module, c.table));
        auto construct = Get<Construct>(c.construct);
        auto copy = Get<Copy>(c.copy);
        auto assign = Get<Copy>(c.assign);
        ASSERT_TRUE(table && construct && copy && assign);
        // Every entry is the one pure-call report.
        for (int i = 0; i < c.entries; ++i) {
            // Comparing with slot 0 is enough to show that all slots hold one function.
            EXPECT_NE(table[i], nullptr);
            EXPECT_EQ(table[i], table[0]) << "entry " << i;
        }

        // Two words of raw memory serve as the object: the first is where the table pointer goes,
        // the second holds a mark, checked at the end, that would show a write beyond the first
        // word. Under the MSVC convention a constructor returns the object's address, hence the
        // comparison with object.
        void* object[2] = {nullptr, reinterpret_cast<void*>(0x1234)};
        EXPECT_EQ(construct(object), object);
        EXPECT_EQ(object[0], table) << "the constructor sets the table";
        // Starts out null, so the table found in it afterwards can only have been put there by the
        // copy constructor.
        void* other[2] = {nullptr, nullptr};
        EXPECT_EQ(copy(other, object), other);
        EXPECT_EQ(other[0], table);
        // The first word differs from the table on purpose: an assignment that copied the source's
        // table pointer would replace 0x99 and fail below.
        void* target[2] = {reinterpret_cast<void*>(0x99), reinterpret_cast<void*>(0x77)};
        EXPECT_EQ(assign(target, object), target) << "assignment answers the object";
        EXPECT_EQ(target[0], reinterpret_cast<void*>(0x99)) << "and leaves it as it was";
        EXPECT_EQ(object[1], reinterpret_cast<void*>(0x1234));
    }
    // Assignment only hands back its object and touches no class data, so one function can stand
    // behind both names.
    EXPECT_EQ(Get<Copy>(kPlayerAssign), Get<Copy>(kCallbackAssign)) << "one assignment for both";
}
