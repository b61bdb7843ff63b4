// The version resource of every module we ship, read back the way the file
// properties page and a support engineer read it (the version API), and the
// programs' --version. The modules of the plug-in are read from the staged
// files that the setup program and the zip are made of: stripping them must
// keep the resource.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using testing_support::BinFolder;

// The project version from the top CMakeLists.txt, handed in by the build.
const WORD kMajor = VELARO_TEST_VERSION_MAJOR, kMinor = VELARO_TEST_VERSION_MINOR, kPatch = VELARO_TEST_VERSION_PATCH,
           kTweak = VELARO_TEST_VERSION_TWEAK;
// The text form of the same version. The string entries are compared with this, the binary fields
// with the four numbers above, so both have to come from one source in the build.
const std::wstring kVersion = VELARO_TEST_VERSION;

const WORD kChineseSimplified = 0x0804;  // 2052
const WORD kUtf16 = 1200;

// BinFolder() has to end in a backslash, because names are simply appended to it.
// VELARO_TEST_PACKAGE must be a string literal, since it is joined to its neighbours at compile
// time.
std::wstring PackageFolder() { return BinFolder() + L"..\\stage\\" VELARO_TEST_PACKAGE L"\\"; }

// One file to check and what its resource must say: fileName is compared with OriginalFilename,
// fileType with the type in the fixed block.
struct ShippedModule {
    std::wstring path;
    const wchar_t* fileName;
    DWORD fileType;
};

// Two tests walk this list, so a new module is covered by both once it is added here.
std::vector<ShippedModule> ShippedModules() {
    return {
        {PackageFolder() + L"VelaroPlugin.dll", L"VelaroPlugin.dll", VFT_DLL},
        {PackageFolder() + L"VelaroPlugin\\RVPlayer.dll", L"RVPlayer.dll", VFT_DLL},
        {BinFolder() + L"OBSApi.dll", L"OBSApi.dll", VFT_DLL},
        {BinFolder() + L"TavrelHelp.dll", L"TavrelHelp.dll", VFT_DLL},
        {BinFolder() + L"velaro-host.exe", L"velaro-host.exe", VFT_APP},
        {BinFolder() + L"live-service.exe", L"live-service.exe", VFT_APP},
    };
}

// Holds a copy of one file's version resource. Fixed() answers a pointer into that copy, valid
// only while this object lives; Text() and Translations() answer copies of their own.
class VersionBlock {
public:
    explicit VersionBlock(const std::wstring& path) {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // Size 0 means that no version information could be read. The block then stays empty, and
        // every reader below gives its "absent" answer.
        if (size == 0) return;
        m_block.resize(size);
        // A failed read must not leave a zero-filled block behind, or Present() would answer true.
        if (!GetFileVersionInfoW(path.c_str(), 0, size, m_block.data())) m_block.clear();
    }
    bool Present() const { return !m_block.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* data = nullptr;
        UINT length = 0;
        // The key "\" names the root, which is the fixed binary block. A shorter answer is refused
        // so that no field is read past its end.
        if (!Query(L"\\", &data, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(data);
    }
    // Language and code page pairs of \VarFileInfo\Translation.
    std::vector<std::pair<WORD, WORD>> Translations() const {
        std::vector<std::pair<WORD, WORD>> pairs;
        void* data = nullptr;
        UINT length = 0;
        if (!Query(L"\\VarFileInfo\\Translation", &data, &length)) return pairs;
        const WORD* words = static_cast<const WORD*>(data);
        // The length is in bytes: 4 bytes are two words and give one pair. With 6 bytes the third
        // word has no partner, as 2 + 1 < 3 fails, and is left out.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) pairs.emplace_back(words[i], words[i + 1]);
        return pairs;
    }
    // The string of the Simplified Chinese, UTF-16 table; "<missing>" when absent.
    std::wstring Text(const wchar_t* name) const {
        wchar_t key[128];
        // The table's name is the language and the code page as four hex digits each. 0x0804 and
        // 1200 (0x04b0) make \StringFileInfo\080404b0\FileVersion.
        swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", kChineseSimplified, kUtf16, name);
        void* data = nullptr;
        UINT length = 0;
        if (!Query(key, &data, &length) || !data) return L"<missing>";
        const wchar_t* text = static_cast<const wchar_t*>(data);
        // For strings the length counts characters and can include the final null. Stopping at the
        // first null keeps it out of the result, which would otherwise compare unequal to the
        // plain text.
        return std::wstring(text, wcsnlen(text, length));
    }

private:
    bool Query(const wchar_t* key, void** data, UINT* length) const {
        return !m_block.empty() && VerQueryValueW(const_cast<unsigned char*>(m_block.data()), key, data, length) != 0;
    }
    std::vector<unsigned char> m_block;
};

TEST(VersionResource, EveryShippedModuleCarriesTheProjectVersion) {
    std::wstring productName;
    for (const ShippedModule& module : ShippedModules()) {
        SCOPED_TRACE(module.path);
        VersionBlock block(module.path);
        // ASSERT ends the whole test at this module, since nothing further can be read; the EXPECT
        // lines below report and carry on.
        ASSERT_TRUE(block.Present());

        const VS_FIXEDFILEINFO* fixed = block.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(kMinor, kMajor)));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(kTweak, kPatch)));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(fixed->dwFileType, module.fileType);

        // Exactly one pair is allowed: a second translation fails the test as much as a wrong one.
        EXPECT_EQ(block.Translations(), (std::vector<std::pair<WORD, WORD>>{{kChineseSimplified, kUtf16}}));
        EXPECT_EQ(block.Text(L"FileVersion"), kVersion);
        EXPECT_EQ(block.Text(L"ProductVersion"), kVersion);
        EXPECT_EQ(block.Text(L"OriginalFilename"), module.fileName);
        std::wstring description = block.Text(L"FileDescription");
        EXPECT_FALSE(description.empty() || description == L"<missing>");
        // One product name for everything, with its Chinese intact.
        std::wstring name = block.Text(L"ProductName");
        EXPECT_NE(name.find(L"双屏互动"), std::wstring::npos) << name.size();
        // The first module with a name sets the reference, and each later one must equal it.
        if (productName.empty()) productName = name;
        EXPECT_EQ(name, productName);
    }
}

// The resource is filed under the product's language, so a lookup for that
// language finds it without falling back.
TEST(VersionResource, IsFiledUnderSimplifiedChinese) {
    for (const ShippedModule& module : ShippedModules()) {
        SCOPED_TRACE(module.path);
        // Loaded as a data file, the module runs no entry point and needs none of its imports, so
        // programs and libraries can be read alike.
        HMODULE image = LoadLibraryExW(module.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        // Type 16 is RT_VERSION. The language macro yields 0x0804, the same value as
        // kChineseSimplified.
        EXPECT_NE(FindResourceExW(image, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(VS_VERSION_INFO),
                                  MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)),
                  nullptr);
        FreeLibrary(image);
    }
}

// Only the product version is checked here, as numbers and as text; the setup program is not in
// ShippedModules().
TEST(VersionResource, TheSetupProgramNamesItsVersion) {
    std::wstring setup = BinFolder() + L"..\\dist\\" VELARO_TEST_PACKAGE L"-setup.exe";
    VersionBlock block(setup);
    ASSERT_TRUE(block.Present()) << "no version resource in the setup program";
    const VS_FIXEDFILEINFO* fixed = block.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(kMinor, kMajor)));
    EXPECT_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(MAKELONG(kTweak, kPatch)));
    EXPECT_EQ(block.Text(L"ProductVersion"), kVersion);
}

// Runs the program with a pipe for its standard output; its exit code, or
// a number above 999 when it could not be run to its end.
DWORD RunForOutput(const std::wstring& program, const std::wstring& arguments, std::string& output) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 1000;
    // Both ends were created inheritable. The child is to get only the write end, so the read end
    // is taken out again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a string of its own. The quotes
    // keep a path with spaces in one piece.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, BinFolder().c_str(),
                                  &startup, &process);
    // The child has its own copy by now. While this one stayed open, the read loop below would
    // never see the pipe end. It is closed before the check so that a failed start releases it
    // too.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return 1001;
    }
    // The pipe is emptied before the wait: a child that filled it would block in its write and
    // never exit.
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(readEnd);
    // Stays 1002 when the program is still running 30 seconds after its output ended. The 1003
    // below is only the exit status given to the stopped process.
    DWORD code = 1002;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1003);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(VersionOption, TheHostAndTheServicePrintTheProjectVersion) {
    // Copying character by character keeps the text only when it is ASCII, as digits and dots are.
    std::string narrow(kVersion.begin(), kVersion.end());
    struct Case {
        const wchar_t* program;
        std::string expected;
    } cases[] = {
        {L"velaro-host.exe", "velaro-host " + narrow + "\n"},
        {L"live-service.exe", "live-service " + narrow + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::string output;
        EXPECT_EQ(RunForOutput(BinFolder() + c.program, L"--version", output), 0u);
        // A program that writes in text mode ends its line with "\r\n". Dropping the first '\r'
        // lets both forms match the expected "\n".
        if (!output.empty() && output.find("\r\n") != std::string::npos) output.erase(output.find('\r'), 1);
        EXPECT_EQ(output, c.expected);
    }
}

}  // namespace
