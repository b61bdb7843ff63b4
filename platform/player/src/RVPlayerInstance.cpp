/*
 * Turns the player's calls into work on at most one current playback. Play puts a new playback in
 * place, cancels the one before and starts the new thread; StopPlay and the destructor take the
 * current one out and cancel it. m_lock guards the playback pointer, the volume and mute settings
 * and the last error, while the state queries copy the pointer under the lock and read the
 * playback without it. One gate serves all playbacks, so the callback set on it carries over from
 * one to the next.
 */
#include "RVPlayerInstance.h"

#include "CallbackGate.h"
#include "Playback.h"
#include "PlayerErrors.h"
#include "PlayerSettings.h"
#include "StreamAddress.h"
#include "audio/VolumeCurve.h"
#include "win32/Utf.h"

#include <new>
#include <string>

CRVPlayerInstance::CRVPlayerInstance(HWND window, int bufferMs)
    : m_gate(new (std::nothrow) CCallbackGate), m_window(window), m_bufferMs(bufferMs) {}

CRVPlayerInstance::~CRVPlayerInstance() {
    // The gate is allocated without throwing and may be null; no playback needs ending then.
    if (!m_gate) return;
    std::shared_ptr<CPlayback> playback = TakePlayback();
    if (playback) playback->Cancel();
    m_gate->SetCallback(nullptr);
}

std::shared_ptr<CPlayback> CRVPlayerInstance::CurrentPlayback() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_playback;
}

std::shared_ptr<CPlayback> CRVPlayerInstance::TakePlayback() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::shared_ptr<CPlayback> playback;
    // The swap empties the member under the lock, so of two threads stopping at once only one gets
    // the playback and ends it.
    playback.swap(m_playback);
    return playback;
}

bool CRVPlayerInstance::Open(HWND window, int, int bufferMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_window = window;
    m_bufferMs = bufferMs;
    return true;
}

void CRVPlayerInstance::Close() { StopPlay(); }

bool CRVPlayerInstance::Play(const char* url, int) {
    // Stream addresses come narrow, in the system code page.
    StreamAddress address;
    // A bad address is refused before anything is replaced, so a stream already playing goes on.
    if (!url || !ParseStreamAddress(win32::AnsiToWide(url), &address)) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lastError = kPlayerBadAddress;
        return false;
    }
    std::shared_ptr<CPlayback> playback;
    try {
        // The playback is given the time-out as it is now; a later change reaches only later
        // playbacks.
        playback = std::make_shared<CPlayback>(address, m_gate, StallTimeoutMs());
    } catch (...) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lastError = kPlayerNoThread;
        return false;
    }
    // Declared outside the locked block, so the old playback is cancelled, and perhaps destroyed,
    // with m_lock free.
    std::shared_ptr<CPlayback> previous;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Settings and swap share one lock, so a SetVolume from another thread comes either before
        // and is copied here, or after and reaches the new playback.
        playback->SetVolume(m_volume);
        playback->SetMute(m_mute);
        previous = m_playback;
        m_playback = playback;
        m_lastError = kPlayerNoError;
    }
    // A restart: the old stream goes quietly, the new one reports its own first picture.
    if (previous) previous->Cancel();
    if (!CPlayback::Start(playback)) {
        std::lock_guard<std::mutex> hold(m_lock);
        // Another Play may have put its own playback here meanwhile; that one must stay.
        if (m_playback == playback) m_playback.reset();
        m_lastError = kPlayerNoThread;
        return false;
    }
    return true;
}

bool CRVPlayerInstance::Pause() { return false; }
bool CRVPlayerInstance::Resume() { return false; }

void CRVPlayerInstance::StopPlay() {
    std::shared_ptr<CPlayback> playback = TakePlayback();
    if (!playback) return;
    // Held here: the event's callback may free this player (PurePlayerInstance).
    std::shared_ptr<CCallbackGate> gate = m_gate;
    const bool wasLive = playback->Cancel();
    // Waits after the cancel, so that a callback still running is over before the stopped event is
    // sent.
    gate->WaitIdle();
    if (wasLive) {
        // The playback's own run has just been cancelled, so the event goes out without one. No
        // member is touched after this call.
        gate->Call(nullptr, false, [](IRVPlayerCallback* callback, unsigned) {
            callback->OnPlayerEvent(RVPLAYER_EVENT_STOPPED, 0, 0, 0);
        });
    }
}

bool CRVPlayerInstance::IsPlaying() {
    std::shared_ptr<CPlayback> playback = CurrentPlayback();
    // Connecting and playing are the two lowest states, so both count as playing; ended and lost
    // do not.
    return playback && playback->State() <= CPlayback::kPlaying;
}

int CRVPlayerInstance::GetState() {
    std::shared_ptr<CPlayback> playback = CurrentPlayback();
    // 0 means no playback; the playback's own states start at 1.
    return playback ? playback->State() : 0;
}

int CRVPlayerInstance::GetVideoWidth() {
    std::shared_ptr<CPlayback> playback = CurrentPlayback();
    return playback ? playback->Width() : 0;
}

int CRVPlayerInstance::GetVideoHeight() {
    std::shared_ptr<CPlayback> playback = CurrentPlayback();
    return playback ? playback->Height() : 0;
}

// Both act at once on the playback that plays (its output applies them to what
// it hands the device next) and on every later one.
void CRVPlayerInstance::SetVolume(int volume) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_volume = ClampVolume(volume);
    if (m_playback) m_playback->SetVolume(m_volume);
}

int CRVPlayerInstance::GetVolume() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_volume;
}

void CRVPlayerInstance::SetMute(bool mute) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_mute = mute;
    if (m_playback) m_playback->SetMute(m_mute);
}

bool CRVPlayerInstance::IsMute() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_mute;
}

int CRVPlayerInstance::GetLastError() {
    std::lock_guard<std::mutex> hold(m_lock);
    // An error of the current playback goes before the one kept by Play, which covers calls that
    // failed before a stream ran.
    if (m_playback && m_playback->Error()) return m_playback->Error();
    return m_lastError;
}

DWORD CRVPlayerInstance::GetPlayedFrames() {
    std::shared_ptr<CPlayback> playback = CurrentPlayback();
    return playback ? playback->Frames() : 0;
}

void CRVPlayerInstance::SetCallback(IRVPlayerCallback* callback) { m_gate->SetCallback(callback); }
