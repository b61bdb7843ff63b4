// Decodes JPEG pictures with WIC into R, G, B, A bytes, rows of width x 4
// without gap. One decoder per playback thread; COM must be initialised on it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct IWICImagingFactory;

class CJpegDecoder {
public:
    // Pictures beyond these are refused: a single bad header must not make the
    // player allocate gigabytes.
    static const int kMaxSide = 8192;
    static const long long kMaxPixels = 40000000;

    CJpegDecoder() = default;
    ~CJpegDecoder();
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;

    bool Init();

    // False for anything that is not a whole, decodable JPEG of an allowed size;
    // the previous picture is then no longer valid either.
    bool Decode(const uint8_t* data, size_t size);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Valid until the next Decode; the buffer is reused and grows only when a
    // larger picture arrives.
    const uint8_t* Pixels() const { return m_pixels.data(); }
    int Bytes() const { return m_width * m_height * 4; }

private:
    IWICImagingFactory* m_factory = nullptr;
    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};
