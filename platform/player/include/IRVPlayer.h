// The player library: plays a stream address and hands decoded pictures and
// events to a callback. Both interfaces are tables of pure operations; the
// library makes and frees players through its two exports.
//
// Streams: rtmp:// (FLV over RTMP), http://...flv (HTTP-FLV), http://...m3u8
// (HLS, started at the newest segment of a live playlist) and MJPEG over http
// (multipart/x-mixed-replace, as network cameras send it, each part with its
// Content-Type). Video: H.264, HEVC and MJPEG. https addresses are taken but
// this build has no TLS: they are lost (event 9). Each playback runs on threads
// of its own and keeps to the live edge: when it falls behind, it goes to the
// newest picture it can decode rather than play the backlog.
//
// Pictures wider or taller than 4096 are refused: the playback is lost (event
// 9, GetLastError 8) and a log line says why.
//
// Ended (8) or lost (9): an HTTP body ends with its last chunk or its
// Content-Length (a camera's with its closing boundary), an HLS playlist with
// #EXT-X-ENDLIST played out. A body cut short otherwise, an RTMP stream that
// stops, and a live playlist that gives nothing new for three target durations
// or can no longer be read are lost.
//
// Sound: AAC and MP3, played on the system's default output device (WASAPI in
// shared mode, the wave mapper where WASAPI is missing), and the pictures are
// shown in step with it; a stream without sound is shown by the wall clock.
// No device at all: the pictures play and one log line says there is no
// sound. The default device changing or going while playing: the sound
// follows the new default, or goes on silently with one log line; neither
// stops the pictures nor makes StopPlay wait. SetVolume (0-100, clamped; the
// loudness is (volume / 100)^2 of the stream's) and SetMute act at once on
// the playback playing and on every later one; GetVolume and IsMute answer
// what was set (100 and false at first).
//
// Callbacks and stopping. The player calls one callback operation at a time,
// never while holding a lock of its own. StopPlay, SetCallback(null) and
// PurePlayerInstance return only when no call into the callback is in flight and
// none can start; SetCallback with another callback returns when no call into
// the old one is in flight. Called from inside a callback they cannot wait for
// that call itself: it ends when it returns to the player, and nothing follows
// it (StopPlay delivers event 3 before it returns). While they wait they handle
// the window messages other threads send to the waiting thread, so a callback
// may SendMessage to the thread that stops the player. Rule for the caller: do
// not call them while holding a lock, or while keeping back anything else, that
// a callback needs in order to finish.
#pragma once

#include <windows.h>

// Modules that re-export the interface classes (the plug-in) define
// RVPLAYER_INTERFACE_EXPORT; everyone else sees plain classes.
#ifdef RVPLAYER_INTERFACE_EXPORT
#define RVPLAYER_CLASS __declspec(dllexport)
#else
#define RVPLAYER_CLASS
#endif

// Event codes handed to IRVPlayerCallback::OnPlayerEvent.
enum RVPlayerEvent {
    RVPLAYER_EVENT_STOPPED = 3,      // StopPlay ended playback
    RVPLAYER_EVENT_FIRST_FRAME = 6,  // the first picture after Play was delivered
    RVPLAYER_EVENT_ENDED = 8,        // the stream ended normally
    RVPLAYER_EVENT_LOST = 9,         // the stream broke off or sent nothing for 5 s (HLS: see above)
};

// What the player calls. Pictures are rows of width x 4 bytes without gap, in
// R, G, B, A byte order, at the size given by the last OnVideoSize, which comes
// before the first picture of each playback and of each new size. The data is
// valid only during the call. OnAudioFormat tells the format the sound is
// played in (sample rate, channels, bits per sample, bytes per frame) before
// the first sound of each playback and whenever it changes (another device),
// and again to a new callback. Calls come on the player's own threads; event 3
// comes on the thread that called StopPlay. Each playback ends with exactly one
// of the events 3, 8 and 9, unless Play restarts it or the player is freed.
class RVPLAYER_CLASS IRVPlayerCallback {
public:
    virtual bool IsExternalRender() = 0;
    virtual void OnVideoFrame(const unsigned char* data, int bytes) = 0;
    virtual void OnVideoSize(const int* widthHeight) = 0;
    virtual bool IsFrameCopyAllowed() = 0;
    virtual void OnAudioFormat(int sampleRate, int channels, int bitsPerSample, int frameBytes) = 0;
    virtual void OnBuffering() = 0;
    virtual void OnPlayerEvent(int type, int value1, int value2, int value3) = 0;
};

class RVPLAYER_CLASS IRVPlayer {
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
    virtual void SetCallback(IRVPlayerCallback* callback) = 0;
};

typedef bool(__cdecl* PFN_CreatePlayerInstance)(IRVPlayer** player, HWND window, int reserved, int bufferMs);
typedef void(__cdecl* PFN_PurePlayerInstance)(IRVPlayer* player);

#ifdef RVPLAYER_BUILDING
#define RVPLAYER_API extern "C" __declspec(dllexport)
#else
#define RVPLAYER_API extern "C" __declspec(dllimport)
#endif

// Writes a new player to *player (null on failure). The window receives nothing
// from the player; it ties the instance to its owner.
RVPLAYER_API bool __cdecl CreatePlayerInstance(IRVPlayer** player, HWND window, int reserved, int bufferMs);
// Frees a player from CreatePlayerInstance; returns when none of its callbacks can run any more.
RVPLAYER_API void __cdecl PurePlayerInstance(IRVPlayer* player);
