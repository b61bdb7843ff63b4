#include "ImageFile.h"

#include "win32/Com.h"

#include <objbase.h>
#include <wincodec.h>

namespace {

std::wstring HresultText(const wchar_t* step, HRESULT hr) {
    wchar_t text[96];
    swprintf(text, 96, L"%ls failed (0x%08lX)", step, static_cast<unsigned long>(hr));
    return text;
}

// Copies what `source` shows at its window origin into the picture at (x, y).
void CopyWindowInto(HDC target, HWND source, int x, int y, int width, int height) {
    HDC dc = GetWindowDC(source);
    if (!dc) return;
    BitBlt(target, x, y, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(source, dc);
}

HRESULT EncodePng(const std::wstring& path, const HostImage& image, std::wstring& error) {
    win32::ComHold<IWICImagingFactory> factory;
    HRESULT hr = win32::CreateImagingFactory(factory.Out());
    if (FAILED(hr)) return error = HresultText(L"imaging factory", hr), hr;
    win32::ComHold<IWICStream> stream;
    hr = factory->CreateStream(stream.Out());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (FAILED(hr)) return error = HresultText(L"opening the file", hr), hr;
    win32::ComHold<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (FAILED(hr)) return error = HresultText(L"PNG encoder", hr), hr;
    win32::ComHold<IWICBitmapFrameEncode> frame;
    win32::ComHold<IPropertyBag2> properties;
    hr = encoder->CreateNewFrame(frame.Out(), properties.Out());
    if (SUCCEEDED(hr)) hr = frame->Initialize(properties.Get());
    if (SUCCEEDED(hr)) hr = frame->SetSize(image.width, image.height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (FAILED(hr)) return error = HresultText(L"PNG frame", hr), hr;
    std::vector<DWORD> opaque(image.pixels);
    for (DWORD& pixel : opaque) pixel |= 0xFF000000u;
    UINT stride = image.width * 4;
    hr = frame->WritePixels(image.height, stride, stride * image.height, reinterpret_cast<BYTE*>(opaque.data()));
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) error = HresultText(L"writing the PNG", hr);
    return hr;
}

}  // namespace

bool CaptureWindowImage(HWND window, const std::vector<HWND>& overlays, HostImage& image) {
    RECT outer;
    if (!IsWindow(window) || !GetWindowRect(window, &outer)) return false;
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    if (width <= 0 || height <= 0) return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    CopyWindowInto(memory, window, 0, 0, width, height);
    for (HWND overlay : overlays) {
        RECT r;
        if (!IsWindow(overlay) || !IsWindowVisible(overlay) || !GetWindowRect(overlay, &r)) continue;
        CopyWindowInto(memory, overlay, r.left - outer.left, r.top - outer.top, r.right - r.left, r.bottom - r.top);
    }
    GdiFlush();
    image.width = static_cast<unsigned>(width);
    image.height = static_cast<unsigned>(height);
    const DWORD* words = static_cast<const DWORD*>(bits);
    image.pixels.assign(words, words + static_cast<size_t>(width) * height);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
}

bool WritePngFile(const std::wstring& path, const HostImage& image, std::wstring& error) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = L"no picture to write";
        return false;
    }
    const win32::ComApartment com(COINIT_APARTMENTTHREADED);
    std::wstring temporary = path + L".part";
    bool ok = SUCCEEDED(EncodePng(temporary, image, error));
    if (ok && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = L"cannot rename the picture into place (error " + std::to_wstring(GetLastError()) + L")";
        ok = false;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}
