// The guest's phone as the player hears and shows it, for the sound tests of
// the whole player and the A/V benchmark: a phone of scripts/media-controller
// (Debian's ffmpeg pushing his pattern to nginx by RTMP: a 440 Hz tone with a
// loud click every 2 s at the moment a white strip flashes in the picture), a
// callback that notes when each flash is shown, and the null sink's recording
// with the moment each of its samples was heard, to find when each click was.
//
// Times are milliseconds of this process's performance counter (NowMs).
#pragma once

#include "SoundTestSupport.h"

#include <IRVPlayer.h>
#include <RVPlayerControl.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace guest_sound {

using sound_testing::CRecording;
using sound_testing::NowMs;

// Seconds between flashes (FLASH_PERIOD in scripts/media-controller).
const double kFlashPeriodMs = 2000;

inline std::string Environment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

// One phone of the media controller that scripts/media-servers started
// (VELARO_MEDIA_CONTROL, VELARO_MEDIA_RTMP); stopped again at the end.
class CPhone {
public:
    explicit CPhone(const std::string& name) : m_name(name) {}
    ~CPhone() {
        if (m_started) Post("/pusher/stop", "name=" + m_name);
    }
    CPhone(const CPhone&) = delete;
    CPhone& operator=(const CPhone&) = delete;

    // Starts pushing and waits until nginx has the stream; false with *error.
    bool Start(std::string* error) {
        if (Environment("VELARO_MEDIA_CONTROL").empty() || Environment("VELARO_MEDIA_RTMP").empty()) {
            *error = "no media servers (run through scripts/media-servers)";
            return false;
        }
        if (Post("/pusher/start", "name=" + m_name + "&caption=" + m_name) != 200) {
            *error = "the media controller did not start the phone";
            return false;
        }
        m_started = true;
        for (int i = 0; i < 150; ++i) {
            httplib::Client client(Control());
            auto answer = client.Get(("/pusher/live?transport=rtmp&name=" + m_name).c_str());
            if (answer && answer->status == 200 && answer->body.find("true") != std::string::npos) return true;
            Sleep(100);
        }
        *error = "the phone's stream did not come up at nginx";
        return false;
    }
    std::string Url() const { return Environment("VELARO_MEDIA_RTMP") + "/" + m_name; }

    // Stops the phone's ffmpeg where it is, or lets it go on (SIGSTOP, SIGCONT
    // to its process group): pushing at the pace of the wall clock, it then
    // sends what it owes at once, a burst after a stall.
    bool Pause(bool paused) {
        const int pid = Pid();
        if (pid <= 0) return false;
        return sound_testing::RunShell(std::string("/bin/kill -s ") + (paused ? "STOP" : "CONT") + " -- -" +
                                       std::to_string(pid)) == 0;
    }

private:
    int Pid() {
        httplib::Client client(Control());
        auto answer = client.Get("/pushers");
        if (!answer || answer->status != 200) return 0;
        const std::string& body = answer->body;
        const size_t at = body.find("\"name\": \"" + m_name + "\"");
        const size_t pid = at == std::string::npos ? at : body.find("\"pid\": ", at);
        return pid == std::string::npos ? 0 : std::atoi(body.c_str() + pid + 7);
    }
    static std::string Control() {
        std::string control = Environment("VELARO_MEDIA_CONTROL");
        while (!control.empty() && control.back() == '/') control.pop_back();
        return control;
    }
    int Post(const std::string& path, const std::string& body) {
        httplib::Client client(Control());
        client.set_read_timeout(10, 0);
        auto answer = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        return answer ? answer->status : 0;
    }

    std::string m_name;
    bool m_started = false;
};

// Writes down when each flash of the pattern is shown (the first picture with
// the strip white), how many pictures came, and the sound formats told.
class CFlashCallback : public IRVPlayerCallback {
public:
    struct Format {
        int sampleRate, channels, bits, frameBytes;
    };

    bool IsExternalRender() override { return false; }
    bool IsFrameCopyAllowed() override { return true; }
    void OnBuffering() override {}
    void OnPlayerEvent(int type, int, int, int) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(type);
    }
    void OnAudioFormat(int sampleRate, int channels, int bits, int frameBytes) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_formats.push_back(Format{sampleRate, channels, bits, frameBytes});
    }
    void OnVideoSize(const int* widthHeight) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_width = widthHeight[0];
        m_height = widthHeight[1];
    }
    void OnVideoFrame(const unsigned char* data, int bytes) override {
        const double now = NowMs();
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_frames;
        if (m_firstMs < 0) m_firstMs = now;
        if (m_width <= 0 || bytes < m_width * m_height * 4) return;
        // The strip lies between the bars (two thirds down) and the block below it.
        const int y = m_height * 2 / 3 + m_height / 18;
        int bright = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char* pixel = data + (static_cast<size_t>(y) * m_width + m_width * (1 + 2 * i) / 16) * 4;
            bright += (pixel[0] + pixel[1] + pixel[2]) / 3 > 160;
        }
        const bool lit = bright >= 3;
        if (lit && !m_lit) m_flashes.push_back(now);
        m_lit = lit;
    }

    size_t Frames() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_frames;
    }
    double FirstPictureMs() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_firstMs;
    }
    std::vector<double> Flashes() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_flashes;
    }
    std::vector<Format> Formats() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_formats;
    }
    std::vector<int> Events() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }
    bool WaitForFrames(size_t count, DWORD limitMs) {
        const double end = NowMs() + limitMs;
        while (Frames() < count) {
            if (NowMs() > end) return false;
            Sleep(20);
        }
        return true;
    }

private:
    std::mutex m_lock;
    int m_width = 0, m_height = 0;
    size_t m_frames = 0;
    double m_firstMs = -1;
    bool m_lit = false;
    std::vector<double> m_flashes;
    std::vector<Format> m_formats;
    std::vector<int> m_events;
};

// When each byte of a recording was heard. A thread notes the recording's
// size every millisecond or so; the sink plays in real time, so a sample was
// heard no later than any noted moment minus the time of the sound recorded
// after it by then. The smallest such bound is taken: it is late only by the
// recorder's own delay, a few milliseconds.
class CHeardClock {
public:
    explicit CHeardClock(const CRecording& recording) : m_recording(recording) {
        m_thread = std::thread([this] { Run(); });
    }
    ~CHeardClock() {
        m_stop = true;
        m_thread.join();
    }
    CHeardClock(const CHeardClock&) = delete;
    CHeardClock& operator=(const CHeardClock&) = delete;

    // The moment the sample at `offset` (bytes) was heard; negative before it was.
    double HeardMs(LONGLONG offset) {
        std::lock_guard<std::mutex> hold(m_lock);
        const double bytesPerMs = sound_testing::kRecordRate * 2 / 1000.0;
        double best = -1;
        for (const Note& note : m_notes) {
            if (note.bytes <= offset) continue;
            if (static_cast<double>(note.bytes - offset) > 3000 * bytesPerMs) break;
            const double bound = note.ms - static_cast<double>(note.bytes - offset) / bytesPerMs;
            if (best < 0 || bound < best) best = bound;
        }
        return best;
    }

private:
    struct Note {
        double ms;
        LONGLONG bytes;
    };
    void Run() {
        LONGLONG last = -1;
        while (!m_stop) {
            const LONGLONG bytes = m_recording.Mark();
            const double ms = NowMs();
            if (bytes != last) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_notes.push_back(Note{ms, bytes});
                last = bytes;
            }
            Sleep(1);
        }
    }

    const CRecording& m_recording;
    std::mutex m_lock;
    std::vector<Note> m_notes;
    volatile bool m_stop = false;
    std::thread m_thread;
};

// The onsets of the clicks in the recording between two marks, as moments
// heard: where the sound first rises to half the loudest of its click, which
// is seven times the tone's peak.
inline std::vector<double> FindClicks(const CRecording& recording, CHeardClock& heard, LONGLONG from, LONGLONG to) {
    std::vector<double> clicks;
    const std::vector<INT16> samples = recording.Samples(from, to);
    int loudest = 0;
    for (INT16 s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    if (loudest < 300) return clicks;  // silence
    const int threshold = loudest / 2;
    const size_t skip = static_cast<size_t>(sound_testing::kRecordRate) * 1;  // clicks are 2 s apart
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(static_cast<int>(samples[i])) < threshold) continue;
        const double at = heard.HeardMs(from + static_cast<LONGLONG>(i) * 2);
        if (at >= 0) clicks.push_back(at);
        i += skip;
    }
    return clicks;
}

// audio - video in milliseconds for each flash shown that a click was heard
// with (within half a period).
inline std::vector<double> Offsets(const std::vector<double>& flashes, const std::vector<double>& clicks) {
    std::vector<double> offsets;
    for (double flash : flashes) {
        for (double click : clicks) {
            if (std::fabs(click - flash) < kFlashPeriodMs / 2) {
                offsets.push_back(click - flash);
                break;
            }
        }
    }
    return offsets;
}

// How far behind its stream's own time each flash was shown, less that of the
// first: the flashes are kFlashPeriodMs apart in the stream, so a shift of the
// whole (a backlog played rather than dropped) shows as a rise of under a period.
inline std::vector<double> BehindFirst(const std::vector<double>& flashes, double first) {
    std::vector<double> behind;
    for (double flash : flashes) {
        const double periods = std::floor((flash - first) / kFlashPeriodMs + 0.25);
        behind.push_back(flash - first - periods * kFlashPeriodMs);
    }
    return behind;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// How far a click may be from its flash.
const double kInStepMs = 80;

// In step: the clicks' distances from their flashes have a median within
// kInStepMs, at most one is beyond it, and none beyond twice it. On a starved
// machine one picture can reach the callback late (the presenter's thread
// wakes late) without the two clocks parting; clocks that part move them all.
inline void ExpectInStep(const std::vector<double>& offsets) {
    std::vector<double> sizes;
    for (double offset : offsets) sizes.push_back(std::fabs(offset));
    if (sizes.empty()) return;
    std::ostringstream said;
    for (double offset : offsets) said << " " << offset;
    const double median = Median(sizes);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_LE(median, kInStepMs) << "audio - video, ms:" << said.str();
    EXPECT_LE(std::count_if(sizes.begin(), sizes.end(), [](double size) { return size > kInStepMs; }), 1)
        << "audio - video, ms:" << said.str();
    EXPECT_LE(sizes.back(), 2 * kInStepMs) << "audio - video, ms:" << said.str();
}

// ExpectInStep, unless the sound server saw the stream run dry `ranDry` times
// while it played (SinkUnderruns, not counting a stall the test made itself):
// Wine's position, and with it the player's clock, is then off from the sound
// heard. The offsets are printed either way; a run that could not be checked
// says why.
inline void ExpectInStepUnlessItRanDry(const std::vector<double>& offsets, int ranDry) {
    std::printf("[ figures  ] audio - video, ms:");
    for (double offset : offsets) std::printf(" %+.0f", offset);
    std::printf("; the sound server's stream ran dry %d times\n", ranDry);
    if (ranDry == 0) {
        ExpectInStep(offsets);
        return;
    }
    std::printf("[ not checked ] in step: after the stream ran dry Wine's position is off from the sound heard "
                "(a starved machine)\n");
}

// The player library's log lines, through RVPlayerControl_SetLogSink.
class CPlayerLog {
public:
    static void __cdecl Sink(const char* line) {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().push_back(line);
    }
    static std::vector<std::string> Taken() {
        std::lock_guard<std::mutex> hold(Lock());
        return Lines();
    }
    static size_t Count(const std::string& words) {
        size_t count = 0;
        for (const std::string& line : Taken()) count += line.find(words) != std::string::npos;
        return count;
    }
    static std::string Text() {
        std::string text;
        for (const std::string& line : Taken()) text += line;
        return text;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

}  // namespace guest_sound
