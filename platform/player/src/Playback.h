// One playback of one address: its own thread reads the stream, decodes each
// picture and hands it through the callback gate. The thread holds the playback
// and a reference on the library, so it may outlive the player that started it
// (a cancelled playback finishes its current network wait, then ends silently).
#pragma once

#include "CallbackGate.h"
#include "MultipartReader.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CJpegDecoder;

class CPlayback {
public:
    enum State { kConnecting = 1, kPlaying = 2, kEnded = 3, kLost = 4 };

    CPlayback(const std::wstring& url, std::shared_ptr<CCallbackGate> gate, DWORD stallTimeoutMs);
    CPlayback(const CPlayback&) = delete;
    CPlayback& operator=(const CPlayback&) = delete;

    // Starts the thread; false when it cannot be created.
    static bool Start(const std::shared_ptr<CPlayback>& playback);

    // No callback for this playback begins after this returns. True when the
    // playback was still live, so that ending it is the caller's event to report.
    bool Cancel();

    int State() const { return m_state.load(); }
    int Error() const { return m_error.load(); }
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }
    DWORD Frames() const { return m_frames.load(); }

private:
    static DWORD WINAPI ThreadMain(void* parameter);
    void Run();
    int Stream();  // the final event (8 or 9), or 0 when cancelled
    void DeliverNewest(CJpegDecoder& decoder);
    void Deliver(const CJpegDecoder& decoder);
    int Lost(int error);

    const std::wstring m_url;
    const std::shared_ptr<CCallbackGate> m_gate;
    const DWORD m_stallTimeoutMs;
    CCallbackGate::Run m_run;  // touched only by the gate
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_state{kConnecting};
    std::atomic<int> m_error{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<DWORD> m_frames{0};

    // Used by the playback thread only.
    std::vector<CMultipartReader::Part> m_batch;
    int m_sentWidth = 0;
    int m_sentHeight = 0;
    unsigned m_sentGeneration = 0;
    bool m_firstDelivered = false;
};
