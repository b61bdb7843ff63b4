/*
 * Draws the guest picture, or a placeholder for it, from what the player's callbacks deliver.
 * OnVideoSize makes the texture and buffer, OnVideoFrame fills them, OnPlayerEvent switches
 * between picture and placeholder, and Draw shows the result; m_lock guards that picture state.
 * The settings have a lock of their own and feed both the placeholder's position and the session's
 * reports. The constructor starts the session, and the destructor has playback ended before it
 * takes anything apart.
 */
#include "VelaroSource.h"

#include "GdiplusUse.h"
#include "LinkMessages.h"
#include "ModulePackage.h"
#include "ModuleState.h"
#include "SourceRegistry.h"
#include "Truncate.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <objidl.h>  // GDI+ needs the COM declarations that lean windows.h leaves out
#include <gdiplus.h>

namespace {

// Sizes the player may report; anything else is a broken stream, not a picture.
const int kMaxPictureSide = 16384;

// One pixel is enough, because DrawPlaceholder stretches it over the whole box.
const unsigned char kBackdropPixel[4] = {0x00, 0x00, 0x00, 0x8F};

}  // namespace

CVelaroSource::CVelaroSource(XElement* data, ILinkClock* clock) : m_placementView(this), m_consoleView(this) {
    m_config.Bind(data);
    m_config.Load();

    // The placeholder is decoded with GDI+; the hold is given back at the end.
    m_holdsGdiplus = AcquireGdiplus();
    MakePlaceholder();

    // The settings are loaded by now, which matters because the session's worker may ask for the
    // placement once it is started.
    m_session.reset(new CLinkSession(&m_placementView, clock));
    m_session->Start();
    m_session->RequestSwitch(true);

    ReloadSettings();

    // Relies on ReloadSettings having set m_size. With settings of 480 x 320 this makes a blank
    // texture of that size before the player reports anything; without a texture Draw shows
    // nothing, not even the placeholder.
    int initialSize[2] = {static_cast<int>(m_size.x), static_cast<int>(m_size.y)};
    OnVideoSize(initialSize);
}

CVelaroSource::~CVelaroSource() {
    // The console's player may still call back: have the console end playback
    // now, while every field is intact. Playback ends only when no callback can
    // run any more.
    const HWND console = m_consoleWnd.load();
    if (console && IsWindow(console)) {
        // Sent rather than posted, so the call returns only after the console has handled it.
        SendMessageW(console, WM_LINK_GUEST_STREAM, 0, 0);
    }
    // Finds the console through the registry, so it has to run before RemoveSource.
    DetachConsole();
    if (m_session) {
        m_session->RequestSwitch(false);
        m_session->Stop();
        // A worker still waiting for an answer keeps the session until it ends;
        // it no longer reads this source.
        m_session.reset();
    }
    SourceRegistry::Instance().RemoveSource(this);
    // The pictures, their buffers and the locks go with the members.
    if (m_holdsGdiplus) ReleaseGdiplus();
}

void CVelaroSource::MakePlaceholder() {
    if (!GS) return;
    m_backdropTexture.reset(GS->NewTexture(1, 1, GS_RGBA, nullptr, FALSE, FALSE));
    m_backdropPixel = AllocateHostArray<unsigned char>(4);
    memcpy(m_backdropPixel.get(), kBackdropPixel, 4);
    if (m_backdropTexture) m_backdropTexture->UploadImage(m_backdropPixel.get(), GS_IMAGEFORMAT_RGBA, 4);

    IStream* stream = nullptr;
    if (!OpenPackageEntryStream(&stream)) return;
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (!decoded) return;
    if (decoded->GetLastStatus() != Gdiplus::Ok || decoded->GetWidth() == 0 || decoded->GetHeight() == 0) return;
    const UINT iw = decoded->GetWidth();
    const UINT ih = decoded->GetHeight();

    m_placeholderTexture.reset(GS->NewTexture(iw, ih, GS_BGRA, nullptr, FALSE, FALSE));
    m_placeholderPixels = AllocateHostArray<unsigned char>(size_t(iw) * ih * 4);

    Gdiplus::Bitmap converted(static_cast<INT>(iw), static_cast<INT>(ih), PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics, so it has finished with the bitmap before LockBits
        // reads it.
        Gdiplus::Graphics graphics(&converted);
        // The explicit width and height keep the picture at iw x ih pixels; without them GDI+
        // would scale it by the resolution stored in the image.
        graphics.DrawImage(decoded.get(), 0, 0, static_cast<INT>(iw), static_cast<INT>(ih));
    }
    decoded.reset();
    Gdiplus::Rect whole(0, 0, static_cast<INT>(iw), static_cast<INT>(ih));
    Gdiplus::BitmapData bits;
    if (converted.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &bits) == Gdiplus::Ok) {
        const unsigned char* row = static_cast<const unsigned char*>(bits.Scan0);
        // Rows are copied one by one because Stride may differ from iw * 4, while the target
        // buffer is packed.
        for (UINT y = 0; y < ih; ++y, row += bits.Stride) {
            memcpy(m_placeholderPixels.get() + size_t(y) * iw * 4, row, size_t(iw) * 4);
        }
        converted.UnlockBits(&bits);
    }
    if (m_placeholderTexture) m_placeholderTexture->UploadImage(m_placeholderPixels.get(), GS_IMAGEFORMAT_BGRA, iw * 4);
}

void CVelaroSource::Draw(const Vect2& pos, const Vect2& size) {
    CScopedLock hold(m_lock);
    // ReloadSettings clears m_ready while it re-reads the settings, and the source is not drawn
    // meanwhile.
    if (!m_videoTexture || !m_ready || !GS) return;
    // Starts at 2, becomes 0 with the player's first frame and returns to 2 when playback stops or
    // ends.
    if (m_showPlaceholder == 0) {
        GS->DrawSprite(m_videoTexture.get(), 0xFFFFFFFF, pos.x, pos.y, pos.x + size.x, pos.y + size.y);
        return;
    }
    DrawPlaceholder(pos, size);
}

void CVelaroSource::DrawPlaceholder(const Vect2& pos, const Vect2& size) {
    if (m_backdropTexture) {
        GS->DrawSprite(m_backdropTexture.get(), 0xFFFFFFFF, pos.x, pos.y, pos.x + size.x, pos.y + size.y);
    }
    if (!m_placeholderTexture) return;

    // Draw already holds m_lock here, so m_configLock is taken second; taking them in the other
    // order elsewhere could deadlock.
    SourceConfig config = CopyConfig();
    const float W = static_cast<float>(static_cast<unsigned>(config.width));
    const float H = static_cast<float>(static_cast<unsigned>(config.height));
    // Without a native size there is no scale to place the picture by.
    if (W == 0.0f || H == 0.0f) return;
    // For a 480 x 320 picture in a 240 x 160 box both factors are 0.5, so a left margin of 40
    // moves the visible part 20 to the right and narrows it from 240 to 220.
    const float fx = size.x / W;
    const float fy = size.y / H;

    const float vx = config.cropLeft * fx + pos.x;
    const float vy = config.cropTop * fy + pos.y;
    const float vw = size.x - (config.cropRight + config.cropLeft) * fx;
    const float vh = size.y - (config.cropBottom + config.cropTop) * fy;

    const float iw = static_cast<float>(m_placeholderTexture->GetWidth());
    const float ih = static_cast<float>(m_placeholderTexture->GetHeight());
    // In a visible width of 220, a placeholder 100 wide gets ox = 60 and no crop. One 300 wide
    // gets ox = -40, so it starts 40 to the left and mx = 40 is cropped on each side.
    const float ox = (vw - iw) * 0.5f;
    const float oy = (vh - ih) * 0.5f;
    const float mx = ox < 0.0f ? -ox : 0.0f;
    const float my = oy < 0.0f ? -oy : 0.0f;

    // A coordinate that does not fit an int (or is no number) is not drawn at all.
    int X = 0, Y = 0;
    if (!TruncateToInt(vx + ox, X) || !TruncateToInt(vy + oy, Y)) return;

    GS->SetDrawCrop(mx, my, mx, my);
    GS->DrawSprite(m_placeholderTexture.get(), 0xFFFFFFFF, static_cast<float>(X), static_cast<float>(Y),
                   static_cast<float>(X) + iw, static_cast<float>(Y) + ih);
    // The crop is set on GS rather than passed with the sprite, so it is put back to zero before
    // anything else is drawn.
    GS->SetDrawCrop(0.0f, 0.0f, 0.0f, 0.0f);
}

Vect2* CVelaroSource::GetSourceSize(Vect2* size) const {
    *size = m_size;
    return size;
}

void CVelaroSource::ReloadSettings() {
    {
        CScopedLock hold(m_lock);
        m_ready = false;
    }
    const int platform = static_cast<int>(OBSEX_GetStreamPlatform());
    const HWND console = m_consoleWnd.load();
    // Only a change between zero and non-zero is told: going from 0 to 3 posts 1, going from 3 to
    // 5 posts nothing.
    if ((platform == 0) != (m_platform == 0) && console) {
        PostMessageW(console, WM_LINK_PLATFORM_STATE, platform != 0 ? 1 : 0, 0);
    }
    {
        CScopedLock hold(m_configLock);
        m_config.Load();
        // GetSourceSize answers from m_size, which is set only here, so a size reported by the
        // player shows there after the next reload.
        m_size = Vect2(static_cast<float>(static_cast<unsigned>(m_config.width)),
                       static_cast<float>(static_cast<unsigned>(m_config.height)));
    }
    m_platform = platform;
    // Marks a report only when none is due and the child video is on.
    if (m_session) m_session->MarkPlacementDirty();
    {
        CScopedLock hold(m_lock);
        m_ready = true;
    }
}

void CVelaroSource::OnVideoFrame(const unsigned char* data, int bytes) {
    CScopedLock hold(m_lock);
    if (!m_frameBuffer || !m_videoTexture || !data || bytes <= 0) return;
    // A picture that does not fit the size the player announced is dropped.
    if (static_cast<size_t>(bytes) > m_frameBufferBytes) return;
    memcpy(m_frameBuffer.get(), data, static_cast<size_t>(bytes));
    m_videoTexture->UploadImage(m_frameBuffer.get(), GS_IMAGEFORMAT_RGBA, m_videoTexture->GetWidth() * 4);
}

void CVelaroSource::OnVideoSize(const int* widthHeight) {
    if (!widthHeight) return;
    const int w = widthHeight[0];
    const int h = widthHeight[1];
    {
        CScopedLock hold(m_lock);
        const int currentW = m_videoTexture ? static_cast<int>(m_videoTexture->GetWidth()) : 0;
        const int currentH = m_videoTexture ? static_cast<int>(m_videoTexture->GetHeight()) : 0;
        // An unchanged size ends here, so the margins are not rescaled or saved again and the
        // callback is not told.
        if (currentW == w && currentH == h) return;
        if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide || !GS) return;

        m_videoTexture.reset();
        m_frameBuffer.reset();
        m_videoTexture.reset(
            GS->NewTexture(static_cast<unsigned>(w), static_cast<unsigned>(h), GS_RGBA, nullptr, FALSE, FALSE));
        // At the limit of 16384 a side this is 16384 x 16384 x 4 = 1,073,741,824 bytes, which
        // still fits a 32-bit size_t.
        m_frameBufferBytes = size_t(w) * size_t(h) * 4;
        m_frameBuffer.reset(static_cast<unsigned char*>(std::calloc(m_frameBufferBytes, 1)));
        // Without a buffer OnVideoFrame drops its pictures until a later size change gets one.
        if (!m_frameBuffer) m_frameBufferBytes = 0;
    }
    {
        CScopedLock hold(m_configLock);
        const float W = static_cast<float>(static_cast<unsigned>(m_config.width));
        const float H = static_cast<float>(static_cast<unsigned>(m_config.height));
        // From no size there is nothing to rescale from: the margins stay.
        if (W != 0.0f && H != 0.0f) {
            // The margins keep their share of the picture: when the width goes from 480 to 960, a
            // left margin of 40 becomes 960 * 40 / 480 = 80.
            m_config.cropRight = w * m_config.cropRight / W;
            m_config.cropLeft = w * m_config.cropLeft / W;
            m_config.cropTop = m_config.cropTop * h / H;
            m_config.cropBottom = h * m_config.cropBottom / H;
        }
        m_config.width = w;
        m_config.height = h;
        m_config.Save();
    }
    // Both locks are released by now, so the callback cannot hold up Draw or a reader of the
    // settings. During construction the window handle is still null.
    if (PluginWndCallback* callback = Module().wndCallback) callback->OnSourceSizeChanged(m_consoleWnd.load());
}

void CVelaroSource::OnPlayerEvent(int type, int, int, int) {
    switch (type) {
    case RVPLAYER_EVENT_STOPPED:
    case RVPLAYER_EVENT_ENDED: {
        CScopedLock hold(m_lock);
        m_showPlaceholder = 2;
        ClearPicture();
        break;
    }
    case RVPLAYER_EVENT_FIRST_FRAME: {
        CScopedLock hold(m_lock);
        if (m_showPlaceholder != 0) {
            m_ready = true;
            m_showPlaceholder = 0;
        }
        break;
    }
    case RVPLAYER_EVENT_LOST:
        // The picture stays on show; the placeholder returns only with a stopped or ended event.
        if (m_session) m_session->OnGuestStreamLost();
        break;
    default: break;
    }
}

void CVelaroSource::ClearPicture() {
    if (!m_videoTexture) return;
    const DWORD width = m_videoTexture->GetWidth();
    const DWORD height = m_videoTexture->GetHeight();
    // OnVideoFrame uploads the whole buffer even when a picture fills only its start, so old rows
    // left here would show again.
    if (m_frameBuffer) memset(m_frameBuffer.get(), 0, size_t(height) * width * 4);
    BYTE* pixels = nullptr;
    UINT pitch = 0;
    if (m_videoTexture->MapPixels(pixels, pitch)) {
        // Mapped rows may be padded, so the size comes from the pitch and not from width * 4.
        if (pixels) memset(pixels, 0, size_t(height) * pitch);
        m_videoTexture->UnmapPixels();
    }
}

void CVelaroSource::RequestStatusChange(LinkOperation operation, const char* applicantId) {
    if (m_session) m_session->RequestStatusChange(operation, applicantId ? std::string(applicantId) : std::string());
}

void CVelaroSource::SetConsoleWindow(HWND window) {
    // The session keeps its own handle, so both are set here to name the same window.
    m_consoleWnd.store(window);
    if (m_session) m_session->SetConsoleWindow(window);
}

SourceConfig CVelaroSource::CopyConfig() {
    CScopedLock hold(m_configLock);
    // The copy is made before the lock is released, so its values belong together; its element
    // pointer still names the shared element.
    return m_config;
}
