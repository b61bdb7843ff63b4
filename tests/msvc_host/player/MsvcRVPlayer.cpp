// The player library, built the way the platform builds it. Play sends a fixed
// sequence to the callback on the player's own thread, touching every callback
// slot: the picture size, three pictures, the four other operations, then the
// first-picture event. What the plug-in asked of it is kept for the host.
#define RVPLAYER_BUILDING
#define MSVCHOST_PLAYER __declspec(dllexport)
#include <IRVPlayer.h>

#include "Freestanding.h"
#include "MsvcHostControl.h"

namespace {

#ifdef MSVCHOST_SHIFTED_PLAYER_SLOT
// A player built from a declaration with one operation more in front of
// SetCallback: the plug-in's SetCallback call lands in SetRenderWindow, which
// takes one pointer-sized argument too, so only the meaning is off.
class PlayerTable {
public:
    virtual bool Open(HWND window, int reserved, int bufferMs) = 0;
    virtual void Close() = 0;
    virtual bool Play(const char* url, int mode) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual void StopPlay() = 0;
    virtual bool IsPlaying() = 0;
    virtual int GetState() = 0;
    virtual int GetVideoWidth() = 0;
    virtual int GetVideoHeight() = 0;
    virtual void SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool IsMute() = 0;
    virtual int GetLastError() = 0;
    virtual DWORD GetPlayedFrames() = 0;
    // Virtual functions take table slots in order of declaration. Counted from 0, this one sits at
    // 16 and pushes SetCallback to 17.
    virtual void SetRenderWindow(HWND window) = 0;
    virtual void SetCallback(IRVPlayerCallback* callback) = 0;
};
#else
typedef IRVPlayer PlayerTable;
#endif

// Guards g_log and g_live. The counters raised with Interlocked calls and the two answers stored
// by Sequence are written without it.
CRITICAL_SECTION g_lock;
MsvcHostPlayerLog g_log;
// The player created last, or null once that one is freed. It is a plain reference and owns
// nothing.
class Player* g_live;

void Unexpected() { InterlockedIncrement(reinterpret_cast<volatile LONG*>(&g_log.otherSlotCalls)); }

// Play starts a thread that runs Sequence. That thread reads m_callback without a lock, so each
// method that changes the callback, starts another delivery or frees the player calls Join first.
// None of these may be called from a callback on the delivery thread, which would then wait for
// itself.
class Player final : public PlayerTable {
public:
    // The comma expression counts the call, then answers false; the other unused operations work
    // alike.
    bool Open(HWND, int, int) override { return Unexpected(), false; }
    void Close() override { Unexpected(); }
    bool Pause() override { return Unexpected(), false; }
    bool Resume() override { return Unexpected(), false; }
    bool IsPlaying() override { return Unexpected(), false; }
    int GetState() override { return Unexpected(), 0; }
    int GetVideoWidth() override { return Unexpected(), 0; }
    int GetVideoHeight() override { return Unexpected(), 0; }
    void SetVolume(int) override { Unexpected(); }
    int GetVolume() override { return Unexpected(), 0; }
    void SetMute(bool) override { Unexpected(); }
    bool IsMute() override { return Unexpected(), false; }
    int GetLastError() override { return Unexpected(), 0; }
    DWORD GetPlayedFrames() override { return Unexpected(), 0; }
#ifdef MSVCHOST_SHIFTED_PLAYER_SLOT
    void SetRenderWindow(HWND) override { Unexpected(); }
#endif

    bool Play(const char* url, int mode) override {
        // Lets an earlier sequence finish, so two deliveries never overlap and m_thread is free
        // for the new handle.
        Join();
        EnterCriticalSection(&g_lock);
        ++g_log.playCalls;
        g_log.playMode = mode;
        // A null address is kept as empty, a long one is cut to 255 characters.
        lstrcpynA(g_log.playUrl, url ? url : "", sizeof g_log.playUrl);
        LeaveCriticalSection(&g_lock);
        m_playing = true;
        m_thread = CreateThread(nullptr, 0, &Player::Deliver, this, 0, nullptr);
        return m_thread != nullptr;
    }

    void StopPlay() override {
        EnterCriticalSection(&g_lock);
        // Counted before the wait, so the call shows in the log even while a delivery is still
        // running.
        ++g_log.stopCalls;
        LeaveCriticalSection(&g_lock);
        Join();
        // Sent on the caller's thread after Join, hence after the whole sequence. A second
        // StopPlay finds m_playing false and sends nothing.
        if (m_playing && m_callback) m_callback->OnPlayerEvent(RVPLAYER_EVENT_STOPPED, 0, 0, 0);
        m_playing = false;
    }

    void SetCallback(IRVPlayerCallback* callback) override {
        // Once the delivery has ended, the old callback gets no more calls from that thread.
        Join();
        EnterCriticalSection(&g_lock);
        ++g_log.setCallbackCalls;
        // A null does not erase the last real callback from the log; it is only counted.
        if (callback) g_log.callback = callback;
        else ++g_log.nullCallbackCalls;
        LeaveCriticalSection(&g_lock);
        m_callback = callback;
    }

    IRVPlayerCallback* Callback() const { return m_callback; }

    // Waits for the delivery thread, handling the messages sent to this thread meanwhile.
    void Join() {
        if (!m_thread) return;
        // The result WAIT_OBJECT_0 + 1 means another thread has sent this one a message. A
        // callback that uses SendMessage on a window of this thread would block for good if the
        // wait ignored it.
        while (MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            // Peeking dispatches the pending sent messages; PM_NOREMOVE leaves posted ones in the
            // queue.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        CloseHandle(m_thread);
        // Null marks that there is no thread, so a further Join returns at once.
        m_thread = nullptr;
    }

private:
    static DWORD WINAPI Deliver(LPVOID self) {
        static_cast<Player*>(self)->Sequence();
        return 0;
    }

    void Sequence() {
        IRVPlayerCallback* callback = m_callback;
        if (callback) {
            const int size[2] = {kMsvcHostPictureWidth, kMsvcHostPictureHeight};
            callback->OnVideoSize(size);
            // 64 x 48 x 4 = 12288 bytes, rows without padding.
            const int bytes = kMsvcHostPictureWidth * kMsvcHostPictureHeight * 4;
            unsigned char* picture = new unsigned char[bytes];
            for (int i = 0; i < bytes; ++i) picture[i] = kMsvcHostPicturePixel[i % 4];
            for (int n = 0; n < 3; ++n) {
                callback->OnVideoFrame(picture, bytes);
                // Raised after the callback returns, so it counts pictures that were fully
                // handled.
                InterlockedIncrement(reinterpret_cast<volatile LONG*>(&g_log.framesSent));
            }
            // The same buffer served all three pictures and ends here, so a callback must copy
            // what it wants to keep.
            delete[] picture;
            g_log.isExternalRender = callback->IsExternalRender() ? 1 : 0;
            g_log.isFrameCopyAllowed = callback->IsFrameCopyAllowed() ? 1 : 0;
            callback->OnAudioFormat(44100, 2, 16, 4096);
            callback->OnBuffering();
            callback->OnPlayerEvent(RVPLAYER_EVENT_FIRST_FRAME, 0, 0, 0);
        }
        // Set last, and also when there was no callback. Whoever sees TRUE can rely on the values
        // stored above. Nothing sets it back, so it stays TRUE during a second Play.
        InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_log.deliveryDone), TRUE);
    }

    IRVPlayerCallback* m_callback = nullptr;
    HANDLE m_thread = nullptr;
    bool m_playing = false;
};

}  // namespace

bool __cdecl CreatePlayerInstance(IRVPlayer** player, HWND window, int reserved, int bufferMs) {
    if (!player) return false;
    Player* made = new Player;
    EnterCriticalSection(&g_lock);
    ++g_log.created;
    g_log.createWindow = window;
    g_log.createReserved = reserved;
    g_log.createBufferMs = bufferMs;
    // A newer player takes the place of an older one that is still alive; MsvcHostPlayerEvent then
    // reaches only the newer.
    g_live = made;
    LeaveCriticalSection(&g_lock);
    *player = reinterpret_cast<IRVPlayer*>(static_cast<PlayerTable*>(made));
    return true;
}

void __cdecl PurePlayerInstance(IRVPlayer* player) {
    if (!player) return;
    // Undoes the casts of CreatePlayerInstance in reverse order. The pointer was handed out as a
    // PlayerTable address and must be read back as one.
    Player* made = static_cast<Player*>(reinterpret_cast<PlayerTable*>(player));
    // Deliver works on this object, so its thread must end before the delete. No stopped event is
    // sent here.
    made->Join();
    EnterCriticalSection(&g_lock);
    ++g_log.freed;
    if (g_live == made) g_live = nullptr;
    LeaveCriticalSection(&g_lock);
    delete made;
}

extern "C" {

void MsvcHostPlayerState(MsvcHostPlayerLog* out) {
    EnterCriticalSection(&g_lock);
    *out = g_log;
    LeaveCriticalSection(&g_lock);
}

BOOL MsvcHostPlayerEvent(int type) {
    EnterCriticalSection(&g_lock);
    IRVPlayerCallback* callback = g_live ? g_live->Callback() : nullptr;
    // Left before the callback runs, so the plug-in's code is never called with the lock held.
    LeaveCriticalSection(&g_lock);
    if (!callback) return FALSE;
    callback->OnPlayerEvent(type, 0, 0, 0);
    return TRUE;
}

BOOL WINAPI MsvcHostPlayerEntry(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&g_lock);
        // Both answers start at -1, which Sequence replaces with 0 or 1.
        g_log.isExternalRender = -1;
        g_log.isFrameCopyAllowed = -1;
    }
    return TRUE;
}

}  // extern "C"
