// The guest camera's picture: colour bars, a block that moves with the frame
// number and the guest's nickname, painted with GDI into a 32-bit top-down
// bitmap. Single-threaded: one pattern per camera thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CTestPattern {
public:
    // `caption` is the text drawn over the bars (UTF-8).
    CTestPattern(int width, int height, const std::string& caption);
    ~CTestPattern();
    CTestPattern(const CTestPattern&) = delete;
    CTestPattern& operator=(const CTestPattern&) = delete;

    bool IsReady() const { return m_bits != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Paints frame `frameNumber` and returns its BGRA pixels (stride width*4),
    // owned by the pattern and valid until the next call; null if not ready.
    const uint8_t* Paint(uint64_t frameNumber);

    // Left edge of the moving block in frame `frameNumber`, for tests that
    // look for it.
    static int BlockLeft(uint64_t frameNumber, int width);

private:
    int m_width;
    int m_height;
    std::wstring m_caption;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HFONT m_font = nullptr;
    HFONT m_smallFont = nullptr;
    void* m_bits = nullptr;
};
