// JPEG encoding of BGRA pictures through WIC. The thread that creates and
// uses an encoder must have initialised COM.
#pragma once

#include <cstdint>
#include <string>

struct IWICImagingFactory;

class CJpegEncoder {
public:
    CJpegEncoder();
    ~CJpegEncoder();
    CJpegEncoder(const CJpegEncoder&) = delete;
    CJpegEncoder& operator=(const CJpegEncoder&) = delete;

    bool IsReady() const { return m_factory != nullptr; }

    // Encodes top-down BGRA rows (alpha ignored) at `quality` 0..1 into
    // `jpeg`; false, with `jpeg` untouched, on any WIC failure.
    bool Encode(const uint8_t* bgra, int width, int height, int stride, float quality, std::string& jpeg);

private:
    IWICImagingFactory* m_factory = nullptr;
};
