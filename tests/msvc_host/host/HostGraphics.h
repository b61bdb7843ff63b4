// The host's graphics system for the test host: it draws nothing and keeps
// every call the plug-in makes through the GraphicsSystem and Texture tables,
// in order, with its arguments.
#pragma once

#include <OBSApi.h>

namespace msvchost {

struct TextureRecord {
    unsigned width, height;
    GSColorFormat format;
    int uploads;
    GSImageFormat lastUploadFormat;
    UINT lastUploadPitch;
    int widthCalls, heightCalls, maps, unmaps;
    bool destroyed;  // the destructor ran
    bool freed;      // and the memory was released: the deleting slot got bit 0
    BYTE* pixels;    // width x height x 4, what the uploads wrote; kept after the end
};

enum GraphicsCall { kNewTexture, kDrawSprite, kSetDrawCrop };

struct GraphicsEvent {
    GraphicsCall call;
    int texture;  // index into the texture records, -1 for none
    DWORD color;
    float v[4];  // x, y, x2, y2 or the four crop margins
};

class RecordingGraphics final : public GraphicsSystem {
public:
    RecordingGraphics();

    void BeginScene() override {}
    void EndScene() override {}
    void ClearRenderTarget(DWORD) override {}
    void GetRenderSize(Vect2& size) const override { size = Vect2(1280.0f, 720.0f); }
    bool IsSoftware() const override { return true; }
    Texture* NewTexture(unsigned width, unsigned height, GSColorFormat colorFormat, const void* data, BOOL buildMipMaps,
                        BOOL isStatic) override;
    void DrawSprite(Texture* texture, DWORD color, float x, float y, float x2, float y2) override;
    void SetDrawCrop(float left, float top, float right, float bottom) override;

    int EventCount() const { return m_events; }
    GraphicsEvent Event(int index) const;
    int TextureCount() const { return m_textures; }
    TextureRecord& Record(int index) { return m_records[index]; }
    int IndexOf(const Texture* texture) const;
    int LiveTextures() const;

private:
    static const int kMaxEvents = 512;
    static const int kMaxTextures = 64;
    void Add(const GraphicsEvent& event);

    mutable CRITICAL_SECTION m_lock;
    GraphicsEvent m_eventLog[kMaxEvents];
    int m_events;
    TextureRecord m_records[kMaxTextures];
    const Texture* m_objects[kMaxTextures];
    int m_textures;
};

}  // namespace msvchost
