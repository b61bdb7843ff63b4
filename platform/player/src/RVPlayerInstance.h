// One player instance. Keeps its callback and playback state; the stream
// decoding arrives with the MJPEG reader, so Play refuses every address for now.
#pragma once

#include "IRVPlayer.h"

#include <mutex>
#include <string>

class RVPlayerInstance final : public IRVPlayer {
public:
    RVPlayerInstance(HWND window, int bufferMs);
    ~RVPlayerInstance();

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

    // Error codes answered by GetLastError.
    enum { kNoError = 0, kBadAddress = 1, kUnsupported = 2 };

private:
    std::mutex m_lock;
    HWND m_window;
    int m_bufferMs;
    int m_volume = 100;
    bool m_mute = false;
    int m_lastError = kNoError;
    std::string m_url;
    IRVPlayerCallback* m_callback = nullptr;
};
