// JPEG pictures for the player's tests, encoded here with WIC's JPEG encoder:
// four solid quadrants, so that a decoded picture shows its byte order, its
// row layout and which picture it was.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

namespace player_testing {

// Colours as 0xRRGGBB: top left, top right, bottom left, bottom right.
struct Quadrants {
    uint32_t colour[4];
};

inline Quadrants Solid(uint32_t rgb) { return Quadrants{{rgb, rgb, rgb, rgb}}; }

// Empty when WIC fails (the calling test then fails on it).
inline std::string EncodeJpeg(int width, int height, const Quadrants& quadrants) {
    // Rows are packed with no padding, so the stride is width * 3: 48 x 32 takes 144 bytes a row,
    // 4608 in all.
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lower half adds 2 and the right half adds 1: in a 48 x 32 picture, x = 30, y =
            // 20 gives index 3, bottom right. With an odd size the middle row or column goes to
            // the lower or right half.
            uint32_t rgb = quadrants.colour[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            uint8_t* pixel = &bgr[(static_cast<size_t>(y) * width + x) * 3];
            // Blue comes first in memory, so 0xFF0000 is stored as 0, 0, 255.
            pixel[0] = static_cast<uint8_t>(rgb);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb >> 16);
        }
    }

    std::string jpeg;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    // SetPixelFormat may replace this with a format the encoder prefers, hence the comparison
    // after it: the buffer is only valid as BGR.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure and leaves the later pointers null, which the releases
    // below rely on. The frame has to be committed before its encoder.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
              SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
              SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                                           static_cast<UINT>(bgr.size()), bgr.data())) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (ok) {
        LARGE_INTEGER zero = {};
        ULARGE_INTEGER size = {};
        HGLOBAL memory = nullptr;
        // Moving by zero reports the current position, taken as the JPEG's length; the memory
        // block may be larger than that.
        if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &size)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
            const void* bytes = GlobalLock(memory);
            if (bytes) {
                // Copied while the stream is alive, since its last release frees the memory (TRUE
                // at its creation).
                jpeg.assign(static_cast<const char*>(bytes), static_cast<size_t>(size.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    if (options) options->Release();
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
    // S_FALSE, COM already initialised on this thread, also needs this balancing call; a failed
    // CoInitializeEx must not get one. The interfaces are released first.
    if (SUCCEEDED(com)) CoUninitialize();
    return jpeg;
}

}  // namespace player_testing
