#include "UIScratch.h"

#include "UIRender.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace DuiLib {

struct ScratchEntry {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int cx = 0, cy = 0;
    bool inUse = false;
};

namespace {

// Enough for the distinct cell sizes of a window; larger layers are not kept.
const size_t kMaxIdle = 48;
const long long kMaxKeptPixels = 256 * 256;

// Paints run on the threads of their windows; the pool is shared by all.
std::mutex& PoolLock() {
    static std::mutex lock;
    return lock;
}

std::vector<ScratchEntry*>& Pool() {
    static std::vector<ScratchEntry*> pool;
    return pool;
}

void Free(ScratchEntry* entry) {
    if (entry->dc && entry->old) SelectObject(entry->dc, entry->old);
    if (entry->bitmap) DeleteObject(entry->bitmap);
    if (entry->dc) DeleteDC(entry->dc);
    delete entry;
}

ScratchEntry* Make(HDC like, int cx, int cy) {
    ScratchEntry* entry = new ScratchEntry;
    entry->cx = cx;
    entry->cy = cy;
    entry->dc = CreateCompatibleDC(like);
    entry->bitmap = CRenderEngine::CreateARGB32Bitmap(like, cx, cy, &entry->bits);
    if (entry->dc && entry->bitmap) entry->old = SelectObject(entry->dc, entry->bitmap);
    if (!entry->dc || !entry->bitmap || !entry->old) {
        Free(entry);
        return nullptr;
    }
    return entry;
}

}  // namespace

CScratchSurface::CScratchSurface(HDC like, int cx, int cy) {
    if (cx <= 0 || cy <= 0) return;
    {
        std::lock_guard<std::mutex> guard(PoolLock());
        for (ScratchEntry* entry : Pool()) {
            if (!entry->inUse && entry->cx == cx && entry->cy == cy) {
                entry->inUse = true;
                m_entry = entry;
                break;
            }
        }
    }
    if (m_entry) {
        // GDI may still be writing to it from the last use.
        GdiFlush();
        std::memset(m_entry->bits, 0, static_cast<size_t>(cx) * static_cast<size_t>(cy) * 4);
        return;
    }
    m_entry = Make(like, cx, cy);
    if (!m_entry) return;
    m_entry->inUse = true;
    if (static_cast<long long>(cx) * cy > kMaxKeptPixels) return;  // freed when done
    std::lock_guard<std::mutex> guard(PoolLock());
    size_t idle = 0;
    for (ScratchEntry* entry : Pool()) idle += entry->inUse ? 0 : 1;
    if (idle < kMaxIdle) Pool().push_back(m_entry);
}

CScratchSurface::~CScratchSurface() {
    if (!m_entry) return;
    {
        std::lock_guard<std::mutex> guard(PoolLock());
        for (ScratchEntry* entry : Pool()) {
            if (entry == m_entry) {
                entry->inUse = false;
                return;
            }
        }
    }
    Free(m_entry);  // never pooled
}

HDC CScratchSurface::Dc() const { return m_entry ? m_entry->dc : nullptr; }

BYTE* CScratchSurface::Bits() const { return m_entry ? m_entry->bits : nullptr; }

void TrimScratchSurfaces() {
    std::vector<ScratchEntry*> idle;
    {
        std::lock_guard<std::mutex> guard(PoolLock());
        std::vector<ScratchEntry*>& pool = Pool();
        for (size_t i = 0; i < pool.size();) {
            if (pool[i]->inUse) {
                ++i;
            } else {
                idle.push_back(pool[i]);
                pool[i] = pool.back();
                pool.pop_back();
            }
        }
        if (pool.empty()) std::vector<ScratchEntry*>().swap(pool);  // no memory kept either
    }
    for (ScratchEntry* entry : idle) Free(entry);
}

}  // namespace DuiLib
