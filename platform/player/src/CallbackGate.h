// The one door through which a player calls its callback. It lets one call
// through at a time and lets the player's controls wait until no call is in
// flight, without holding any lock while the callback runs: a callback may call
// back into the player (StopPlay, SetCallback, even PurePlayerInstance) or block
// on the thread that is stopping the player.
#pragma once

#include "IRVPlayer.h"

// Shared by a player and its playback threads; a playback thread may outlive
// its player for as long as a blocked network read takes.
class CCallbackGate {
public:
    // The part of a playback that the gate decides on; only the gate touches it.
    struct Run {
        bool cancelled = false;  // no further call for this playback
        bool finished = false;   // its final event (RVPLAYER_EVENT_ENDED or _LOST) was let through
    };

    CCallbackGate();
    ~CCallbackGate();
    CCallbackGate(const CCallbackGate&) = delete;
    CCallbackGate& operator=(const CCallbackGate&) = delete;

    // Replaces the callback and returns when no call into the previous one is in
    // flight, except the one the calling thread itself may be making.
    void SetCallback(IRVPlayerCallback* callback);

    // Stops all further calls for `run`; true when it had not ended on its own
    // (its final event was not let through).
    bool Cancel(Run* run);

    // Changes with every SetCallback: a playback tells a new callback what it
    // told the old one (the picture size, the sound format).
    unsigned Generation();

    // Returns when no call is in flight, except one made by the calling thread.
    // Messages sent to the calling thread are handled while it waits, so that a
    // callback blocked in SendMessage to this thread can finish.
    void WaitIdle();

    // Calls fn(callback, generation) unless `run` was cancelled or has ended,
    // or no callback is set; `generation` changes with every SetCallback.
    // `final` marks the last event of a playback: nothing of it follows. A null `run` is a call of the player itself (event 3).
    // Answers whether fn ran.
    template <typename Fn>
    bool Call(Run* run, bool final, Fn&& fn) {
        IRVPlayerCallback* callback = nullptr;
        unsigned generation = 0;
        if (!Enter(run, final, &callback, &generation)) return false;
        struct Leaver {
            CCallbackGate* gate;
            ~Leaver() { gate->Leave(); }
        } leaver{this};
        fn(callback, generation);
        return true;
    }

private:
    bool Enter(Run* run, bool final, IRVPlayerCallback** callback, unsigned* generation);
    void Leave();

    CRITICAL_SECTION m_lock;  // guards the fields below; never held during a call
    HANDLE m_idle;            // manual reset; set while no call is in flight
    IRVPlayerCallback* m_callback = nullptr;
    unsigned m_generation = 0;
    DWORD m_caller = 0;  // thread inside a call, 0 when none
    int m_depth = 0;     // nested calls of that thread (StopPlay inside a callback)
};
