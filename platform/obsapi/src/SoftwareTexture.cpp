#include "SoftwareTexture.h"

#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <new>

CSoftwareTexture* CSoftwareTexture::Create(unsigned width, unsigned height, GSColorFormat format, const void* data) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    if (format != GS_RGBA && format != GS_BGRA) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * height * 4;  // at most 1 GiB
    BYTE* pixels = static_cast<BYTE*>(_aligned_malloc(bytes, 16));
    if (!pixels) return nullptr;
    if (data) memcpy(pixels, data, bytes);
    else memset(pixels, 0, bytes);
    CSoftwareTexture* texture = new (std::nothrow) CSoftwareTexture(width, height, format, pixels);
    if (!texture) _aligned_free(pixels);
    return texture;
}

CSoftwareTexture::CSoftwareTexture(unsigned width, unsigned height, GSColorFormat format, BYTE* pixels)
    : m_width(width), m_height(height), m_format(format), m_pixels(pixels) {}

CSoftwareTexture::~CSoftwareTexture() {
    // Destroyed while its own thread still maps it: give the lock back first.
    if (m_mapOwner.load() == GetCurrentThreadId()) {
        while (m_mapDepth > 0) {
            --m_mapDepth;
            m_lock.Leave();
        }
    }
    _aligned_free(m_pixels);
}

void CSoftwareTexture::UploadImage(const void* data, GSImageFormat imageFormat, UINT pitch) {
    if (!data || pitch < Pitch()) return;
    bool sourceBGR;
    bool opaque;
    switch (imageFormat) {
    case GS_IMAGEFORMAT_RGBA:
        sourceBGR = false;
        opaque = false;
        break;
    case GS_IMAGEFORMAT_RGBX:
        sourceBGR = false;
        opaque = true;
        break;
    case GS_IMAGEFORMAT_BGRA:
        sourceBGR = true;
        opaque = false;
        break;
    case GS_IMAGEFORMAT_BGRX:
        sourceBGR = true;
        opaque = true;
        break;
    default: return;
    }
    const bool swap = sourceBGR != IsBGRA();
    const BYTE* source = static_cast<const BYTE*>(data);
    const size_t rowBytes = Pitch();

    CLockGuard guard(m_lock);
    for (unsigned y = 0; y < m_height; ++y) {
        const BYTE* in = source + static_cast<size_t>(y) * pitch;
        BYTE* out = m_pixels + y * rowBytes;
        if (!swap && !opaque) {
            memcpy(out, in, rowBytes);
            continue;
        }
        for (unsigned x = 0; x < m_width; ++x, in += 4, out += 4) {
            out[0] = swap ? in[2] : in[0];
            out[1] = in[1];
            out[2] = swap ? in[0] : in[2];
            out[3] = opaque ? 0xFF : in[3];
        }
    }
}

bool CSoftwareTexture::MapPixels(BYTE*& data, UINT& pitch) {
    m_lock.Enter();
    if (m_mapDepth++ == 0) m_mapOwner.store(GetCurrentThreadId());
    data = m_pixels;
    pitch = Pitch();
    return true;
}

void CSoftwareTexture::UnmapPixels() {
    // Only the mapping thread holds the lock; any other caller has nothing to give back.
    if (m_mapOwner.load() != GetCurrentThreadId() || m_mapDepth == 0) return;
    if (--m_mapDepth == 0) m_mapOwner.store(0);
    m_lock.Leave();
}
