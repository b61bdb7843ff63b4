// What the source tests stand on: the software graphics system of the host
// library, the test program's own skin package (see make_fixture_skin.py), a
// real hidden window as the console, the scripted service through the real
// helper library, and sources made on settings elements of a scene item.
#pragma once

#include <gtest/gtest.h>

#include <OBSApiControl.h>

#include <functional>
#include <memory>
#include <vector>

#include "MessageRecorder.h"
#include "ScriptedService.h"
#include "VelaroSource.h"

// Colours of the fixture's placeholder picture and of the backdrop over a
// cleared frame, as frame words (0xAARRGGBB).
const DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF,
            kBackdrop = 0x8F000000, kCleared = 0x00000000;

class RecordingWndCallback : public PluginWndCallback {
public:
    void SetCaption(HWND, CTSTR) override {}
    void RemoveCaptionButton(HWND, CTSTR) override {}
    void AddCaptionButton(HWND, CTSTR, CTSTR, const RECT&, CAPTIONBUTTONPROC, void*) override {}
    void ShowConsole(HWND, bool) override {}
    void OnSourceSizeChanged(HWND console) override { sizeChanges.push_back(console); }
    std::vector<HWND> sizeChanges;
};

class SourceTest : public ::testing::Test {
protected:
    static const unsigned kFrameWidth = 400;
    static const unsigned kFrameHeight = 300;

    void SetUp() override;
    void TearDown() override;

    // A new item's "data" element with these native size and margins.
    XElement* NewItemData(int width, int height, float left = 0, float top = 0, float right = 0, float bottom = 0);
    CVelaroSource* MakeSource(XElement* data);

    DWORD Pixel(unsigned x, unsigned y);
    void DrawFrame(CVelaroSource* source, float x, float y, float cx, float cy);
    // A picture of the source's size in one colour, as the player delivers it.
    void Deliver(CVelaroSource* source, int width, int height, DWORD argb);

    bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
    static CScriptedService& Service();

    std::unique_ptr<XConfig> m_scene;
    std::vector<std::unique_ptr<CVelaroSource>> m_sources;
    std::unique_ptr<CMessageRecorder> m_console;
    RecordingWndCallback m_wndCallback;
    std::vector<DWORD> m_pixels;
};
