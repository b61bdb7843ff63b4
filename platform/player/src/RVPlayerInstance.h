// One player made by CreatePlayerInstance. Each Play starts a CPlayback on its
// own thread; every call into the callback passes the instance's CCallbackGate,
// which is what lets StopPlay, SetCallback(null) and the destructor promise that
// no callback runs once they return.
#pragma once

#include "IRVPlayer.h"

#include <memory>
#include <mutex>

class CCallbackGate;
class CPlayback;

class CRVPlayerInstance final : public IRVPlayer {
public:
    CRVPlayerInstance(HWND window, int bufferMs);
    ~CRVPlayerInstance();
    CRVPlayerInstance(const CRVPlayerInstance&) = delete;
    CRVPlayerInstance& operator=(const CRVPlayerInstance&) = delete;

    // False when the gate cannot be made; the instance is then unusable.
    bool IsUsable() const { return m_gate != nullptr; }

    bool Open(HWND window, int reserved, int bufferMs) override;
    void Close() override;
    bool Play(const char* url, int mode) override;
    bool Pause() override;
    bool Resume() override;
    void StopPlay() override;
    bool IsPlaying() override;
    int GetState() override;
    int GetVideoWidth() override;
    int GetVideoHeight() override;
    void SetVolume(int volume) override;
    int GetVolume() override;
    void SetMute(bool mute) override;
    bool IsMute() override;
    int GetLastError() override;
    DWORD GetPlayedFrames() override;
    void SetCallback(IRVPlayerCallback* callback) override;

private:
    std::shared_ptr<CPlayback> CurrentPlayback();
    std::shared_ptr<CPlayback> TakePlayback();

    // Guards the fields below only for a moment; never held while waiting for a
    // callback, so a callback may call any operation of the player.
    std::mutex m_lock;
    std::shared_ptr<CCallbackGate> m_gate;
    std::shared_ptr<CPlayback> m_playback;
    HWND m_window;
    int m_bufferMs;
    int m_volume = 100;
    bool m_mute = false;
    int m_lastError = 0;
};
