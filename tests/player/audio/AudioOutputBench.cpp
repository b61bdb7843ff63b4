// Figures of the sound output on the sound server of with-null-sink (run by
// hand: tests/player/audio/with-null-sink scripts/wine-run
// build/bin/player_audio_bench.exe): how long opening and closing take,
// how steadily the clock runs against the wall clock, how far the clock is
// ahead of the sound as the sink's recording shows it, and how soon a mute is
// heard.
#include "SoundTestSupport.h"

#include <algorithm>
#include <cstdio>

using namespace sound_testing;

namespace {

void Print(const char* what, std::vector<double> values) {
    if (values.empty()) {
        printf("%-44s no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    // The worst is the one farthest from zero, whichever its sign.
    const double worst = std::fabs(values.front()) > std::fabs(values.back()) ? values.front() : values.back();
    printf("%-44s median %7.2f ms  worst %7.2f ms  (%zu samples)\n", what, values[values.size() / 2], worst,
           values.size());
}

// Silence with a 100 ms burst of the tone at 0.5 s into every second, so that
// the recording shows when each second's burst was heard.
class CBurstFeeder {
public:
    explicit CBurstFeeder(CAudioOutput* output) : m_output(output), m_thread([this] { Run(); }) {}
    ~CBurstFeeder() {
        m_stop.store(true);
        m_thread.join();
    }

private:
    void Run() {
        CAudioFormat format;
        const unsigned generation = m_output->GetFormat(&format);
        UINT64 frames = 0;
        std::vector<float> chunk;
        while (!m_stop.load() && format.isFloat) {
            const UINT32 count = static_cast<UINT32>(format.sampleRate / 100);
            if (!m_output->WaitForSpace(count, 50)) continue;
            chunk.assign(static_cast<size_t>(count) * format.channels, 0.0f);
            for (UINT32 i = 0; i < count; ++i) {
                const UINT64 frame = frames + i;
                const UINT64 inSecond = frame % static_cast<UINT64>(format.sampleRate);
                if (inSecond < static_cast<UINT64>(format.sampleRate / 2) ||
                    inSecond >= static_cast<UINT64>(format.sampleRate / 2 + format.sampleRate / 10))
                    continue;
                const float value = static_cast<float>(
                    kToneAmplitude * std::sin(2 * kPi * kToneHz * static_cast<double>(frame) / format.sampleRate));
                for (int c = 0; c < format.channels; ++c) chunk[i * format.channels + c] = value;
            }
            const int taken = m_output->Write(chunk.data(), count, generation,
                                              static_cast<LONGLONG>(frames * 1000000 / format.sampleRate));
            if (taken > 0) frames += static_cast<UINT32>(taken);
        }
    }

    CAudioOutput* m_output;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void OpenAndClose(CAudioOutput::Backend backend, const char* name) {
    std::vector<double> opens, closes;
    for (int round = 0; round < 10; ++round) {
        CAudioOutput output(nullptr, nullptr, backend);
        const double start = NowMs();
        output.Start(5000);
        opens.push_back(NowMs() - start);
        CToneFeeder feeder(&output);
        Sleep(300);
        const double close = NowMs();
        output.Close();
        closes.push_back(NowMs() - close);
    }
    printf("%s:\n", name);
    Print("  Start (device opened)", opens);
    Print("  Close with the tone playing", closes);
}

// The clock's reading minus the wall clock, sampled every few milliseconds;
// its spread around the median is the jitter a picture timed by it sees.
void ClockSteadiness() {
    CAudioOutput output(nullptr, nullptr);
    output.Start(5000);
    CToneFeeder feeder(&output);
    Sleep(1000);
    std::vector<double> offsets;
    const double end = NowMs() + 10000;
    while (NowMs() < end) {
        const AudioClockReading reading = output.Clock();
        if (reading.advancing) offsets.push_back(reading.streamUs / 1000.0 - NowMs());
        Sleep(5);
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<double> deviations;
    for (double offset : offsets) deviations.push_back(std::fabs(offset - median));
    Print("clock against the wall clock, deviation", deviations);
    if (offsets.size() > 1) {
        printf("%-44s %+7.2f ms over 10 s\n", "clock drift against the wall clock", offsets.back() - offsets.front());
    }
}

// When each burst starts in the recording against when the clock reached its
// stream time (positive: the clock runs ahead of the sound). The recording is
// read as it grows, so the figure also holds the recorder's own latency (it
// asks for 20 ms).
void ClockAheadOfSound() {
    CRecording recording("velaro_a");
    CAudioOutput output(nullptr, nullptr);
    output.Start(5000);
    CAudioFormat format;
    output.GetFormat(&format);
    if (!format.isFloat) {
        printf("clock ahead of the sound: the device does not mix in float\n");
        return;
    }
    const LONGLONG base = recording.Mark();
    struct Sample {
        double ms;
        LONGLONG clockUs;
        LONGLONG bytes;
    };
    std::vector<Sample> samples;
    {
        CBurstFeeder feeder(&output);
        const double end = NowMs() + 11000;
        while (NowMs() < end) {
            const AudioClockReading reading = output.Clock();
            samples.push_back(Sample{NowMs(), reading.valid ? reading.streamUs : -1, recording.Mark() - base});
            Sleep(1);
        }
    }
    const std::vector<INT16> sound = recording.Samples(base, base + samples.back().bytes);
    std::vector<double> ahead;
    // Onsets in order: the nth is the burst at n + 0.5 s of stream time (the
    // stream starts with half a second of silence). A loud sample after at
    // least 300 ms of quiet starts a burst.
    std::vector<size_t> onsets;
    size_t quiet = static_cast<size_t>(kRecordRate);
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) > 1600) {
            if (quiet >= static_cast<size_t>(kRecordRate) * 3 / 10) onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    for (size_t n = 0; n < onsets.size() && n < 10; ++n) {
        const LONGLONG burstUs = static_cast<LONGLONG>(n) * 1000000 + 500000;
        double clockMs = -1, heardMs = -1;
        for (const Sample& s : samples) {
            if (clockMs < 0 && s.clockUs >= burstUs) clockMs = s.ms;
            if (heardMs < 0 && s.bytes >= static_cast<LONGLONG>(onsets[n] + 1) * 2) heardMs = s.ms;
        }
        if (clockMs >= 0 && heardMs >= 0) ahead.push_back(heardMs - clockMs);
    }
    Print("clock ahead of the recorded sound", ahead);
}

// From SetMute to silence in the recording, and from unmuting to the tone,
// read off the recording as it grows (so the recorder's latency is in it).
void MuteLatency() {
    CRecording recording("velaro_a");
    CAudioOutput output(nullptr, nullptr);
    output.Start(5000);
    CToneFeeder feeder(&output);
    Sleep(1000);
    struct Sample {
        double ms;
        LONGLONG bytes;
    };
    const LONGLONG base = recording.Mark();
    std::vector<Sample> samples;
    std::vector<std::pair<double, bool>> changes;  // when, and muted or not
    auto watch = [&](DWORD ms) {
        const double end = NowMs() + ms;
        while (NowMs() < end) {
            samples.push_back(Sample{NowMs(), recording.Mark() - base});
            Sleep(1);
        }
    };
    watch(200);
    for (int round = 0; round < 10; ++round) {
        changes.emplace_back(NowMs(), true);
        output.SetMute(true);
        watch(400);
        changes.emplace_back(NowMs(), false);
        output.SetMute(false);
        watch(400);
    }
    const std::vector<INT16> sound = recording.Samples(base, base + samples.back().bytes);
    std::vector<double> toSilence, toSound;
    for (const auto& change : changes) {
        // Where the recording was when the change was made; the change shows
        // after that, as the first 10 ms that are all silent (or all loud).
        size_t from = 0;
        for (const Sample& s : samples) {
            if (s.ms >= change.first) {
                from = static_cast<size_t>(s.bytes / 2);
                break;
            }
        }
        const size_t run = kRecordRate / 100;
        size_t at = sound.size();
        for (size_t i = from; i + run <= sound.size() && at == sound.size(); ++i) {
            bool all = true;
            for (size_t k = 0; k < run && all; ++k) {
                const bool silent = sound[i + k] == 0;
                all = change.second ? silent : !silent;
            }
            if (all) at = i;
        }
        if (at == sound.size()) continue;
        for (const Sample& s : samples) {
            if (s.bytes >= static_cast<LONGLONG>(at + 1) * 2) {
                (change.second ? toSilence : toSound).push_back(s.ms - change.first);
                break;
            }
        }
    }
    Print("SetMute(true) until the recording is silent", toSilence);
    Print("SetMute(false) until the tone is recorded", toSound);
}

}  // namespace

int main() {
    if (!CRecording("velaro_a").Exists()) {
        fprintf(stderr, "run through tests/player/audio/with-null-sink\n");
        return 2;
    }
    OpenAndClose(CAudioOutput::kBackendDefault, "WASAPI");
    OpenAndClose(CAudioOutput::kBackendWaveOut, "waveOut");
    ClockSteadiness();
    ClockAheadOfSound();
    MuteLatency();
    return 0;
}
