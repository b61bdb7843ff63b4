// The settings tree and its file: everything written comes back, broken files
// load what they can.
#include "OBSApi.h"

#include <gtest/gtest.h>

#include "TestText.h"

#include <climits>
#include <fstream>
#include <string>

namespace {

// Only makes the name and removes an old file of that name; it creates nothing. The missing-file
// test relies on this, and the process id keeps parallel runs apart.
std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"obsapi_tests_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
    DeleteFileW(path.c_str());
    return path;
}

// Binary mode writes line feeds as they are, and the string's own length lets zero bytes through.
// The broken-file test later compares the file with the same bytes.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names and values that a line-based format could mistake for its own syntax.
const wchar_t* const kAwkward[] = {
    L"双屏互动 连线中",
    L"",
    L"a=b=c",
    L" leading and trailing ",
    L"[not a child",
    L"]",
    L"#not a comment",
    L"back\\slash \\n not a newline",
    L"line\nbreak\r\nand\ttab",
    L"\x01\x1F\x7F control",
    L"\U0001F600 pair and \xD800 lone \xDC00 halves",
    L"\\u0041 literal escape",
};

// Each awkward string serves as an item name, as a value and as an element name. Values are
// shifted by one place: item 0 holds string 1, and the last of the 12 wraps round to string 0.
TEST(Settings, EveryNameAndValueSurvivesTheFile) {
    std::wstring path = TempPath(L"roundtrip.txt");
    {
        // This tree is gone at the end of the block, so what is checked afterwards can only come
        // from the file.
        XConfig config;
        XElement* root = config.GetRootElement();
        XElement* data = root->CreateElement(L"data");
        for (size_t i = 0; i < std::size(kAwkward); ++i) {
            data->SetString(kAwkward[i], kAwkward[(i + 1) % std::size(kAwkward)]);
            root->CreateElement(kAwkward[i])->SetInt(L"index", static_cast<int>(i));
        }
        // The magnitude of INT_MIN does not fit an int, so a reader that parses the digits first
        // and negates afterwards would fail here.
        data->SetInt(L"min", INT_MIN);
        data->SetInt(L"max", INT_MAX);
        // 0.1f has no exact binary form, and the tiny value would turn into zero with a fixed
        // number of decimals. Both must compare equal after the trip through text.
        data->SetFloat(L"tenth", 0.1f);
        data->SetFloat(L"tiny", -3.25e-20f);
        data->CreateElement(L"nested")->CreateElement(L"deeper")->SetString(L"k", L"v");
        ASSERT_TRUE(config.SaveAs(path.c_str()));
    }
    EXPECT_NE(testing_support::ReadFileBytes(path).find("\xE5\x8F\x8C\xE5\xB1\x8F\xE4\xBA\x92\xE5\x8A\xA8"),
              std::string::npos)
        << "Chinese text is stored as UTF-8";

    XConfig config;
    ASSERT_TRUE(config.Open(path.c_str()));
    XElement* root = config.GetRootElement();
    // One element for data and one for each awkward name, 13 in all.
    ASSERT_EQ(root->NumElements(), 1 + std::size(kAwkward));
    XElement* data = root->GetElement(L"data");
    ASSERT_NE(data, nullptr);
    for (size_t i = 0; i < std::size(kAwkward); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(data->HasItem(kAwkward[i]));
        EXPECT_EQ(std::wstring(data->GetString(kAwkward[i])), kAwkward[(i + 1) % std::size(kAwkward)]);
        // Positions follow the order of creation. data was created first and has 0, so the child
        // for string i is at i + 1.
        XElement* child = root->GetElementByID(static_cast<unsigned>(i + 1));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(std::wstring(child->GetName()), kAwkward[i]);
        EXPECT_EQ(child->GetInt(L"index", -1), static_cast<int>(i));
        EXPECT_EQ(child->GetParent(), root);
    }
    EXPECT_EQ(data->GetInt(L"min"), INT_MIN);
    EXPECT_EQ(data->GetInt(L"max"), INT_MAX);
    EXPECT_EQ(data->GetFloat(L"tenth"), 0.1f);
    EXPECT_EQ(data->GetFloat(L"tiny"), -3.25e-20f);
    // The check for a missing nested element turns a failure into a failed assertion instead of a
    // null dereference.
    XElement* deeper = data->GetElement(L"nested") ? data->GetElement(L"nested")->GetElement(L"deeper") : nullptr;
    ASSERT_NE(deeper, nullptr);
    EXPECT_STREQ(deeper->GetString(L"k"), L"v");

    // Saving what was read gives the same file.
    std::string first = testing_support::ReadFileBytes(path);
    // Save writes to the path given to Open, so the old bytes have to be read before it. Equal
    // bytes mean that order and number formatting are stable.
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(testing_support::ReadFileBytes(path), first);
    DeleteFileW(path.c_str());
}

TEST(Settings, ElementsAndValuesInMemory) {
    XConfig config;
    XElement* root = config.GetRootElement();
    XElement* data = root->CreateElement(L"data");
    EXPECT_EQ(root->GetElement(L"data"), data);
    EXPECT_EQ(root->GetElement(L"data"), data) << "the same object on every call";
    // Creating a name that exists adds a sibling; it does not return the first element.
    XElement* second = root->CreateElement(L"data");
    EXPECT_NE(second, data);
    EXPECT_EQ(root->GetElement(L"data"), data) << "the first child of that name";
    EXPECT_EQ(root->GetElement(L"missing"), nullptr);
    EXPECT_EQ(root->GetElement(nullptr), nullptr);

    EXPECT_EQ(data->GetInt(L"width", 640), 640);
    EXPECT_EQ(data->GetFloat(L"crop.left", 1.5f), 1.5f);
    EXPECT_EQ(data->GetString(L"name"), nullptr);
    EXPECT_STREQ(data->GetString(L"name", L"def"), L"def");

    data->SetInt(L"width", 1280);
    // Setting an item again replaces its value, so 1920 is read back and not 1280.
    data->SetInt(L"width", 1920);
    EXPECT_EQ(data->GetInt(L"width", 0), 1920);
    data->SetString(L"text", L"not a number");
    // Text that is not a number is treated like a missing item: the caller's default comes back.
    EXPECT_EQ(data->GetInt(L"text", 7), 7);
    EXPECT_EQ(data->GetFloat(L"text", 2.5f), 2.5f);
    data->SetFloat(L"cx", 320.75f);
    EXPECT_EQ(data->GetFloat(L"cx"), 320.75f);
    EXPECT_EQ(data->GetInt(L"cx"), 320) << "a float reads as its whole part";
    data->SetInt(L"x", 12);
    EXPECT_EQ(data->GetFloat(L"x"), 12.0f);

    data->RemoveItem(L"x");
    EXPECT_FALSE(data->HasItem(L"x"));
    EXPECT_TRUE(root->RemoveElement(data));
    EXPECT_FALSE(root->RemoveElement(data));
    // With the first data element removed, the lookup by name now finds its sibling.
    EXPECT_EQ(root->GetElement(L"data"), second);
}

// A missing file is no error, unlike a broken one: Open succeeds and remembers the path, and Save
// then creates the file there.
TEST(Settings, MissingFileIsAnEmptyTreeThatSaveCreates) {
    std::wstring path = TempPath(L"missing.txt");
    XConfig config;
    ASSERT_TRUE(config.Open(path.c_str()));
    EXPECT_EQ(config.GetRootElement()->NumElements(), 0u);
    config.GetRootElement()->CreateElement(L"scene")->SetInt(L"n", 1);
    ASSERT_TRUE(config.Save());

    XConfig again;
    ASSERT_TRUE(again.Open(path.c_str()));
    ASSERT_NE(again.GetRootElement()->GetElement(L"scene"), nullptr);
    EXPECT_EQ(again.GetRootElement()->GetElement(L"scene")->GetInt(L"n"), 1);
    DeleteFileW(path.c_str());

    // Neither Open nor SaveAs has given this one a path.
    XConfig unbound;
    EXPECT_FALSE(unbound.Save()) << "no file to save to";
}

// Open returns false for each of these texts but still leaves a usable root with the parts it
// could read.
TEST(Settings, BrokenFilesLoadWhatTheyCan) {
    struct Case {
        // Holds its length, because the last case begins with a zero byte that would end a C
        // string at once.
        std::string text;
        const wchar_t* survivingItem;   // in the root, or null
        const wchar_t* survivingChild;  // child of the root holding "b", or null
    };
    // In the first case the text stops while x is open, yet x keeps b=2. In the second the two
    // extra closing brackets are ignored at the root, so x still becomes a child of the root.
    const Case cases[] = {
        {"a=1\n[x\nb=2\n", L"a", L"x"},           // ends inside an element
        {"a=1\n]\n]\n[x\nb=2\n]\n", L"a", L"x"},  // closes more than it opened
        {"a=1\nno equals sign\n[x\nb=2\n]\n", L"a", L"x"},
        {"a=1\n[x\nb=2\n]\nc=bad \\q escape\n", L"a", L"x"},
        {"a=1\n[x\nb=2\n]\nc=\xFF\xFE\xC0 not UTF-8\n", L"a", L"x"},
        {std::string("\x00\x01\x02\x03\xFF\xFF", 6), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one name, so each has to start without the previous file.
        std::wstring path = TempPath(L"broken.txt");
        WriteBytes(path, c.text);
        XConfig config;
        EXPECT_FALSE(config.Open(path.c_str()));
        XElement* root = config.GetRootElement();
        ASSERT_NE(root, nullptr);
        if (c.survivingItem) {
            EXPECT_EQ(root->GetInt(c.survivingItem), 1);
        }
        if (c.survivingChild) {
            ASSERT_NE(root->GetElement(c.survivingChild), nullptr);
            EXPECT_EQ(root->GetElement(c.survivingChild)->GetInt(L"b"), 2);
        }
        // Saving keeps the unreadable original aside instead of losing it.
        ASSERT_TRUE(config.Save());
        // The suffix goes after the full name, giving a file that ends in broken.txt.broken.
        std::wstring aside = path + L".broken";
        EXPECT_EQ(testing_support::ReadFileBytes(aside), c.text);
        XConfig reread;
        // Unlike the first Open this one must succeed: what Save wrote is well-formed, even though
        // the tree came from a damaged file.
        EXPECT_TRUE(reread.Open(path.c_str()));
        DeleteFileW(path.c_str());
        DeleteFileW(aside.c_str());
    }
}

}  // namespace
