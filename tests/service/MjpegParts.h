// Reading back what the service streams: multipart/x-mixed-replace parts and
// the JPEG pictures in them, decoded with WIC.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

// Cuts a multipart JPEG stream into its pictures and decodes a picture to 32-bit pixels, so that
// tests can inspect what was streamed. SplitMjpeg walks the data part by part and stops at the
// first irregularity, keeping the pictures gathered so far; the flags tell a proper end, a cut and
// a broken format apart. A collected JPEG can then go to DecodeJpeg, which fills a Picture whose
// pixels are read through At.
struct MjpegParts {
    std::vector<std::string> jpegs;  // complete parts
    bool closed = false;             // the closing boundary arrived
    bool truncated = false;          // the data ends inside a part
    bool malformed = false;
};

inline MjpegParts SplitMjpeg(const std::string& data, const std::string& boundary) {
    MjpegParts out;
    const std::string open = "--" + boundary + "\r\n", close = "--" + boundary + "--\r\n";
    size_t pos = 0;
    while (pos < data.size()) {
        // Tested before the opening boundary, because the two differ right after the boundary name
        // and the end would otherwise count as malformed.
        if (data.compare(pos, close.size(), close) == 0) {
            out.closed = true;
            pos += close.size();
            break;
        }
        if (data.size() - pos < open.size()) {
            out.truncated = true;
            break;
        }
        if (data.compare(pos, open.size(), open) != 0) {
            out.malformed = true;
            break;
        }
        size_t headersEnd = data.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos) {
            out.truncated = true;
            break;
        }
        std::string headers = data.substr(pos, headersEnd - pos);
        size_t len = headers.find("Content-Length: ");
        if (len == std::string::npos || headers.find("Content-Type: image/jpeg") == std::string::npos) {
            out.malformed = true;
            break;
        }
        // The 16 skips the header name, colon and space; stoul then stops at the line break or the
        // end of the headers.
        size_t length = std::stoul(headers.substr(len + 16));
        size_t body = headersEnd + 4;
        // The part is measured by its declared length, as JPEG data may contain any bytes, plus 2
        // for the line break after it. A body at 60 with length 100 needs 162 bytes; with 161 the
        // part is truncated and not stored.
        if (data.size() < body + length + 2) {
            out.truncated = true;
            break;
        }
        if (data.compare(body + length, 2, "\r\n") != 0) {
            out.malformed = true;
            break;
        }
        out.jpegs.push_back(data.substr(body, length));
        pos = body + length + 2;
    }
    // Both flags are set in this case, so `closed` alone does not prove a well-formed stream.
    if (pos < data.size() && out.closed) out.malformed = true;  // nothing may follow the end
    return out;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;  // top-down
    // Points at the blue byte, followed by green, red and alpha. There is no range check, so x and
    // y must lie inside the picture. With width 640, (2, 1) gives offset (640 + 2) * 4 = 2568.
    const uint8_t* At(int x, int y) const { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False when WIC cannot decode the bytes as a picture.
inline bool DecodeJpeg(const std::string& jpeg, Picture& picture) {
    // The result is not examined, because COM may already be initialized on this thread; if it is
    // unusable, creating the factory fails below.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return false;
    bool ok = false;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT w = 0, h = 0;
    // The chain stops at the first failure and leaves the later pointers null, which the releases
    // below rely on. The stream reads the string's memory in place, so `jpeg` must stay unchanged
    // until the pixels are copied.
    if (SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(jpeg.data())),
                                               static_cast<DWORD>(jpeg.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom))) {
        picture.width = static_cast<int>(w);
        picture.height = static_cast<int>(h);
        picture.bgra.assign(static_cast<size_t>(w) * h * 4, 0);
        ok = SUCCEEDED(
            converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(picture.bgra.size()), picture.bgra.data()));
    }
    if (converter) converter->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return ok;
}
