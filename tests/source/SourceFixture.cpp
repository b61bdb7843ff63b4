/*
 * Sets up and takes down the surroundings a source needs to run inside a test, and gives helpers
 * to make, feed and draw one. A test builds settings with NewItemData, makes a source on them,
 * hands it pictures with Deliver, then calls DrawFrame, which keeps a copy of the frame for Pixel
 * to read. The scripted service is shared between tests, so SetUp resets it. Sources can leave
 * threads running, so TearDown waits for these before it removes what they use.
 */
#include "SourceFixture.h"

#include <TavrelHelpControl.h>

#include "ModulePackage.h"
#include "ModuleState.h"

#include <string>

CScriptedService& SourceTest::Service() {
    // Made on first use and never deleted, so no destructor runs for it at program exit.
    static CScriptedService* service = new CScriptedService;
    return *service;
}

void SourceTest::SetUp() {
    ASSERT_TRUE(OBSControl::InstallSoftwareGraphics(kFrameWidth, kFrameHeight));
    OBSControl::SetPushing(false);
    OBSControl::SetStreamPlatform(ePlatform_Velaro);
    OBSControl::RecordMessageBoxes(true);
    ASSERT_TRUE(OpenModulePackage(nullptr));
    Module().wndCallback = &m_wndCallback;

    CScriptedService& service = Service();
    service.ResetToIdle();
    TavrelHelpInstall(nullptr);  // no settings file: everything is set below
    TavrelHelpSetIdentity("10001", "20002");
    TavrelHelpSetApiBase(service.Base().c_str());
    TavrelHelpSetTimeouts(TavrelHelpTimeouts{2000, 2000, 2000, 2000, 4000});

    m_console.reset(new CMessageRecorder);
    m_scene.reset(new XConfig);
}

void SourceTest::TearDown() {
    m_sources.clear();
    // A switch-off still on its way uses the test's clock and service.
    EXPECT_TRUE(WaitUntil([] { return OBSControl::CountRunningThreads() == 0; })) << "the sessions' threads end";
    // Only now, as WaitUntil above pumps m_console.
    m_console.reset();
    m_scene.reset();
    Module().wndCallback = nullptr;
    OBSControl::SetPushing(false);
    OBSControl::SetStreamPlatform(ePlatform_Velaro);
    OBSControl::UninstallSoftwareGraphics();
}

XElement* SourceTest::NewItemData(int width, int height, float left, float top, float right, float bottom) {
    XElement* item = m_scene->GetRootElement()->CreateElement(L"item");
    XElement* data = item->CreateElement(L"data");
    data->SetInt(L"width", width);
    data->SetInt(L"height", height);
    data->SetFloat(L"crop.left", left);
    data->SetFloat(L"crop.top", top);
    data->SetFloat(L"crop.right", right);
    data->SetFloat(L"crop.bottom", bottom);
    return data;
}

CVelaroSource* SourceTest::MakeSource(XElement* data) {
    m_sources.emplace_back(new CVelaroSource(data));
    return m_sources.back().get();
}

void SourceTest::DrawFrame(CVelaroSource* source, float x, float y, float cx, float cy) {
    OBSControl::ClearFrame(kCleared);
    source->Draw(Vect2(x, y), Vect2(cx, cy));
    m_pixels = OBSControl::GetFramePixels();
}

DWORD SourceTest::Pixel(unsigned x, unsigned y) {
    // 0xDEADBEEF is none of the fixture's colours, so a position outside the frame or a missing
    // frame fails the comparison.
    if (x >= kFrameWidth || y >= kFrameHeight || m_pixels.size() != kFrameWidth * kFrameHeight) return 0xDEADBEEF;
    return m_pixels[y * kFrameWidth + x];
}

void SourceTest::Deliver(CVelaroSource* source, int width, int height, DWORD argb) {
    // For 0xFF10C020 each pixel becomes the bytes 10 C0 20 FF, and 8 x 6 pixels make 192 bytes.
    std::vector<unsigned char> picture(size_t(width) * height * 4);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i + 0] = (argb >> 16) & 0xFF;  // R, G, B, A: the player's layout
        picture[i + 1] = (argb >> 8) & 0xFF;
        picture[i + 2] = argb & 0xFF;
        picture[i + 3] = (argb >> 24) & 0xFF;
    }
    source->OnVideoFrame(picture.data(), static_cast<int>(picture.size()));
}

bool SourceTest::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    // Checked before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        m_console->Pump();
        Sleep(10);
    }
    return true;
}
