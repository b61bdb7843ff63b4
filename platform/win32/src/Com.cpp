#include "win32/Com.h"

#include <wincodec.h>

namespace win32 {

HRESULT CreateImagingFactory(IWICImagingFactory** factory) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                        reinterpret_cast<void**>(factory));
    if (FAILED(hr)) *factory = nullptr;
    return hr;
}

}  // namespace win32
