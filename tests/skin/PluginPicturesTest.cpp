// The picture exports of the real module, and of copies of it whose skin
// resource was removed or damaged.
#include <windows.h>

#include "OBSApi.h"
#include "OBSApiControl.h"
#include "SkinFiles.h"
#include "ZipLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using skinfiles::Bytes;

namespace {

// UpdateResourceW keys a resource by type, id and language together, so the changed skin replaces
// the built one only if this is the language that one was built with. Under any other language it
// would be added beside it.
const WORD kSkinLanguage = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Pairs an export with the archive entry whose bytes it must hand out. The entry name serves as a
// path too: Source() reads the packed file by it.
struct Picture {
    const char* exportName;
    const char* entry;
};
// An entry added here belongs in kPictureEntries as well. The bad-crc and pictures-missing copies
// damage only what that list names, so a picture left out of it would still be handed out and fail
// the test.
const Picture kPictures[] = {
    {"GetPluginAddImageNormal", "default/add_normal.png"}, {"GetPluginAddImageDisabled", "default/add_normal.png"},
    {"GetPluginAddImageHover", "default/add_hover.png"},   {"GetPluginAddImagePushed", "default/add_pushed.png"},
    {"GetPluginShortIcon", "default/tab_icon.png"},
};

// Each picture entry once (Normal and Disabled share theirs).
const char* const kPictureEntries[] = {"default/add_normal.png", "default/add_hover.png", "default/add_pushed.png",
                                       "default/tab_icon.png"};

// The signatures differ only in their return type, but they can't be swapped: a bool result is
// sure to fill just the low byte of the return register, so reading it as an int could pick up
// rubbish above it.
typedef bool (*PictureExport)(BYTE** buffer, int* count);
typedef int (*IconExport)(BYTE** buffer, int* count);

// The result starts at -1, which is neither success (1) nor failure (0), so an export that was not
// found can't pass for one that failed.
struct Answer {
    bool found = false;
    int result = -1;
    BYTE* buffer = nullptr;
    int count = -1;
};

// Calls an export with outs that hold rubbish, as a host's might.
Answer Call(HMODULE module, const char* exportName, bool passBuffer = true, bool passCount = true) {
    Answer a;
    FARPROC address = GetProcAddress(module, exportName);
    if (!address) return a;
    a.found = true;
    // Neither rubbish value can pass for a cleared out, so a null or 0 seen afterwards was written
    // by the export. An out that was withheld keeps its rubbish, so look only at the one that was
    // passed.
    a.buffer = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(0xBAD0));
    a.count = 0x7777;
    BYTE** buffer = passBuffer ? &a.buffer : nullptr;
    int* count = passCount ? &a.count : nullptr;
    if (std::string(exportName) == "GetPluginShortIcon") {
        a.result = reinterpret_cast<IconExport>(reinterpret_cast<void*>(address))(buffer, count);
    } else {
        // Folded to 1 or 0 so that both kinds of export compare alike. The icon's int is kept as
        // it came, so the tests demand exactly 1 from it.
        a.result = reinterpret_cast<PictureExport>(reinterpret_cast<void*>(address))(buffer, count) ? 1 : 0;
    }
    return a;
}

// The folder of the running test program, with its trailing backslash, so names are appended
// directly. The module is expected beside the test program.
std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// ASSERT_ needs a function that returns void, so a failed read is only recorded here and the
// caller goes on with empty bytes.
Bytes Source(const char* entry) {
    Bytes bytes;
    EXPECT_TRUE(skinfiles::ReadFile(skinfiles::SourcePath(entry), &bytes)) << entry;
    return bytes;
}

class PluginPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The counting allocator goes in before the module loads and comes out after it is freed,
        // so whatever the module allocates in between meets one and the same allocator.
        OBSControl::InstallCountingAllocator();
        s_module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str());
    }
    static void TearDownTestSuite() {
        if (s_module) FreeLibrary(s_module);
        s_module = nullptr;
        OBSControl::UninstallCountingAllocator();
    }
    // A fatal failure in SetUp skips the test body, so no test looks up exports through a null
    // handle.
    void SetUp() override { ASSERT_NE(s_module, nullptr) << "VelaroPlugin.dll did not load"; }

    static HMODULE s_module;
};
HMODULE PluginPicturesTest::s_module = nullptr;

TEST_F(PluginPicturesTest, ExportsHandOutThePackedPngFilesThroughTheHostAllocator) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.exportName);
        const Bytes expected = Source(picture.entry);
        long long live = OBSControl::GetLiveBlockCount();
        Answer a = Call(s_module, picture.exportName);
        ASSERT_TRUE(a.found);
        // These stay fatal: the checks below read `count` bytes through `buffer`.
        ASSERT_EQ(a.result, 1);
        ASSERT_NE(a.buffer, nullptr);
        ASSERT_EQ(a.count, static_cast<int>(expected.size()));
        EXPECT_TRUE(skinfiles::IsPng(a.buffer, static_cast<size_t>(a.count)));
        EXPECT_EQ(Bytes(a.buffer, a.buffer + a.count), expected);
        // The buffer is the caller's, one block of the host's allocator.
        EXPECT_EQ(OBSControl::GetLiveBlockCount(), live + 1);
        // Falling back to the baseline shows that this one Free is all the caller owes.
        Free(a.buffer);
        EXPECT_EQ(OBSControl::GetLiveBlockCount(), live);
    }
}

TEST_F(PluginPicturesTest, DisabledIsTheVeryFunctionOfNormal) {
    FARPROC normal = GetProcAddress(s_module, "GetPluginAddImageNormal");
    ASSERT_NE(normal, nullptr);
    // Equal bytes alone would not tell one function under two names from two that read the same
    // entry, so the addresses are compared.
    EXPECT_EQ(GetProcAddress(s_module, "GetPluginAddImageDisabled"), normal);
}

TEST_F(PluginPicturesTest, MissingOutParametersAreAFailureNotACrash) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.exportName);
        long long live = OBSControl::GetLiveBlockCount();
        // One out is withheld at a time. The other must still be cleared, and the live count shows
        // that no picture was read and then left behind.
        Answer noBuffer = Call(s_module, picture.exportName, false, true);
        EXPECT_EQ(noBuffer.result, 0);
        EXPECT_EQ(noBuffer.count, 0);
        Answer noCount = Call(s_module, picture.exportName, true, false);
        EXPECT_EQ(noCount.result, 0);
        EXPECT_EQ(noCount.buffer, nullptr);
        EXPECT_EQ(OBSControl::GetLiveBlockCount(), live);
    }
}

// ------------------------------------------------ copies with another resource

// A copy of the module with its player and host library, in a folder of its own.
class CModuleCopy {
public:
    explicit CModuleCopy(const std::wstring& tag) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps concurrent runs apart and the tag keeps the cases of one run apart:
        // process 4120 with tag "not-zip" works in velaro-skin-4120-not-zip.
        m_folder = std::wstring(temp) + L"velaro-skin-" + std::to_wstring(GetCurrentProcessId()) + L"-" + tag + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        CreateDirectoryW((m_folder + L"VelaroPlugin").c_str(), nullptr);
        const std::wstring bin = BinFolder();
        // The player's name carries its subfolder, which therefore has to exist by now. A folder
        // that could not be made shows up here as a failed copy.
        m_ok = Copy(bin, L"VelaroPlugin.dll") && Copy(bin, L"OBSApi.dll") && Copy(bin, L"VelaroPlugin\\RVPlayer.dll");
    }
    ~CModuleCopy() {
        // Windows does not delete the file of a loaded module, and RemoveDirectoryW takes only
        // empty folders, hence module, files, inner folder, outer folder.
        Unload();
        for (const std::wstring& file : m_files) DeleteFileW(file.c_str());
        RemoveDirectoryW((m_folder + L"VelaroPlugin").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    bool copied() const { return m_ok; }
    std::wstring modulePath() const { return m_folder + L"VelaroPlugin.dll"; }

    // Replaces the skin resource with `bytes`. With null, the module's
    // resources are all dropped and the skin goes back under another id, so the
    // module still has resources, just not "ZIPRES" 101. (Removing one entry by
    // updating it with no data is not honoured by every resource writer.)
    bool SetSkinResource(const Bytes* bytes, const Bytes& original) {
        // Call this before Load(): the file can't be rewritten while it is loaded as a module.
        HANDLE update = BeginUpdateResourceW(modulePath().c_str(), bytes == nullptr);
        if (!update) return false;
        const Bytes& data = bytes ? *bytes : original;
        WORD id = bytes ? 101 : 102;
        BOOL updated = UpdateResourceW(update, L"ZIPRES", MAKEINTRESOURCEW(id), kSkinLanguage,
                                       const_cast<unsigned char*>(data.data()), static_cast<DWORD>(data.size()));
        // EndUpdateResourceW runs in either case, since it also closes the handle. After a failed
        // update its second argument is TRUE, which discards the changes, and `updated` then turns
        // the answer into false.
        return EndUpdateResourceW(update, !updated) && updated;
    }

    HMODULE Load() {
        m_module = LoadLibraryW(modulePath().c_str());
        return m_module;
    }
    void Unload() {
        if (m_module) FreeLibrary(m_module);
        // Cleared so that a second call, such as the destructor's, frees nothing twice.
        m_module = nullptr;
    }

private:
    bool Copy(const std::wstring& from, const std::wstring& name) {
        std::wstring target = m_folder + name;
        // Noted before the copy is tried, so the destructor also removes a file that was only
        // partly written.
        m_files.push_back(target);
        return CopyFileW((from + name).c_str(), target.c_str(), FALSE) != 0;
    }

    std::wstring m_folder;
    std::vector<std::wstring> m_files;
    HMODULE m_module = nullptr;
    bool m_ok = false;
};

// One damaged copy to test. With `present` false, `make` is never called and may be null;
// otherwise it gets the good archive and returns the bytes to put in its place.
struct Resource {
    const wchar_t* tag;
    bool present;
    std::function<Bytes(const Bytes& archive)> make;
};

// Renames an entry in both of its headers, so the package no longer has it.
void HideEntry(Bytes& zip, const ziplayout::Layout& layout, const char* name) {
    const ziplayout::Entry* e = layout.Find(name);
    ASSERT_NE(e, nullptr) << name;
    // In "default/add_hover.png" the slash is at 7, so the character at 8 changes and the name
    // becomes "default/~dd_hover.png". The length stays the same, so no offset in the archive
    // moves.
    size_t slash = e->name.find('/') + 1;
    zip[e->centralHeader + ziplayout::central::kName + slash] = '~';
    zip[e->localHeader + ziplayout::local::kName + slash] = '~';
}

TEST(PluginPicturesDamagedTest, EveryPictureExportFailsCleanlyWithoutAUsablePackage) {
    Bytes archive;
    ASSERT_TRUE(skinfiles::ReadFile(skinfiles::ArchivePath(), &archive));
    ziplayout::Layout layout;
    ASSERT_TRUE(ziplayout::Parse(archive, &layout));

    // The cases fail at different depths: no resource, a resource that is no archive, an archive
    // without its tail, entries whose data does not match, and entries that are not there.
    const Resource resources[] = {
        {L"not-under-101", false, nullptr},
        {L"not-zip", true, [](const Bytes&) { return Bytes(4096, 'x'); }},
        {L"truncated", true, [](const Bytes& a) { return Bytes(a.begin(), a.begin() + a.size() / 2); }},
        {L"bad-crc", true,
         [&layout](const Bytes& a) {
             Bytes zip = a;
             for (const char* entry : kPictureEntries) {
                 const ziplayout::Entry* e = layout.Find(entry);
                 // Both headers get the same change and still agree with each other, so the fault
                 // shows only when the data's own CRC is worked out.
                 zip[e->centralHeader + ziplayout::central::kCrc] ^= 0x5A;
                 zip[e->localHeader + ziplayout::local::kCrc] ^= 0x5A;
             }
             return zip;
         }},
        {L"pictures-missing", true,
         [&layout](const Bytes& a) {
             Bytes zip = a;
             for (const char* entry : kPictureEntries) HideEntry(zip, layout, entry);
             return zip;
         }},
    };

    // This test is outside the fixture, so it installs and removes the allocator itself.
    OBSControl::InstallCountingAllocator();
    for (const Resource& resource : resources) {
        std::string tag(resource.tag, resource.tag + wcslen(resource.tag));
        SCOPED_TRACE(tag);
        // Lives for one round: the copy is unloaded and deleted before the next case starts, and
        // also when an ASSERT_ leaves the test early.
        CModuleCopy copy(resource.tag);
        ASSERT_TRUE(copy.copied());
        Bytes bytes;
        if (resource.present) bytes = resource.make(archive);
        ASSERT_TRUE(copy.SetSkinResource(resource.present ? &bytes : nullptr, archive));

        HMODULE module = copy.Load();
        ASSERT_NE(module, nullptr);
        // The copy really carries the changed resource.
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES");
        if (resource.present) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(SizeofResource(module, found), bytes.size());
        } else {
            EXPECT_EQ(found, nullptr);
            // Finding 102 shows that the update did take place and that only the id the module
            // asks for is gone.
            EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(102), L"ZIPRES"), nullptr);
        }

        // Taken after the load, so blocks the module allocates while starting up don't count
        // against the exports.
        long long live = OBSControl::GetLiveBlockCount();
        for (const Picture& picture : kPictures) {
            Answer a = Call(module, picture.exportName);
            ASSERT_TRUE(a.found) << picture.exportName;
            EXPECT_EQ(a.result, 0) << picture.exportName;
            EXPECT_EQ(a.buffer, nullptr) << picture.exportName;
            EXPECT_EQ(a.count, 0) << picture.exportName;
        }
        EXPECT_EQ(OBSControl::GetLiveBlockCount(), live);
    }
    OBSControl::UninstallCountingAllocator();
}

}  // namespace
