#include "RVPlayerInstance.h"

RVPlayerInstance::RVPlayerInstance(HWND window, int bufferMs) : m_window(window), m_bufferMs(bufferMs) {}

RVPlayerInstance::~RVPlayerInstance() { StopPlay(); }

bool RVPlayerInstance::Open(HWND window, int, int bufferMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_window = window;
    m_bufferMs = bufferMs;
    return true;
}

void RVPlayerInstance::Close() { StopPlay(); }

bool RVPlayerInstance::Play(const char* url, int) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!url || !*url) {
        m_lastError = kBadAddress;
        return false;
    }
    m_url = url;
    // No stream reader yet: say so instead of pretending to play.
    m_lastError = kUnsupported;
    return false;
}

bool RVPlayerInstance::Pause() { return false; }
bool RVPlayerInstance::Resume() { return false; }

void RVPlayerInstance::StopPlay() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_url.clear();
}

bool RVPlayerInstance::IsPlaying() { return false; }
int RVPlayerInstance::GetState() { return 0; }
int RVPlayerInstance::GetVideoWidth() { return 0; }
int RVPlayerInstance::GetVideoHeight() { return 0; }

void RVPlayerInstance::SetVolume(int volume) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
}

int RVPlayerInstance::GetVolume() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_volume;
}

void RVPlayerInstance::SetMute(bool mute) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_mute = mute;
}

bool RVPlayerInstance::IsMute() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_mute;
}

int RVPlayerInstance::GetLastError() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastError;
}

DWORD RVPlayerInstance::GetPlayedFrames() { return 0; }

void RVPlayerInstance::SetCallback(IRVPlayerCallback* callback) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_callback = callback;
}
