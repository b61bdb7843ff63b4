/*
 * Records textures and draw calls in fixed arrays instead of drawing. Each texture writes its
 * uploads, maps and end into a record held by the recorder, so a test can still read them once the
 * texture is gone. A texture's index is its place in creation order and is not reused, and the
 * events name textures by it.
 */
#include "HostGraphics.h"

namespace msvchost {

namespace {

class RecordingTexture final : public Texture {
public:
    explicit RecordingTexture(TextureRecord* record) : m_record(record) {}
    ~RecordingTexture() override { m_record->destroyed = true; }

    // Reached only through the deleting destructor with bit 0 set.
    static void operator delete(void* block, size_t) {
        static_cast<RecordingTexture*>(block)->m_record->freed = true;
        ::operator delete(block);
    }

    DWORD GetWidth() const override {
        ++m_record->widthCalls;
        return m_record->width;
    }
    DWORD GetHeight() const override {
        ++m_record->heightCalls;
        return m_record->height;
    }
    bool HasAlpha() const override { return true; }

    void UploadImage(const void* data, GSImageFormat imageFormat, UINT pitch) override {
        TextureRecord& r = *m_record;
        ++r.uploads;
        r.lastUploadFormat = imageFormat;
        r.lastUploadPitch = pitch;
        // The call is counted even when nothing can be copied. For a width of 64 a pitch below 256
        // is too short for a row; a longer one is accepted, and its padding is left out of the
        // record.
        if (!data || pitch < r.width * 4) return;
        for (unsigned row = 0; row < r.height; ++row)
            memcpy(r.pixels + row * r.width * 4, static_cast<const BYTE*>(data) + row * pitch, r.width * 4);
    }

    bool MapPixels(BYTE*& data, UINT& pitch) override {
        ++m_record->maps;
        // Hands out the record's own pixels, so writes show there at once and UnmapPixels() has
        // nothing to copy back.
        data = m_record->pixels;
        pitch = m_record->width * 4;
        return true;
    }
    void UnmapPixels() override { ++m_record->unmaps; }

private:
    TextureRecord* m_record;
};

}  // namespace

RecordingGraphics::RecordingGraphics() : m_events(0), m_textures(0) { InitializeCriticalSection(&m_lock); }

// Answers null when the record array is full. The initial data and the last two arguments are not
// recorded.
Texture* RecordingGraphics::NewTexture(unsigned width, unsigned height, GSColorFormat colorFormat, const void*, BOOL,
                                       BOOL) {
    EnterCriticalSection(&m_lock);
    Texture* texture = nullptr;
    if (m_textures < kMaxTextures) {
        TextureRecord& r = m_records[m_textures];
        r.width = width;
        r.height = height;
        r.format = colorFormat;
        // A zero width or height counts as 1 here, so the block is never empty; the record keeps
        // the size as given.
        r.pixels = new BYTE[(width ? width : 1) * (height ? height : 1) * 4];
        texture = new RecordingTexture(&r);
        m_objects[m_textures] = texture;
        // Takes the index before it is raised, so the event names the texture just made.
        GraphicsEvent e = {kNewTexture, m_textures, 0, {float(width), float(height), float(colorFormat), 0}};
        ++m_textures;
        Add(e);
    }
    LeaveCriticalSection(&m_lock);
    return texture;
}

void RecordingGraphics::DrawSprite(Texture* texture, DWORD color, float x, float y, float x2, float y2) {
    // Taken before the event is built, because IndexOf() and Add() read shared arrays without
    // locking themselves.
    EnterCriticalSection(&m_lock);
    GraphicsEvent e = {kDrawSprite, IndexOf(texture), color, {x, y, x2, y2}};
    Add(e);
    LeaveCriticalSection(&m_lock);
}

void RecordingGraphics::SetDrawCrop(float left, float top, float right, float bottom) {
    EnterCriticalSection(&m_lock);
    GraphicsEvent e = {kSetDrawCrop, -1, 0, {left, top, right, bottom}};
    Add(e);
    LeaveCriticalSection(&m_lock);
}

void RecordingGraphics::Add(const GraphicsEvent& event) {
    // Events beyond kMaxEvents are dropped, and the ones already logged keep their places.
    if (m_events < kMaxEvents) m_eventLog[m_events++] = event;
}

// Answers a copy, made under the lock. The index is not checked and must be below the number of
// recorded events.
GraphicsEvent RecordingGraphics::Event(int index) const {
    EnterCriticalSection(&m_lock);
    GraphicsEvent e = m_eventLog[index];
    LeaveCriticalSection(&m_lock);
    return e;
}

// Texture objects are looked up by address only while they live; a destroyed
// one's address may come back for a new texture.
int RecordingGraphics::IndexOf(const Texture* texture) const {
    for (int i = m_textures - 1; i >= 0; --i)
        if (m_objects[i] == texture && !m_records[i].destroyed) return i;
    return -1;
}

// Goes by `freed`, so a texture that was destroyed but whose memory was not released still counts
// as live.
int RecordingGraphics::LiveTextures() const {
    int live = 0;
    for (int i = 0; i < m_textures; ++i)
        if (!m_records[i].freed) ++live;
    return live;
}

}  // namespace msvchost
