// A texture of the software graphics system: width x height pixels of 4 bytes in
// its colour format (GS_RGBA: R, G, B, A; GS_BGRA: B, G, R, A), rows top-down
// with no gap. The player's threads upload and map it while the host's drawing
// thread samples it; the pixel lock keeps them apart.
#pragma once

#include "OBSApi.h"

#include "Lock.h"

#include <atomic>

class CSoftwareTexture : public Texture {
public:
    // Null for a side of 0 or above kMaxSide, a colour format other than GS_RGBA
    // and GS_BGRA, or no memory. `data`, when given, holds the first picture in
    // the texture's own layout.
    static CSoftwareTexture* Create(unsigned width, unsigned height, GSColorFormat format, const void* data);
    static const unsigned kMaxSide = 16384;

    ~CSoftwareTexture();
    SDK_DELETING_DESTRUCTOR(CSoftwareTexture)

    DWORD GetWidth() const override { return m_width; }
    DWORD GetHeight() const override { return m_height; }
    bool HasAlpha() const override { return true; }
    // Image formats RGBA, BGRA, RGBX and BGRX; others, a null picture or rows
    // shorter than the texture are ignored.
    void UploadImage(const void* data, GSImageFormat imageFormat, UINT pitch) override;
    // Holds the pixel lock for the calling thread until its UnmapPixels.
    bool MapPixels(BYTE*& data, UINT& pitch) override;
    void UnmapPixels() override;

    // For the drawing code, which reads Pixels() only while it holds PixelLock().
    CCriticalSection& PixelLock() { return m_lock; }
    const BYTE* Pixels() const { return m_pixels; }
    UINT Pitch() const { return m_width * 4; }
    bool IsBGRA() const { return m_format == GS_BGRA; }

private:
    CSoftwareTexture(unsigned width, unsigned height, GSColorFormat format, BYTE* pixels);

    const unsigned m_width;
    const unsigned m_height;
    const GSColorFormat m_format;
    BYTE* m_pixels;  // owned, 16-byte aligned
    CCriticalSection m_lock;
    std::atomic<DWORD> m_mapOwner{0};  // thread id while mapped
    unsigned m_mapDepth = 0;           // touched only by the mapping thread
};
