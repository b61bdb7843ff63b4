// The image source of the class "VelaroSource": the guest's picture in the
// host's scene. The player (through the IRVPlayerCallback side) hands it
// decoded pictures; the host asks it to draw into a box of the scene. While no
// guest picture is shown it draws a placeholder: a translucent backdrop over the
// box with the skin picture centred in the part the crop leaves visible.
//
// Made by CreateSource, destroyed by the host through the virtual destructor.
// Owns its link session, its textures and buffers; knows its console window by
// handle, and the console knows it only through its link (SourceConsole.cpp).
#pragma once

#include <OBSApi.h>
#include "HostHold.h"
#include <IRVPlayer.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "ConsoleLink.h"
#include "LinkCodes.h"
#include "LinkSession.h"
#include "LinkSessionSource.h"
#include "SourceConfig.h"

class CVelaroSource : public ImageSource, public IRVPlayerCallback {
public:
    // `clock` paces the session's worker (null: the system clock); tests pass
    // their own to run the session's periods quickly.
    explicit CVelaroSource(XElement* data, ILinkClock* clock = nullptr);
    ~CVelaroSource();
    // The host destroys a source through the destructor slot.
    SDK_DELETING_DESTRUCTOR(CVelaroSource)

    // ImageSource: called by the host.
    void Draw(const Vect2& pos, const Vect2& size) override;
    Vect2* GetSourceSize(Vect2* size) const override;
    void ReloadSettings() override;
    // Slots 2 and 27 are the source's own: it keeps no time of its own (the
    // player paces the pictures) and captures no window.
    void Tick(float) override {}
    bool IsCaptureWindowSource() const override { return false; }

    // IRVPlayerCallback: called on the player's threads.
    bool IsExternalRender() override { return false; }
    void OnVideoFrame(const unsigned char* data, int bytes) override;
    void OnVideoSize(const int* widthHeight) override;
    bool IsFrameCopyAllowed() override { return true; }
    void OnAudioFormat(int, int, int, int) override {}
    void OnBuffering() override {}
    void OnPlayerEvent(int type, int value1, int value2, int value3) override;

    // Console window: connect or disconnect an applicant.
    void RequestStatusChange(LinkOperation operation, const char* applicantId);

    // Blanks the guest picture. The caller holds m_lock.
    void ClearPicture();

    // The element the source was created with (the item's "data").
    XElement* SettingsElement() const { return m_config.element; }
    CLinkSession* Session() const { return m_session.get(); }
    HWND ConsoleWindow() const { return m_consoleWnd.load(); }
    void SetConsoleWindow(HWND window);
    IRVPlayerCallback* PlayerCallback() { return this; }
    // What the source's console window may ask of it (SourceConsole.cpp).
    IConsoleLink* ConsoleLink() { return &m_consoleView; }

    // A consistent copy of the settings, for readers on other threads.
    SourceConfig CopyConfig();

private:
    // The session's view of the source: the placement, read under the settings
    // lock.
    class PlacementView : public ILinkSessionSource {
    public:
        explicit PlacementView(CVelaroSource* owner) : m_owner(owner) {}
        PlacementRecord Placement() override { return m_owner->CopyConfig(); }

    private:
        CVelaroSource* m_owner;
    };

    // The frame buffer is the one block of the source that comes from the
    // runtime heap (calloc) rather than the host's allocator, so it goes back
    // the same way.
    struct RuntimeFree {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    typedef std::unique_ptr<Texture, SdkDestroyer> TextureHold;

    // The console's view of the source: its commands go to the source and its
    // session; it pairs the console in the registry.
    class ConsoleView : public IConsoleLink {
    public:
        explicit ConsoleView(CVelaroSource* owner) : m_owner(owner) {}
        void RequestStatusChange(LinkOperation operation, const std::string& applicantId) override;
        std::string GuestPlayUrl() override;
        IRVPlayerCallback* PlayerSink() override;
        HelpPageSettings HelpPage() override;
        void ConsoleOpened(CConsoleWindow* console) override;
        void ConsoleClosed(CConsoleWindow* console) override;

    private:
        CVelaroSource* m_owner;
    };

    // The paired console gives no command from now on: called as the source ends.
    void DetachConsole();
    void MakePlaceholder();
    void DrawPlaceholder(const Vect2& pos, const Vect2& size);

    Vect2 m_size;
    SourceConfig m_config;
    CCriticalSectionLock m_lock;
    TextureHold m_videoTexture;
    bool m_ready = true;
    std::unique_ptr<unsigned char[], RuntimeFree> m_frameBuffer;
    size_t m_frameBufferBytes = 0;
    TextureHold m_backdropTexture;
    HostArray<unsigned char> m_backdropPixel;
    TextureHold m_placeholderTexture;
    HostArray<unsigned char> m_placeholderPixels;
    int m_showPlaceholder = 2;
    CLinkSession::Hold m_session;
    bool m_holdsGdiplus = false;
    // Written on the host's thread, read on the player's (OnVideoSize).
    std::atomic<HWND> m_consoleWnd{nullptr};
    int m_platform = 0;

    // m_config is read by Draw, the player's OnVideoSize and the session's
    // worker while the host's ReloadSettings may re-read it: every access takes
    // this lock (after m_lock where both are held).
    CCriticalSectionLock m_configLock;
    PlacementView m_placementView;
    ConsoleView m_consoleView;
};
