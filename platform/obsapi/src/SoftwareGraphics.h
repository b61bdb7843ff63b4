// The graphics system the library offers the host application and tests: it
// draws into a frame of 0xAARRGGBB words in memory. Textures are made, uploaded
// and mapped on any thread; drawing and reading the frame are serialised.
#pragma once

#include "OBSApi.h"

#include "Lock.h"
#include "SpriteRasterizer.h"

#include <vector>

class CSoftwareGraphics : public GraphicsSystem {
public:
    // Null for a side of 0, one above the texture limit, or no memory.
    static CSoftwareGraphics* Create(unsigned width, unsigned height);
    SDK_DELETING_DESTRUCTOR(CSoftwareGraphics)

    void BeginScene() override {}
    void EndScene() override {}
    void ClearRenderTarget(DWORD color) override;
    void GetRenderSize(Vect2& size) const override;
    bool IsSoftware() const override { return true; }
    Texture* NewTexture(unsigned width, unsigned height, GSColorFormat colorFormat, const void* data, BOOL buildMipMaps,
                        BOOL isStatic) override;
    // Draws only textures this library made; others are skipped.
    void DrawSprite(Texture* texture, DWORD color, float x, float y, float x2, float y2) override;
    void SetDrawCrop(float left, float top, float right, float bottom) override;

    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    std::vector<DWORD> CopyPixels();
    DWORD PixelAt(unsigned x, unsigned y);

private:
    CSoftwareGraphics(unsigned width, unsigned height);

    const unsigned m_width;
    const unsigned m_height;
    mutable CCriticalSection m_lock;  // guards everything below
    std::vector<DWORD> m_frame;
    SpriteCrop m_crop = {0, 0, 0, 0};
    CSpriteRasterizer m_rasterizer;
};
