// The help page: which address is opened, that only web addresses reach the
// shell, and the two ways the streamer asks for it.
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include "HelpPage.h"
#include "LinkMessages.h"

using namespace console_testing;

TEST(HelpPage, OnlyHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        const wchar_t* address;
        bool openable;
    } cases[] = {
        {L"http://help.example/a.html", true},
        {L"HTTPS://HELP.EXAMPLE/", true},
        {L"HtTp://h", true},
        {L"https://h/path?q=1&r=%E4%BD%A0", true},
        {L"", false},
        {L"file:///C:/Windows/notepad.exe", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"javascript:alert(1)", false},
        {L"ftp://help.example/", false},
        {L"mailto:a@b", false},
        {L"http:/h", false},
        {L"http://", false},
        {L"https:///etc", false},
        {L" http://h", false},
        {L"http://h/a b", false},
        {L"http://h/\" --new-window file:///C:/", false},
        {L"http://h/\ta", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableWebAddress(c.address), c.openable) << c.address;
}

class HelpPageTest : public ConsoleTest {
protected:
    void TearDown() override {
        TavrelHelpSetPluginConfig("videoPluginClass", nullptr);
        ConsoleTest::TearDown();
    }
    const CaptionButton* HelpButton() const {
        for (const CaptionButton& button : m_host.buttons)
            if (button.name == L"btn_help") return &button;
        return nullptr;
    }
};

TEST_F(HelpPageTest, TheConfiguredAddressElseTheDefaultPageOnTheConfiguredHost) {
    struct Case {
        const char* config;  // "videoPluginClass" of the helper's configuration
        std::wstring address;
    } cases[] = {
        {nullptr, L"https://" + std::wstring(L"www.velaro.example") + L"/course-technology6.html"},
        {R"({"helpUrl":"http://help.example/co-hosting.html"})", L"http://help.example/co-hosting.html"},
        {R"({"helpUrl":"","helpHost":"docs.example.org"})", L"https://docs.example.org/course-technology6.html"},
        {R"({"helpUrl":"http://a.example/","helpHost":"docs.example.org"})", L"http://a.example/"},
    };
    const CaptionButton* button = HelpButton();
    ASSERT_NE(button, nullptr);
    for (const Case& c : cases) {
        TavrelHelpSetPluginConfig("videoPluginClass", c.config);
        EXPECT_EQ(HelpPageAddress(), c.address);
        ClearOpenedHelpPages();
        button->click(1, L"btn_help");
        EXPECT_EQ(OpenedHelpPages(), std::vector<std::wstring>{c.address});
    }
}

TEST_F(HelpPageTest, TheCaptionButtonAndThePanelsLinkOpenTheHelpPage) {
    const CaptionButton* button = HelpButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->console, m_hwnd);
    EXPECT_EQ(button->text, L"使用帮助");
    const RECT expected = {206, 10, 264, 34};
    EXPECT_TRUE(EqualRect(&button->rect, &expected));
    EXPECT_EQ(button->context, static_cast<void*>(m_console));
    button->click(0, L"btn_help");  // not a click
    button->click(1, L"btn_other");
    EXPECT_TRUE(OpenedHelpPages().empty());

    PostMessageW(m_hwnd, WM_LINK_PLATFORM_STATE, 1, 0);
    Drain();
    Capture(m_hwnd);  // laid out
    Click(m_hwnd, Center(Find(L"btn_not_support_help")));
    EXPECT_EQ(OpenedHelpPages().size(), 1u);
}

TEST_F(HelpPageTest, AnAddressThatIsNoWebPageIsRefusedAndLogged) {
    TavrelHelpSetPluginConfig("videoPluginClass", R"({"helpUrl":"file:///C:/Windows/system32/calc.exe"})");
    OBSControl::ClearLogLines();
    const CaptionButton* button = HelpButton();
    ASSERT_NE(button, nullptr);
    button->click(1, L"btn_help");
    EXPECT_TRUE(OpenedHelpPages().empty());
    int refusals = 0;
    for (const std::wstring& line : OBSControl::GetLogLines()) {
        if (line.find(L"calc.exe") != std::wstring::npos) {
            EXPECT_EQ(line.rfind(L"error ", 0), 0u) << line;
            ++refusals;
        }
    }
    EXPECT_EQ(refusals, 1);
}
