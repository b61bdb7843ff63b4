/*
 * OpenDefault builds a complete shared-mode stream or hands nothing out. After that a write goes
 * through Writable, Lock and Commit, and the first Commit with data starts playback. Position and
 * free room both come from the padding, the frames still waiting in the endpoint buffer. A failed
 * call on the running stream sets m_lost for good, after which these methods report failure
 * without touching the client again.
 */
#include "WasapiDevice.h"

#include "win32/Com.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <new>

namespace {

// PKEY_Device_FriendlyName, spelled out so that no GUID library is needed.
const PROPERTYKEY kFriendlyName = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// The shared-mode buffer asked for; the engine may give more. Only the lead is
// kept filled, so its size matters only as headroom.
const REFERENCE_TIME kBufferHns = 200 * 10000;

std::wstring FriendlyName(IMMDevice* device) {
    win32::ComHold<IPropertyStore> store;
    if (FAILED(device->OpenPropertyStore(STGM_READ, store.Out()))) return std::wstring();
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring name;
    if (SUCCEEDED(store->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
        // Copied before PropVariantClear frees the string. A missing name comes back empty, and
        // OpenDefault then shows the endpoint's id instead.
        name = value.pwszVal;
    }
    PropVariantClear(&value);
    return name;
}

}  // namespace

// Also runs on a half-built device when OpenDefault returns early, so each member is tested before
// it is let go.
CWasapiDevice::~CWasapiDevice() {
    if (m_client && m_started) m_client->Stop();
    if (m_render) m_render->Release();
    if (m_client) m_client->Release();
    if (m_event) CloseHandle(m_event);
}

HRESULT CWasapiDevice::OpenDefault(IMMDeviceEnumerator* enumerator, std::unique_ptr<CWasapiDevice>* result) {
    result->reset();
    win32::ComHold<IMMDevice> endpoint;
    HRESULT hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, endpoint.Out());
    if (FAILED(hr)) return hr;
    // Held here until the last step has succeeded; an early return destroys it and releases what
    // was acquired so far.
    std::unique_ptr<CWasapiDevice> device(new (std::nothrow) CWasapiDevice());
    if (!device) return E_OUTOFMEMORY;

    LPWSTR id = nullptr;
    if (SUCCEEDED(endpoint->GetId(&id)) && id) {
        device->m_id = id;
        CoTaskMemFree(id);
    }
    device->m_name = FriendlyName(endpoint.Get());
    if (device->m_name.empty()) device->m_name = device->m_id;

    hr = endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&device->m_client));
    if (FAILED(hr)) return hr;
    WAVEFORMATEX* mix = nullptr;
    hr = device->m_client->GetMixFormat(&mix);
    if (FAILED(hr)) return hr;
    const bool playable = AudioFormatFromWave(mix, &device->m_format);
    if (playable) {
        hr = device->m_client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                          AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST, kBufferHns,
                                          0, mix, nullptr);
    }
    // Freed only after Initialize has read it, and on the path where the format was refused as
    // well.
    CoTaskMemFree(mix);
    if (!playable) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    if (FAILED(hr)) return hr;

    device->m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!device->m_event) return HRESULT_FROM_WIN32(GetLastError());
    // An event-driven stream needs its event set after Initialize and before Start, or Start
    // fails.
    hr = device->m_client->SetEventHandle(device->m_event);
    if (FAILED(hr)) return hr;
    hr = device->m_client->GetBufferSize(&device->m_bufferFrames);
    if (FAILED(hr)) return hr;
    hr = device->m_client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&device->m_render));
    if (FAILED(hr)) return hr;
    const UINT32 lead = static_cast<UINT32>(static_cast<UINT64>(device->m_format.sampleRate) * kDeviceLeadMs / 1000);
    // Capped at the real buffer size so that the room Writable reports never exceeds what
    // GetBuffer can give.
    device->m_leadFrames = lead < device->m_bufferFrames ? lead : device->m_bufferFrames;
    *result = std::move(device);
    return S_OK;
}

bool CWasapiDevice::Padding(UINT32* padding) {
    if (m_lost) return false;
    if (SUCCEEDED(m_client->GetCurrentPadding(padding))) return true;
    // Any failure of the running stream (AUDCLNT_E_DEVICE_INVALIDATED above all)
    // counts as a lost device: the output then looks for the default again
    // instead of retrying a broken stream.
    m_lost = true;
    return false;
}

int CWasapiDevice::Writable(UINT32 maxFrames) {
    UINT32 padding = 0;
    if (!Padding(&padding)) return -1;
    // With a lead of 960 frames and 700 still waiting, 260 may be written; 0 means the lead is
    // full, while -1 is kept for a lost device.
    UINT32 room = padding >= m_leadFrames ? 0 : m_leadFrames - padding;
    if (room > maxFrames) room = maxFrames;
    return static_cast<int>(room);
}

BYTE* CWasapiDevice::Lock(UINT32 frames) {
    if (m_lost) return nullptr;
    BYTE* data = nullptr;
    // A successful GetBuffer must be paired with the ReleaseBuffer in Commit before the next one.
    // Asking for more than the free room fails and counts as a lost device, so frames should come
    // from Writable.
    if (FAILED(m_render->GetBuffer(frames, &data))) {
        m_lost = true;
        return nullptr;
    }
    return data;
}

bool CWasapiDevice::Commit(UINT32 frames) {
    if (m_lost) return false;
    if (FAILED(m_render->ReleaseBuffer(frames, 0))) {
        m_lost = true;
        return false;
    }
    // Counted only once the engine has accepted the frames, since Played subtracts the padding
    // from this total: 4800 committed with 1200 waiting means 3600 played.
    m_committed += frames;
    // Started once the first data is in, so the stream does not begin with an
    // underrun.
    if (!m_started && frames > 0) {
        if (FAILED(m_client->Start())) {
            m_lost = true;
            return false;
        }
        m_started = true;
    }
    return true;
}

bool CWasapiDevice::Played(UINT64* frames) {
    UINT32 padding = 0;
    if (!Padding(&padding)) return false;
    *frames = m_committed >= padding ? m_committed - padding : 0;
    return true;
}
