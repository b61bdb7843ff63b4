#include "win32/HttpUrl.h"
#include "win32/Utf.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>

namespace {

using namespace std::string_literals;

struct Utf8Case {
    const char* label;
    std::string utf8;
    std::wstring wide;
};

TEST(Utf8ToWideTest, ConvertsEveryByteItIsGivenAndReplacesWhatIsNoUtf8) {
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"ascii", "abc", L"abc"},
        {"Chinese", "\xE5\xB0\x8F\xE6\x98\x8E", L"\x5C0F\x660E"},
        {"pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"NUL inside is kept", "a\0b"s, L"a\0b"s},
        {"stray continuation byte", "a\x80z", L"a\xFFFDz"},
        {"cut sequence at the end", "a\xE5\xB0", L"a\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
    };
    for (const Utf8Case& c : cases) {
        const std::wstring wide = win32::Utf8ToWide(c.utf8);
        // Wine and Windows differ on how many U+FFFD a damaged sequence gives;
        // what matters is that the text goes on after it and keeps its length bound.
        if (c.wide.find(L'\xFFFD') != std::wstring::npos) {
            EXPECT_NE(wide.find(L'\xFFFD'), std::wstring::npos) << c.label;
            EXPECT_EQ(wide.front(), c.wide.front()) << c.label;
            EXPECT_EQ(wide.back(), c.wide.back()) << c.label;
            EXPECT_LE(wide.size(), c.utf8.size()) << c.label;
        } else {
            EXPECT_EQ(wide, c.wide) << c.label;
        }
    }
    EXPECT_EQ(win32::Utf8ToWide(nullptr, 5), L"");
    EXPECT_EQ(win32::Utf8ToWide("abc", 0), L"");
    EXPECT_EQ(win32::Utf8ToWide("abc", static_cast<size_t>(INT_MAX) + 1), L"") << "too long for the call";
}

TEST(WideToUtf8Test, WritesPairsAsOneCharacterAndALoneHalfAsReplacement) {
    EXPECT_EQ(win32::WideToUtf8(L""), "");
    EXPECT_EQ(win32::WideToUtf8(L"\x5C0F\x660E"), "\xE5\xB0\x8F\xE6\x98\x8E");
    EXPECT_EQ(win32::WideToUtf8(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(win32::WideToUtf8(L"a\0b"s), "a\0b"s);
    EXPECT_EQ(win32::WideToUtf8(L"a\xD83Dz"), "a\xEF\xBF\xBDz") << "a high half with no low half";
    EXPECT_EQ(win32::WideToUtf8(L"a\xDE00"), "a\xEF\xBF\xBD") << "a low half alone at the end";
    EXPECT_EQ(win32::WideToUtf8(nullptr, 3), "");
    EXPECT_EQ(win32::WideToUtf8(L"abc", static_cast<size_t>(INT_MAX) / 4 + 1), "") << "result could not fit an int";

    const std::wstring mixed = L"\x738B\x82B3 Alice \xD83D\xDE00";
    EXPECT_EQ(win32::Utf8ToWide(win32::WideToUtf8(mixed)), mixed);
}

TEST(AnsiToWideTest, ReadsTheSystemCodePageUpToTheTerminator) {
    ASSERT_EQ(GetACP(), 936u) << "tests expect the Chinese ANSI code page";
    EXPECT_EQ(win32::AnsiToWide(nullptr), L"");
    EXPECT_EQ(win32::AnsiToWide(""), L"");
    EXPECT_EQ(win32::AnsiToWide("http://127.0.0.1/live"), L"http://127.0.0.1/live");
    EXPECT_EQ(win32::AnsiToWide("\xD0\xA1\xC3\xF7"), L"\x5C0F\x660E") << "two characters in code page 936";
    EXPECT_EQ(win32::AnsiToWide("ab\0cd"), L"ab");
}

struct UrlCase {
    const wchar_t* url;
    bool ok;
    bool secure;
    const wchar_t* host;
    unsigned short port;
    const wchar_t* path;
};

TEST(SplitHttpUrlTest, GivesWinHttpItsHostPortAndPathWithTheQuery) {
    const UrlCase cases[] = {
        {L"http://127.0.0.1:8080/live/1.mjpg", true, false, L"127.0.0.1", 8080, L"/live/1.mjpg"},
        {L"https://example.test/api?x=1&y=2", true, true, L"example.test", 443, L"/api?x=1&y=2"},
        {L"http://example.test", true, false, L"example.test", 80, L"/"},
        {L"ftp://example.test/file", false, false, L"", 0, L""},
        {L"http://", false, false, L"", 0, L""},
        {L"no address", false, false, L"", 0, L""},
        {L"", false, false, L"", 0, L""},
    };
    for (const UrlCase& c : cases) {
        win32::HttpUrl parts;
        ASSERT_EQ(win32::SplitHttpUrl(c.url, parts), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(parts.secure, c.secure) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
    // WinHTTP would read only up to a NUL and reach another address.
    win32::HttpUrl parts;
    EXPECT_FALSE(win32::SplitHttpUrl(L"http://good.test/\0http://evil.test/"s, parts));
}

}  // namespace
