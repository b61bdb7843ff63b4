// The host's allocator, API object and console window services for the test
// host; each keeps what the plug-in did with it.
#pragma once

#include <OBSApi.h>

namespace msvchost {

// Counts blocks; a watched block tells when it is freed.
class CountingAlloc final : public Alloc {
public:
    // No block is watched until Watch is called; Free returns early on null, so the null start
    // value matches nothing.
    CountingAlloc() : m_live(0), m_total(0), m_watched(nullptr), m_watchedFreed(0) {}
    void* Allocate(size_t size) override;
    void* ReAllocate(void* block, size_t size) override;
    void Free(void* block) override;
    void ErrorTermination() override;

    LONG Live() const { return m_live; }
    LONG Total() const { return m_total; }
    // One block is watched at a time: a new call replaces the last one and clears its result.
    void Watch(void* block) {
        m_watched = block;
        m_watchedFreed = 0;
    }
    bool WatchedFreed() const { return m_watchedFreed != 0; }

private:
    // Free lowers m_live and leaves m_total alone, so comparing Live before and after a call shows
    // whether a block stayed allocated. Both change by interlocked operations, which keeps the
    // counts right across threads.
    volatile LONG m_live, m_total;
    void* volatile m_watched;
    volatile LONG m_watchedFreed;
};

// The fields hold the latest registration and sourceClasses the number of them, so a repeated one
// shows in the count.
class HostApi final : public APIInterface {
public:
    HWND mainWindow = nullptr;
    int sourceClasses = 0;
    wchar_t className[64] = {};
    wchar_t displayName[64] = {};
    OBSCREATEPROC create = nullptr;
    OBSCONFIGPROC configure = nullptr;

    HWND GetMainWindow() const override { return mainWindow; }
    CTSTR GetAppPath() const override { return L"."; }
    void EnterSceneMutex() override {}
    void LeaveSceneMutex() override {}
    void AddSourceClass(CTSTR name, CTSTR display, OBSCREATEPROC createProc, OBSCONFIGPROC configureProc) override;
};

class HostWndCallback final : public PluginWndCallback {
public:
    HWND captionWindow = nullptr;
    wchar_t caption[128] = {};
    int captions = 0;
    int buttons = 0;
    HWND buttonWindow = nullptr;
    wchar_t buttonName[64] = {};
    wchar_t buttonText[64] = {};
    RECT buttonRect = {};
    CAPTIONBUTTONPROC buttonClick = nullptr;
    void* buttonContext = nullptr;
    // Counts calls to RemoveCaptionButton and ShowConsole, which do nothing else here.
    int unexpected = 0;
    volatile LONG sizeChanges = 0;
    HWND volatile sizeChangeWindow = nullptr;

    void SetCaption(HWND console, CTSTR text) override;
    void RemoveCaptionButton(HWND, CTSTR) override { ++unexpected; }
    void AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                          void* context) override;
    void ShowConsole(HWND, bool) override { ++unexpected; }
    void OnSourceSizeChanged(HWND console) override;
};

}  // namespace msvchost
