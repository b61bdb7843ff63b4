/*
 * Turns a BGRA picture into a JPEG held in a string, with all the work done in memory. Encode
 * packs the pixels to 24 bits, runs them through a WIC encoder that writes to a memory stream,
 * then reads the stream back. The imaging factory is made once in the constructor and reused by
 * each call; without it Encode returns false.
 */
#include "JpegEncoder.h"

#include "win32/Com.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <vector>

CJpegEncoder::CJpegEncoder() {
    win32::CreateImagingFactory(&m_factory);  // null on failure
}

CJpegEncoder::~CJpegEncoder() {
    if (m_factory) m_factory->Release();
}

bool CJpegEncoder::Encode(const uint8_t* bgra, int width, int height, int stride, float quality, std::string& jpeg) {
    if (!m_factory || !bgra || width <= 0 || height <= 0) return false;

    // The JPEG encoder takes 24-bit BGR; drop the fourth byte.
    UINT rowBytes = static_cast<UINT>(width) * 3;
    // Widened to size_t before the multiplication, so the product is not cut to 32 bits in a
    // 64-bit build.
    std::vector<BYTE> bgr(static_cast<size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        // `stride` counts bytes and may exceed width * 4; the padding at the end of a row is
        // skipped.
        const uint8_t* src = bgra + static_cast<size_t>(y) * stride;
        BYTE* dst = bgr.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }

    win32::ComHold<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()))) return false;
    win32::ComHold<IWICBitmapEncoder> encoder;
    if (FAILED(m_factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out()))) return false;
    if (FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) return false;
    win32::ComHold<IWICBitmapFrameEncode> frame;
    win32::ComHold<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(frame.Out(), options.Out()))) return false;
    // The quality has to be in the bag before frame->Initialize, which reads the options.
    if (options) {
        PROPBAG2 name = {};
        name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = quality;
        options->Write(1, &name, &value);  // an encoder without the option keeps its default
    }
    if (FAILED(frame->Initialize(options.Get()))) return false;
    if (FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // WIC may replace the requested format with the nearest one it supports; the buffer is laid
    // out as BGR, so a substitute counts as failure.
    if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return false;
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), rowBytes, static_cast<UINT>(bgr.size()), bgr.data())))
        return false;
    // The frame must be committed before the encoder that contains it.
    if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return false;

    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
    // Writing left the position away from the start, so rewind before reading.
    LARGE_INTEGER zero = {};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
    std::string out(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    if (!out.empty() && FAILED(stream->Read(&out[0], static_cast<ULONG>(out.size()), &read))) return false;
    if (read != out.size() || out.size() < 4) return false;
    // Swapped in only after the full read, which keeps the caller's string intact on failure.
    jpeg.swap(out);
    return true;
}
