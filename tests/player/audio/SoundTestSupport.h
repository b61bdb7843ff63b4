// Shared pieces of the sound tests: a feeder that plays a tone into an output
// from a thread of its own, the recordings of the null sinks that
// with-null-sink runs, the level and pitch of a stretch of recording, and the
// log lines an output writes.
#pragma once

#include "audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sound_testing {

const double kPi = 3.14159265358979323846;
const double kToneHz = 440.0;
const double kToneAmplitude = 0.5;  // of full scale
const int kRecordRate = 44100;      // what with-null-sink records

// Milliseconds of this process's performance counter.
inline double NowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The lines an output logs.
class CLogLines {
public:
    static void Log(void* context, const wchar_t* line) {
        CLogLines* self = static_cast<CLogLines*>(context);
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_lines.push_back(line);
    }
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    std::string Text() {
        std::string text;
        for (const std::wstring& line : Lines()) text += std::string(line.begin(), line.end()) + "\n";
        return text;
    }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

// Writes a continuous 440 Hz tone into the output, following its format, and
// counts the stream time written.
class CToneFeeder {
public:
    explicit CToneFeeder(CAudioOutput* output) : m_output(output), m_thread([this] { Run(); }) {}
    ~CToneFeeder() { Stop(); }
    void Stop() {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
    }
    // Stream time of the end of what the output accepted.
    LONGLONG WrittenUs() const { return m_writtenUs.load(); }

private:
    void Run() {
        CAudioFormat format;
        unsigned generation = 0;
        std::vector<BYTE> chunk;
        UINT64 frames = 0;  // in the current format, for the tone's phase and the stream time
        LONGLONG baseUs = 0;
        while (!m_stop.load()) {
            const unsigned now = m_output->GetFormat(&format);
            if (now == 0) {
                Sleep(5);
                continue;
            }
            if (now != generation) {
                generation = now;
                baseUs = m_writtenUs.load();
                frames = 0;
            }
            const UINT32 count = static_cast<UINT32>(format.sampleRate / 100);
            if (!m_output->WaitForSpace(count, 50)) continue;
            chunk.assign(static_cast<size_t>(count) * format.frameBytes, 0);
            for (UINT32 i = 0; i < count; ++i) {
                const double value = kToneAmplitude *
                                     std::sin(2 * kPi * kToneHz * static_cast<double>(frames + i) / format.sampleRate);
                for (int c = 0; c < format.channels; ++c)
                    Store(&chunk[(i * format.channels + c) * (format.bitsPerSample / 8)], value, format);
            }
            const LONGLONG startUs = baseUs + static_cast<LONGLONG>(frames * 1000000 / format.sampleRate);
            const int taken = m_output->Write(chunk.data(), count, generation, startUs);
            if (taken <= 0) continue;
            frames += static_cast<UINT32>(taken);
            m_writtenUs.store(baseUs + static_cast<LONGLONG>(frames * 1000000 / format.sampleRate));
        }
    }
    static void Store(BYTE* at, double value, const CAudioFormat& format) {
        if (format.isFloat) {
            const float sample = static_cast<float>(value);
            memcpy(at, &sample, 4);
            return;
        }
        const INT32 full = static_cast<INT32>(value * 2147483647.0);
        switch (format.bitsPerSample) {
        case 8: *at = static_cast<BYTE>(128 + (full >> 24)); break;
        case 16: memcpy(at, reinterpret_cast<const BYTE*>(&full) + 2, 2); break;
        case 24: memcpy(at, reinterpret_cast<const BYTE*>(&full) + 1, 3); break;
        default: memcpy(at, &full, 4); break;
        }
    }

    CAudioOutput* m_output;
    std::atomic<bool> m_stop{false};
    std::atomic<LONGLONG> m_writtenUs{0};
    std::thread m_thread;
};

// The Windows path of a file of with-null-sink's folder; empty outside it.
inline std::wstring SoundFolderFile(const std::string& name) {
    const char* dir = getenv("VELARO_SOUND_DIR");
    if (!dir) return std::wstring();
    std::wstring path = L"Z:";
    for (const char* p = dir; *p; ++p) path += static_cast<wchar_t>(*p == '/' ? '\\' : *p);
    path += L"\\";
    for (char c : name) path += static_cast<wchar_t>(c);
    return path;
}

// How many times a stream ran dry in the sound server (its log, which
// with-null-sink writes at debug level); -1 without the log.
//
// Wine's PulseAudio driver moves the position it reports on by a timer of its
// own, one period a tick, whatever the server has played. When its thread
// wakes too late (a starved machine: 14 busy processes on 15 cores did it in
// every run), the server runs dry while the driver still holds data; from
// then on the reported position is off from the sound heard by up to what the
// driver holds, for the rest of the stream (clicks 50 to 120 ms before their
// flashes, with 2 to 28 of these lines; none in quiet runs). A timing of sound
// against the position taken after one measures Wine, not the player.
inline int SinkUnderruns() {
    const std::wstring path = SoundFolderFile("pulseaudio.log");
    if (path.empty()) return -1;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::string text;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) text.append(chunk, read);
    CloseHandle(file);
    int count = 0;
    static const char kDry[] = "Implicit underrun of '";
    for (size_t at = text.find(kDry); at != std::string::npos; at = text.find(kDry, at + 1)) ++count;
    return count;
}

// The streams that ran dry since SinkUnderruns() answered `before`; 0 when
// there is no log to tell.
inline int RanDrySince(int before) {
    const int now = SinkUnderruns();
    return before < 0 || now < 0 ? 0 : now - before;
}

// A recording that with-null-sink writes as the sink plays: marks are its size
// at a moment, so the samples between two marks are what was heard between them.
class CRecording {
public:
    explicit CRecording(const char* sink) : m_path(SoundFolderFile(std::string(sink) + ".raw")) {}
    bool Exists() const { return !m_path.empty() && GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    LONGLONG Mark() const {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) & ~1LL;
    }
    std::vector<INT16> Samples(LONGLONG from, LONGLONG to) const {
        std::vector<INT16> samples;
        HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE || to <= from) {
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            return samples;
        }
        LARGE_INTEGER at;
        at.QuadPart = from;
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        samples.resize(static_cast<size_t>((to - from) / 2));
        DWORD read = 0;
        ReadFile(file, samples.data(), static_cast<DWORD>(samples.size() * 2), &read, nullptr);
        samples.resize(read / 2);
        CloseHandle(file);
        return samples;
    }
    // What the sink played during the next windowMs.
    std::vector<INT16> Listen(DWORD windowMs) const {
        const LONGLONG from = Mark();
        Sleep(windowMs);
        return Samples(from, Mark());
    }

private:
    std::wstring m_path;
};

// Root mean square relative to full scale.
inline double Rms(const std::vector<INT16>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (INT16 s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size()) / 32768.0;
}

// The median level of the recording's 10 ms blocks: the level of the sound
// played, unmoved by a few gaps where a busy machine woke the output late.
inline double BlockLevel(const std::vector<INT16>& samples) {
    const size_t block = kRecordRate / 100;
    std::vector<double> levels;
    for (size_t at = 0; at + block <= samples.size(); at += block) {
        levels.push_back(Rms(std::vector<INT16>(samples.begin() + at, samples.begin() + at + block)));
    }
    if (levels.empty()) return 0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

// The share of the signal's power at the tone's pitch (Goertzel over whole
// blocks of 100 ms): near 1 for a clean 440 Hz tone, near 0 for anything else.
inline double ToneShare(const std::vector<INT16>& samples) {
    const size_t block = kRecordRate / 10;
    double tone = 0, total = 0;
    const double coefficient = 2 * std::cos(2 * kPi * kToneHz / kRecordRate);
    for (size_t start = 0; start + block <= samples.size(); start += block) {
        double s1 = 0, s2 = 0, energy = 0;
        for (size_t i = 0; i < block; ++i) {
            const double x = samples[start + i] / 32768.0;
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += x * x;
        }
        // |X(k)|^2 of the bin, scaled to the power of a sinusoid in the block.
        tone += (s1 * s1 + s2 * s2 - coefficient * s1 * s2) * 2 / block;
        total += energy;
    }
    return total > 0 ? tone / total : 0;
}

// Runs a shell command of this machine (pactl) to its end and answers its exit
// status, or -1. Wine starts such a program but gives no handle to wait on,
// so the command writes its status into a file of the sound folder.
inline int RunShell(const std::string& command) {
    static int runs = 0;
    const char* dir = getenv("VELARO_SOUND_DIR");
    if (!dir) return -1;
    const std::string done = std::string(dir) + "/done." + std::to_string(++runs);
    const std::string line = "/bin/sh -c \"" + command + "; echo $? >" + done + ".part && mv " + done + ".part " +
                             done + "\"";
    std::wstring commandLine(line.begin(), line.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::wstring path = L"Z:";
    for (char c : done) path += static_cast<wchar_t>(c == '/' ? '\\' : c);
    for (int i = 0; i < 1000; ++i) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char text[16] = {};
            DWORD read = 0;
            ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
            CloseHandle(file);
            return atoi(text);
        }
        Sleep(10);
    }
    return -1;
}

inline DWORD MillisecondsSince(DWORD start) { return GetTickCount() - start; }

}  // namespace sound_testing
