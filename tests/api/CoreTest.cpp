// Body encoding, the formatter, the code-page conversions (real code page 936)
// and the module's log lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <OBSApiControl.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "FormBody.h"
#include "FormatString.h"
#include "ModuleLog.h"
#include "TextCodec.h"
#include "Truncate.h"

namespace {

TEST(PercentEncodeTest, EncodesEveryByteButTheUnreservedOnes) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"50% off+", "50%25%20off%2B"},
        {"/?#[]@!$'()*,;", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
        {"\xE5\xBC\xA0", "%E5%BC%A0"},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
}

TEST(FormatStringTest, HasNoLengthLimit) {
    const std::string big(200000, 'x');
    const std::string text = FormatString("[%s|%d|%s]", big.c_str(), -42, "");
    EXPECT_EQ(text.size(), big.size() + 7);
    EXPECT_EQ(text, "[" + big + "|-42|]");
    EXPECT_EQ(FormatString("%s", "100%"), "100%");
    EXPECT_EQ(FormatString("%d%%", 5), "5%");
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(TextCodecTest, ConvertsThroughTheRealCodePages) {
    EXPECT_EQ(GetACP(), 936u) << "tests expect the Chinese ANSI code page";
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(Utf8ToAnsi(""), "");

    const std::string utf8 = "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0 abc";  // 张三丰 abc
    const std::string gbk = "\xD5\xC5\xC8\xFD\xB7\xE1 abc";
    EXPECT_EQ(Utf8ToWide(utf8), L"张三丰 abc");
    EXPECT_EQ(Utf8ToAnsi(utf8), gbk);
    EXPECT_EQ(AnsiToWide(gbk), L"张三丰 abc");
    EXPECT_EQ(WideToAnsi(L"张三丰 abc"), gbk);
    // A text is cut at its first NUL, like the C string it is converted as.
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), L"ab");
    const std::string long_text(100000, 'q');
    EXPECT_EQ(AnsiToWide(long_text), std::wstring(100000, L'q'));

    // A character outside the code page, here a supplementary one (U+E0007, a
    // surrogate pair), becomes the default character per UTF-16 unit, so the
    // ANSI text says that something was lost; a model of the code page that
    // drops such characters silently is wrong, not the conversion.
    const std::string withTag = "\xE5\x80\x80\xF3\xA0\x80\x87";  // U+5000 U+E0007
    EXPECT_EQ(Utf8ToWide(withTag), L"\x5000\xDB40\xDC07");
    EXPECT_EQ(Utf8ToAnsi(withTag), "\x82\x74??");
    EXPECT_EQ(AnsiToWide("\x82\x74??"), L"\x5000??");
    // The single bytes 0x80 and 0xFF are characters of the code page.
    EXPECT_EQ(AnsiToWide("\x80"), L"\x20AC");
    EXPECT_EQ(AnsiToWide("\xFF"), L"\xF8F5");
}

TEST(TruncateTest, TowardZeroAndOnlyWhatFitsAnInt) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        bool fits;
        int truncated;
    } cases[] = {
        {0.0f, true, 0},
        {2.99f, true, 2},
        {-2.99f, true, -2},
        {2147483520.0f, true, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, true, INT_MIN},
        {2147483648.0f, false, 0},
        {-2147483904.0f, false, 0},  // the next float below -2^31
        {kInf, false, 0},
        {-kInf, false, 0},
        {kNaN, false, 0},
    };
    for (const Case& c : cases) {
        int out = 7;
        EXPECT_EQ(TruncateToInt(c.value, out), c.fits) << c.value;
        EXPECT_EQ(out, c.fits ? c.truncated : 7) << c.value;
        EXPECT_EQ(TruncateToInt(c.value), c.truncated) << c.value;
    }
}

// The module's own lines carry one prefix and their level; a fixed line is
// written as it stands; a "%" is text, never a format; narrow text is ANSI.
TEST(ModuleLogTest, OwnLinesUnderOnePrefixFixedLinesAsTheyStand) {
    OBSControl::ClearLogLines();
    LogInfo(std::wstring(L"list follow start: 100% of 张三"));
    LogWarning(std::string("\xD5\xC5\xC8\xFD late"));  // 张三 in code page 936
    LogError(std::wstring(L"Play url empty."));
    LogModule(LogLevel::Error, std::string("%s%n"));
    LogLine(std::wstring(L"error token异常为空"));
    LogLine(std::string("a=1&b=50%"));
    const std::vector<std::wstring> expected = {
        L"VelaroPlugin list follow start: 100% of 张三",
        L"VelaroPlugin warning 张三 late",
        L"VelaroPlugin error Play url empty.",
        L"VelaroPlugin error %s%n",
        L"error token异常为空",
        L"a=1&b=50%",
    };
    EXPECT_EQ(OBSControl::GetLogLines(), expected);
    EXPECT_EQ(ModuleLogLine(LogLevel::Info, L"x"), std::wstring(kModuleLogPrefix) + L"x");
}

}  // namespace
