#include "SoftwareGraphics.h"

#include "SoftwareTexture.h"

#include <algorithm>
#include <new>

CSoftwareGraphics* CSoftwareGraphics::Create(unsigned width, unsigned height) {
    if (width == 0 || height == 0 || width > CSoftwareTexture::kMaxSide || height > CSoftwareTexture::kMaxSide)
        return nullptr;
    try {
        return new CSoftwareGraphics(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CSoftwareGraphics::CSoftwareGraphics(unsigned width, unsigned height)
    : m_width(width), m_height(height), m_frame(static_cast<size_t>(width) * height, 0u) {}

void CSoftwareGraphics::ClearRenderTarget(DWORD color) {
    CLockGuard guard(m_lock);
    std::fill(m_frame.begin(), m_frame.end(), color);
}

void CSoftwareGraphics::GetRenderSize(Vect2& size) const {
    size.x = static_cast<float>(m_width);
    size.y = static_cast<float>(m_height);
}

Texture* CSoftwareGraphics::NewTexture(unsigned width, unsigned height, GSColorFormat colorFormat, const void* data,
                                       BOOL, BOOL) {
    return CSoftwareTexture::Create(width, height, colorFormat, data);
}

void CSoftwareGraphics::DrawSprite(Texture* texture, DWORD color, float x, float y, float x2, float y2) {
    CSoftwareTexture* own = dynamic_cast<CSoftwareTexture*>(texture);
    if (!own) return;
    CLockGuard guard(m_lock);
    // Lock order: graphics, then texture (uploads take the texture lock alone).
    CLockGuard pixels(own->PixelLock());
    SpriteFrame frame = {m_frame.data(), m_width, m_height};
    SpriteTexels texels = {own->Pixels(), own->GetWidth(), own->GetHeight(), own->Pitch(), own->IsBGRA()};
    m_rasterizer.Draw(frame, texels, m_crop, color, x, y, x2, y2);
}

void CSoftwareGraphics::SetDrawCrop(float left, float top, float right, float bottom) {
    CLockGuard guard(m_lock);
    m_crop = {left, top, right, bottom};
}

DWORD CSoftwareGraphics::PixelAt(unsigned x, unsigned y) {
    CLockGuard guard(m_lock);
    return x < m_width && y < m_height ? m_frame[static_cast<size_t>(y) * m_width + x] : 0;
}

std::vector<DWORD> CSoftwareGraphics::CopyPixels() {
    CLockGuard guard(m_lock);
    return m_frame;
}
