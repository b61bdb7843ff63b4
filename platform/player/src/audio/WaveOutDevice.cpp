#include "WaveOutDevice.h"

#include <new>

CWaveOutDevice::~CWaveOutDevice() {
    if (m_wave) {
        waveOutReset(m_wave);
        for (WAVEHDR& header : m_headers) {
            if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(m_wave, &header, sizeof(header));
        }
        waveOutClose(m_wave);
    }
    delete[] m_memory;
    if (m_event) CloseHandle(m_event);
}

MMRESULT CWaveOutDevice::Open(std::unique_ptr<CWaveOutDevice>* result) {
    result->reset();
    std::unique_ptr<CWaveOutDevice> device(new (std::nothrow) CWaveOutDevice());
    if (!device) return MMSYSERR_NOMEM;
    WAVEFORMATEX wave = {};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = 2;
    wave.nSamplesPerSec = 48000;
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = 4;
    wave.nAvgBytesPerSec = 48000 * 4;
    AudioFormatFromWave(&wave, &device->m_format);

    device->m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!device->m_event) return MMSYSERR_NOMEM;
    MMRESULT mr = waveOutOpen(&device->m_wave, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(device->m_event), 0,
                              CALLBACK_EVENT);
    if (mr != MMSYSERR_NOERROR) {
        device->m_wave = nullptr;
        return mr;
    }
    device->m_bufferFrames = 48000 * kBufferMs / 1000;
    const UINT32 bufferBytes = device->m_bufferFrames * 4;
    device->m_memory = new (std::nothrow) BYTE[static_cast<size_t>(bufferBytes) * kBuffers];
    if (!device->m_memory) return MMSYSERR_NOMEM;
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& header = device->m_headers[i];
        header.lpData = reinterpret_cast<LPSTR>(device->m_memory + static_cast<size_t>(i) * bufferBytes);
        header.dwBufferLength = bufferBytes;
        mr = waveOutPrepareHeader(device->m_wave, &header, sizeof(header));
        if (mr != MMSYSERR_NOERROR) return mr;
    }
    *result = std::move(device);
    return MMSYSERR_NOERROR;
}

void CWaveOutDevice::Reclaim() {
    // Buffers finish in the order they were written.
    while (m_queued > 0) {
        WAVEHDR& oldest = m_headers[(m_next - m_queued + kBuffers) % kBuffers];
        if (!(oldest.dwFlags & WHDR_DONE)) break;
        m_done += oldest.dwBufferLength / static_cast<UINT32>(m_format.frameBytes);
        --m_queued;
    }
}

int CWaveOutDevice::Writable(UINT32 maxFrames) {
    if (m_lost) return -1;
    Reclaim();
    const UINT64 lead = static_cast<UINT64>(m_format.sampleRate) * kDeviceLeadMs / 1000;
    if (m_queued >= kBuffers || m_committed - m_done >= lead) return 0;
    return static_cast<int>(maxFrames < m_bufferFrames ? maxFrames : m_bufferFrames);
}

BYTE* CWaveOutDevice::Lock(UINT32 frames) {
    if (m_lost || frames > m_bufferFrames || m_queued >= kBuffers) return nullptr;
    return reinterpret_cast<BYTE*>(m_headers[m_next].lpData);
}

bool CWaveOutDevice::Commit(UINT32 frames) {
    if (m_lost) return false;
    if (frames == 0) return true;
    WAVEHDR& header = m_headers[m_next];
    header.dwBufferLength = frames * static_cast<UINT32>(m_format.frameBytes);
    header.dwFlags &= ~WHDR_DONE;
    if (waveOutWrite(m_wave, &header, sizeof(header)) != MMSYSERR_NOERROR) {
        m_lost = true;
        return false;
    }
    m_next = (m_next + 1) % kBuffers;
    ++m_queued;
    m_committed += frames;
    return true;
}

bool CWaveOutDevice::Played(UINT64* frames) {
    if (m_lost) return false;
    Reclaim();
    // Neither count is exactly what is heard. Drivers that mix through the
    // system (Wine's among them) give as position what they have taken, which
    // runs up to everything written; a buffer is done once the device has
    // finished with it. The lower of the two is never ahead of the sound by more
    // than the mixer's own buffering, and never behind it by more than one of
    // our buffers.
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    UINT64 played = m_done;
    if (waveOutGetPosition(m_wave, &time, sizeof(time)) == MMSYSERR_NOERROR && time.wType == TIME_SAMPLES) {
        // The 32-bit count wraps after a day at 48 kHz; a small step back is
        // the driver's jitter, not a wrap.
        if (time.u.sample < m_lastPosition && m_lastPosition - time.u.sample > 0x80000000u) {
            m_positionBase += 0x100000000ULL;
        }
        if (time.u.sample >= m_lastPosition || m_lastPosition - time.u.sample > 0x80000000u) {
            m_lastPosition = time.u.sample;
        }
        const UINT64 position = m_positionBase + m_lastPosition;
        if (position < played) played = position;
    }
    if (played > m_committed) played = m_committed;
    *frames = played;
    return true;
}
