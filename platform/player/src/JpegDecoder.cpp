/*
 * Turns one JPEG held in memory into R, G, B, A bytes through a chain of WIC objects: memory
 * stream, decoder, first frame, format converter, then the reused pixel buffer. Init has to
 * succeed first, or Decode answers false. The size is zeroed on entry and set again only as the
 * last step, so a failure anywhere in between leaves 0 x 0 and Bytes() at 0.
 */
#include "JpegDecoder.h"

#include "win32/Com.h"

#include <wincodec.h>

#include <utility>

CJpegDecoder::~CJpegDecoder() {
    if (m_factory) m_factory->Release();
}

bool CJpegDecoder::Init() {
    if (m_factory) return true;
    return SUCCEEDED(win32::CreateImagingFactory(&m_factory));
}

bool CJpegDecoder::Decode(const uint8_t* data, size_t size) {
    m_width = m_height = 0;
    // The upper bound keeps the cast of `size` to DWORD below lossless.
    if (!m_factory || !data || size == 0 || size > 0x7FFFFFFF) return false;

    win32::ComHold<IWICStream> stream;
    if (FAILED(m_factory->CreateStream(stream.Out()))) return false;
    // The stream reads the caller's bytes in place, so `data` must stay valid until CopyPixels has
    // run.
    if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)))) return false;
    // Only the JPEG decoder sees the network's bytes, whatever they claim to be.
    win32::ComHold<IWICBitmapDecoder> decoder;
    if (FAILED(m_factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.Out()))) return false;
    if (FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand))) return false;
    win32::ComHold<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out()))) return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height))) return false;
    // The sides alone are not enough: 8192 x 8192 passes them but has 67108864 pixels, above
    // kMaxPixels.
    if (width == 0 || height == 0 || width > static_cast<UINT>(kMaxSide) || height > static_cast<UINT>(kMaxSide) ||
        static_cast<long long>(width) * height > kMaxPixels)
        return false;

    // Straight to R, G, B, A where the converter offers it; otherwise B, G, R, A
    // with red and blue swapped here.
    win32::ComHold<IWICFormatConverter> converter;
    if (FAILED(m_factory->CreateFormatConverter(converter.Out()))) return false;
    bool swapRedBlue = false;
    if (FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        win32::ComHold<IWICFormatConverter> bgra;
        if (FAILED(m_factory->CreateFormatConverter(bgra.Out()))) return false;
        if (FAILED(bgra->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom)))
            return false;
        // From here `converter` is the B, G, R, A one, so the CopyPixels call below serves both
        // cases.
        std::swap(*converter.Out(), *bgra.Out());
        swapRedBlue = true;
    }

    // For 1920 x 1080 the stride is 7680 and the total 8294400; at kMaxPixels it is 160000000,
    // which still fits UINT and the int of Bytes().
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * height;
    if (m_pixels.size() < bytes) m_pixels.resize(bytes);
    if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes), m_pixels.data())))
        return false;
    if (swapRedBlue) {
        uint8_t* pixel = m_pixels.data();
        for (size_t i = 0; i < bytes; i += 4) std::swap(pixel[i], pixel[i + 2]);
    }
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    return true;
}
