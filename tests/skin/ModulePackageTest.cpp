// The module package read from the skin resource of the built module: wide
// entry names, the host allocator, and the placeholder picture's stream.
#include <windows.h>
#include <objidl.h>

#include "ModulePackage.h"
#include "OBSApi.h"
#include "OBSApiControl.h"
#include "SkinFiles.h"

#include <gtest/gtest.h>

using skinfiles::Bytes;

namespace {

std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"VelaroPlugin.dll";
}

class ModulePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        OBSControl::InstallCountingAllocator();
        // Only the module's resources are wanted here, not its start-up.
        m_module = LoadLibraryExW(ModulePath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr);
        ASSERT_TRUE(OpenModulePackage(m_module));
        m_live = OBSControl::GetLiveBlockCount();
    }
    void TearDown() override {
        CloseModulePackage();
        EXPECT_FALSE(IsModulePackageOpen());
        if (m_module) FreeLibrary(m_module);
        // The package's own copy of the resource went back as well.
        EXPECT_LT(OBSControl::GetLiveBlockCount(), m_live);
        OBSControl::UninstallCountingAllocator();
    }

    // Reads and frees, checking that nothing stays allocated.
    bool Read(const wchar_t* name, Bytes* out) {
        BYTE* data = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(0xBAD0));
        int size = 0x7777;
        long long live = OBSControl::GetLiveBlockCount();
        bool ok = ReadPackageEntry(name, &data, &size);
        if (ok) {
            EXPECT_NE(data, nullptr);
            out->assign(data, data + size);
            Free(data);
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
        }
        EXPECT_EQ(OBSControl::GetLiveBlockCount(), live);
        return ok;
    }

    HMODULE m_module = nullptr;
    long long m_live = 0;
};

TEST_F(ModulePackageTest, WideNamesInAnySeparatorOrCaseReadTheSameEntry) {
    Bytes expected;
    ASSERT_TRUE(skinfiles::ReadFile(skinfiles::SourcePath("default/add_normal.png"), &expected));
    for (const wchar_t* name : {L"default\\add_normal.png", L"default/add_normal.png", L"DEFAULT\\ADD_NORMAL.PNG"}) {
        Bytes bytes;
        ASSERT_TRUE(Read(name, &bytes));
        EXPECT_EQ(bytes, expected);
        EXPECT_TRUE(skinfiles::IsPng(bytes.data(), bytes.size()));
    }
    Bytes shadow, shadowSource;
    ASSERT_TRUE(skinfiles::ReadFile(skinfiles::SourcePath("default/shadow_bk.png"), &shadowSource));
    ASSERT_TRUE(Read(L"default\\shadow_bk.png", &shadow));
    EXPECT_EQ(shadow, shadowSource);
}

TEST_F(ModulePackageTest, MissingNamesAndAClosedPackageFailWithEmptyOuts) {
    Bytes bytes;
    // A name outside ASCII goes through the ANSI code page and is simply not found.
    for (const wchar_t* name : {L"default\\missing.png", L"", L"default\\", L"default\\添加.png"}) {
        EXPECT_FALSE(Read(name, &bytes));
    }
    EXPECT_FALSE(Read(nullptr, &bytes));

    BYTE* data = nullptr;
    EXPECT_FALSE(ReadPackageEntry(L"default\\add_normal.png", &data, nullptr));
    EXPECT_EQ(data, nullptr);

    CloseModulePackage();
    EXPECT_FALSE(IsModulePackageOpen());
    EXPECT_FALSE(Read(L"default\\add_normal.png", &bytes));
    IStream* stream = reinterpret_cast<IStream*>(static_cast<uintptr_t>(0xBAD0));
    EXPECT_FALSE(OpenPackageEntryStream(&stream));
    EXPECT_EQ(stream, nullptr);
}

TEST_F(ModulePackageTest, AModuleWithoutTheResourceLeavesThePackageClosed) {
    // The test program itself carries no skin.
    EXPECT_FALSE(OpenModulePackage(nullptr));
    EXPECT_FALSE(IsModulePackageOpen());
    Bytes bytes;
    EXPECT_FALSE(Read(L"default\\add_normal.png", &bytes));
    // And opening the real one again works after that.
    EXPECT_TRUE(OpenModulePackage(m_module));
    EXPECT_TRUE(Read(L"default\\add_normal.png", &bytes));
}

TEST_F(ModulePackageTest, PlaceholderStreamHoldsThePictureAndFreesItself) {
    Bytes expected;
    ASSERT_TRUE(skinfiles::ReadFile(skinfiles::SourcePath("default/bk_default.png"), &expected));
    long long live = OBSControl::GetLiveBlockCount();
    IStream* stream = nullptr;
    ASSERT_TRUE(OpenPackageEntryStream(&stream));
    ASSERT_NE(stream, nullptr);
    // The entry buffer was handed back once copied into the stream's memory.
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), live);

    STATSTG stat = {};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, expected.size());
    Bytes bytes(expected.size() + 16);
    ULONG read = 0;
    ASSERT_TRUE(SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)));
    bytes.resize(read);
    EXPECT_EQ(bytes, expected);

    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), expected.size());
    EXPECT_EQ(stream->Release(), 0u);
}

}  // namespace
