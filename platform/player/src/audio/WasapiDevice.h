// The default render endpoint in shared mode: the stream is in the endpoint's
// mix format and event driven. Built and driven on the output's thread, which
// has joined the multi-threaded apartment.
#pragma once

#include "AudioDevice.h"

#include <memory>

struct IMMDeviceEnumerator;
struct IAudioClient;
struct IAudioRenderClient;

class CWasapiDevice final : public IAudioDevice {
public:
    ~CWasapiDevice() override;

    // Opens the current default render endpoint. On failure *device stays empty
    // and the answer says why (E_NOTFOUND: there is no endpoint at all).
    static HRESULT OpenDefault(IMMDeviceEnumerator* enumerator, std::unique_ptr<CWasapiDevice>* device);

    // The endpoint's id, to tell whether the default has moved to another one.
    const std::wstring& Id() const { return m_id; }

    const CAudioFormat& Format() const override { return m_format; }
    HANDLE WakeEvent() const override { return m_event; }
    const std::wstring& Name() const override { return m_name; }
    int Writable(UINT32 maxFrames) override;
    BYTE* Lock(UINT32 frames) override;
    bool Commit(UINT32 frames) override;
    bool Played(UINT64* frames) override;

private:
    CWasapiDevice() = default;
    bool Padding(UINT32* padding);

    std::wstring m_id;
    std::wstring m_name;
    CAudioFormat m_format;
    IAudioClient* m_client = nullptr;
    IAudioRenderClient* m_render = nullptr;
    HANDLE m_event = nullptr;
    UINT32 m_bufferFrames = 0;
    UINT32 m_leadFrames = 0;
    UINT64 m_committed = 0;
    bool m_started = false;
    bool m_lost = false;
};
