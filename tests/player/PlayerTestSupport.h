// Shared pieces of the player's tests: the fixture (a loopback camera server, a
// recording callback and a player that uses it), colour checks and a watchdog
// for calls that could deadlock.
#pragma once

#include "MjpegServer.h"
#include "PlayerLibrary.h"
#include "RecordingCallback.h"
#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace player_testing {

// Short enough to keep the loss cases quick, long enough for a loaded machine
// to never see a silence of that length on loopback.
const DWORD kTestStallMs = 1000;

inline bool Near(uint32_t got, uint32_t want) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int difference = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
        if (difference < -48 || difference > 48) return false;
    }
    return true;
}

// JPEG is lossy: the colours are compared roughly.
inline bool Shows(const Seen& frame, const Quadrants& picture) {
    if (frame.kind != Seen::kFrame || !frame.fitsSize) return false;
    for (int q = 0; q < 4; ++q) {
        if (!Near(frame.quadrant[q], picture.colour[q])) return false;
    }
    return true;
}

inline std::vector<Seen> FramesOf(const std::vector<Seen>& calls) {
    std::vector<Seen> frames;
    for (const Seen& seen : calls)
        if (seen.kind == Seen::kFrame) frames.push_back(seen);
    return frames;
}

// Ends the test program when a call does not return in time: a deadlock would
// otherwise hold the whole run until ctest gives up.
class CWatchdog {
public:
    CWatchdog(DWORD ms, const char* what) : m_what(what), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_thread = std::thread([this, ms] {
            if (WaitForSingleObject(m_done, ms) == WAIT_TIMEOUT) {
                std::fprintf(stderr, "FATAL: %s did not return within %lu ms\n", m_what,
                             static_cast<unsigned long>(ms));
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        });
    }
    ~CWatchdog() {
        SetEvent(m_done);
        m_thread.join();
        CloseHandle(m_done);
    }

private:
    const char* m_what;
    HANDLE m_done;
    std::thread m_thread;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlayerLibrary::Get().Usable()) << "VelaroPlugin\\RVPlayer.dll or its exports missing";
        PlayerLibrary::Get().setStallTimeout(kTestStallMs);
        ASSERT_TRUE(player);
        player->SetCallback(&callback);
    }
    void TearDown() override {
        player.End();
        PlayerLibrary::Get().setStallTimeout(0);
    }

    bool Play(const std::string& path) { return player->Play(server.Url(path).c_str(), 2); }

    // An endless camera: `picture` every 20 ms until the server stops or the
    // client goes away.
    void ServeEndless(const std::string& path, const std::string& picture) {
        server.Stream(path, [picture](CPartWriter& writer) {
            while (writer.Part(picture) && writer.Pause(20)) {
            }
            return false;
        });
    }

    // A camera that sends `pictures` 60 ms apart, then ends the stream.
    void ServePictures(const std::string& path, const std::vector<std::string>& pictures) {
        server.Stream(path, [pictures](CPartWriter& writer) {
            for (const std::string& picture : pictures) {
                if (!writer.Part(picture) || !writer.Pause(60)) return false;
            }
            return writer.Final();
        });
    }

    // Declared in this order so that the player ends first and the callback last.
    CRecordingCallback callback;
    CMjpegServer server;
    CPlayer player;
};

}  // namespace player_testing
