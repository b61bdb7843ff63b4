/*
 * Plays queued PCM on the default output device from one thread and tells callers which stream
 * time is being heard. Write pushes frames into a queue; CAudioThread wakes every few
 * milliseconds, reads the device's position, publishes the clock, and moves frames from the queue
 * into the device with the volume applied. When a device is lost and no other opens, a silent one
 * takes its place while a real one is looked for. Callers and thread meet only in Shared, which
 * both own, so the thread may outlive the output. Start comes first, then GetFormat, whose
 * generation each Write must carry.
 */
#include "AudioOutput.h"

#include "AudioDevice.h"
#include "PcmQueue.h"
#include "SilentDevice.h"
#include "VolumeCurve.h"
#include "WasapiDevice.h"
#include "WaveOutDevice.h"
#include "win32/Com.h"

#include <mmdeviceapi.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// How often a silent output looks for a device again.
const DWORD kRetryMs = 3000;
// The longest the thread sleeps between looks at the device.
const DWORD kPollMs = 10;
// How far Clock runs on from the thread's last reading of the device.
const LONGLONG kMaxExtrapolationUs = 40000;
// A device whose position has not moved for this long plays nothing, though
// it holds some of what it was given: a device that ran dry may keep the tail
// back until more comes (Wine's PulseAudio driver does).
const LONGLONG kStandingStillUs = 60000;

std::unique_ptr<IAudioDevice> MakeSilent(const CAudioFormat& format) {
    try {
        return std::unique_ptr<IAudioDevice>(new CSilentDevice(format));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::wstring Describe(const CAudioFormat& format) {
    wchar_t text[96];
    swprintf(text, 96, L"%d Hz, %d ch, %d-bit%ls", format.sampleRate, format.channels, format.bitsPerSample,
             format.isFloat ? L" float" : L"");
    return text;
}

std::wstring Hex(long value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(value));
    return text;
}

}  // namespace

LONGLONG WallMicroseconds() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the rest are scaled apart, since ticks times 1000000 would overflow 64
    // bits after about ten days at 10 MHz. With 25000000 ticks at that rate: 2 * 1000000 + 5000000
    // * 1000000 / 10000000 = 2500000.
    return now.QuadPart / frequency.QuadPart * 1000000 +
           now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

// State common to the caller and the thread, each holding a shared_ptr to it; the events are
// closed when the last one lets go. The atomics are read without the lock, the fields under lock
// only while it is held.
struct CAudioOutput::Shared {
    LogFunction log = nullptr;
    void* logContext = nullptr;
    Backend backend = kBackendDefault;

    std::atomic<int> volume{100};
    std::atomic<bool> mute{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> defaultChanged{false};
    HANDLE wake = nullptr;    // auto-reset: stop, flush, a change of the default device
    HANDLE opened = nullptr;  // manual-reset: the first device (or none) is decided

    std::mutex lock;
    std::condition_variable space;
    // Under lock.
    CAudioFormat format;
    // Zero until the first device is in use, then raised with each new format; Write refuses a
    // number that is not current.
    unsigned generation = 0;
    CPcmQueue queue;
    bool hasDevice = false;
    AudioClockReading clock;
    LONGLONG clockAtUs = 0;
    LONGLONG lastAnswerUs = 0;  // keeps Clock from stepping back between the thread's readings
    unsigned clockEpoch = 0;    // a flush or a new format starts the clock afresh
    unsigned answeredEpoch = 0;

    ~Shared() {
        if (wake) CloseHandle(wake);
        if (opened) CloseHandle(opened);
    }

    void Log(const std::wstring& line) {
        if (log) log(logContext, line.c_str());
    }
};

namespace {

// Tells the thread when the default render endpoint changes. Registered and
// unregistered by the thread; holds the shared state while the enumerator
// holds it.
class CDefaultDeviceWatch final : public IMMNotificationClient {
public:
    CDefaultDeviceWatch(std::atomic<bool>* changed, HANDLE wake) : m_changed(changed), m_wake(wake) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
            *object = static_cast<IMMNotificationClient*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --m_references;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // The system reports a change once per role; answering for eConsole alone keeps one change
    // from causing several reopenings.
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
        if (flow == eRender && role == eConsole) Changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    // Runs on a thread of the system's, so it only leaves a note. The flag is set before the
    // event, or the audio thread could wake, find nothing and miss the change until its next
    // round.
    void Changed() {
        m_changed->store(true);
        SetEvent(m_wake);
    }

    std::atomic<long> m_references{1};
    std::atomic<bool>* m_changed;
    HANDLE m_wake;
};

// The thread's side: the device it plays on and how it got there.
class CAudioThread {
public:
    explicit CAudioThread(CAudioOutput::Shared* shared) : m_shared(shared) {}
    void Run();

private:
    void OpenFirst();
    bool OpenReal(std::unique_ptr<IAudioDevice>* device, std::wstring* why);
    void Use(std::unique_ptr<IAudioDevice> device);
    void DeviceLost();
    void DefaultChanged();
    void RetryWhileSilent();
    void Pump();

    CAudioOutput::Shared* m_shared;
    win32::ComHold<IMMDeviceEnumerator> m_enumerator;
    CDefaultDeviceWatch* m_watch = nullptr;
    std::unique_ptr<IAudioDevice> m_device;
    bool m_silent = true;
    DWORD m_lastRetry = 0;
    UINT64 m_committed = 0;  // frames committed to the current device
    UINT64 m_lastPlayed = 0;
    LONGLONG m_playedMovedUs = 0;  // when the device's position last moved
    CPlayedClock m_played;
    std::vector<CPcmQueue::Run> m_runs;
};

// An enumerator means WASAPI, no enumerator the wave mapper; one is not tried after the other
// fails. *device is set only on success and *why only on failure.
bool CAudioThread::OpenReal(std::unique_ptr<IAudioDevice>* device, std::wstring* why) {
    if (m_enumerator) {
        std::unique_ptr<CWasapiDevice> wasapi;
        const HRESULT hr = CWasapiDevice::OpenDefault(m_enumerator.Get(), &wasapi);
        if (SUCCEEDED(hr)) {
            *device = std::move(wasapi);
            return true;
        }
        *why = L"WASAPI " + Hex(hr);
        return false;
    }
    std::unique_ptr<CWaveOutDevice> wave;
    const MMRESULT mr = CWaveOutDevice::Open(&wave);
    if (mr == MMSYSERR_NOERROR) {
        *device = std::move(wave);
        return true;
    }
    *why = L"waveOutOpen " + std::to_wstring(mr);
    return false;
}

// Switches to device. A format other than the one played raises the
// generation and drops the queue, whose frames the new device cannot play.
void CAudioThread::Use(std::unique_ptr<IAudioDevice> device) {
    m_device = std::move(device);
    m_committed = 0;
    m_lastPlayed = 0;
    m_playedMovedUs = WallMicroseconds();
    const CAudioFormat& format = m_device->Format();
    m_played.NewDevice(format.sampleRate);
    std::lock_guard<std::mutex> hold(m_shared->lock);
    // m_silent is read here, so it must be up to date before Use is called.
    m_shared->hasDevice = !m_silent;
    // With the same format the queue and the generation stay, so a caller goes on writing without
    // noticing the switch; frames already handed to the old device are not carried over.
    if (m_shared->generation == 0 || format != m_shared->format) {
        m_shared->format = format;
        ++m_shared->generation;
        ++m_shared->clockEpoch;
        m_shared->clock = AudioClockReading();
        const UINT32 capacity = static_cast<UINT32>(static_cast<UINT64>(format.sampleRate) * CAudioOutput::kQueueMs /
                                                    1000);
        m_shared->queue.Reset(format, capacity);
    }
    m_shared->space.notify_all();
}

void CAudioThread::OpenFirst() {
    if (m_shared->backend == CAudioOutput::kBackendDefault) {
        // Missing (before Vista) when the enumerator cannot be made; the wave
        // mapper is used then.
        CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                         reinterpret_cast<void**>(m_enumerator.Out()));
        if (m_enumerator) {
            m_watch = new (std::nothrow) CDefaultDeviceWatch(&m_shared->defaultChanged, m_shared->wake);
            if (m_watch && FAILED(m_enumerator->RegisterEndpointNotificationCallback(m_watch))) {
                m_watch->Release();
                m_watch = nullptr;
            }
        }
    }
    std::unique_ptr<IAudioDevice> device;
    std::wstring why;
    m_silent = !OpenReal(&device, &why);
    if (m_silent) {
        m_shared->Log(L"no audio output device (" + why + L"); playing without sound");
        device = MakeSilent(CSilentDevice::DefaultFormat());
        m_lastRetry = GetTickCount();
    }
    if (device) Use(std::move(device));
}

// Tries for another real device at once and falls back to a silent one. m_device is another object
// afterwards, or null when even that could not be made, so Pump returns straight after the call
// and Run tests the pointer.
void CAudioThread::DeviceLost() {
    const std::wstring lost = m_device->Name();
    std::unique_ptr<IAudioDevice> device;
    std::wstring why;
    if (OpenReal(&device, &why)) {
        m_shared->Log(L"audio device \"" + lost + L"\" lost; playing on \"" + device->Name() + L"\" (" +
                      Describe(device->Format()) + L")");
        m_silent = false;
    } else {
        m_shared->Log(L"audio device \"" + lost + L"\" lost (" + why + L"); playing without sound");
        // The silent device keeps the format, so the caller need not resample anew.
        device = MakeSilent(m_device->Format());
        m_silent = true;
        m_lastRetry = GetTickCount();
    }
    m_device.reset();
    if (device) Use(std::move(device));
}

void CAudioThread::DefaultChanged() {
    if (!m_enumerator) return;
    if (m_silent) {
        RetryWhileSilent();
        return;
    }
    std::unique_ptr<IAudioDevice> device;
    std::wstring why;
    if (!OpenReal(&device, &why)) return;  // no default any more: the stream reports the loss itself
    // With an enumerator and a device that is not silent, both can only have come from
    // CWasapiDevice::OpenDefault, which is what makes these casts valid.
    const CWasapiDevice* now = static_cast<const CWasapiDevice*>(m_device.get());
    const CWasapiDevice* next = static_cast<const CWasapiDevice*>(device.get());
    // The notice may concern the endpoint already playing; the new stream is then dropped and the
    // sound is not interrupted.
    if (next->Id() == now->Id()) return;
    m_shared->Log(L"default audio device changed; playing on \"" + device->Name() + L"\" (" +
                  Describe(device->Format()) + L")");
    m_device.reset();
    Use(std::move(device));
}

void CAudioThread::RetryWhileSilent() {
    m_lastRetry = GetTickCount();
    std::unique_ptr<IAudioDevice> device;
    std::wstring why;
    if (!OpenReal(&device, &why)) return;
    m_shared->Log(L"audio device \"" + device->Name() + L"\" found (" + Describe(device->Format()) + L"); sound on");
    m_silent = false;
    m_device.reset();
    Use(std::move(device));
}

// Reads where the device is, publishes the clock, and tops the device up to
// its lead from the queue.
void CAudioThread::Pump() {
    UINT64 played = 0;
    if (!m_device->Played(&played)) {
        DeviceLost();
        return;
    }
    AudioClockReading reading = m_played.Read(played);
    const LONGLONG nowUs = WallMicroseconds();
    if (played != m_lastPlayed) {
        m_lastPlayed = played;
        m_playedMovedUs = nowUs;
    } else if (nowUs - m_playedMovedUs > kStandingStillUs) {
        // Keeps Clock from running on past a device that has gone quiet: if it last moved at
        // 1000000, a reading at 1060001 counts as standing still, one at 1060000 does not yet.
        reading.advancing = false;
    }
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->clock = reading;
        m_shared->clockAtUs = nowUs;
    }
    const int writable = m_device->Writable(0x7fffffff);
    if (writable < 0) {
        DeviceLost();
        return;
    }
    UINT32 want = static_cast<UINT32>(writable);
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        // 4800 frames writable and 960 queued make 960. The lock is let go again before the device
        // is called, so that writers do not wait for the device.
        if (want > m_shared->queue.Queued()) want = m_shared->queue.Queued();
    }
    if (want == 0) return;
    BYTE* data = m_device->Lock(want);
    if (!data) {
        DeviceLost();
        return;
    }
    UINT32 got = 0;
    m_runs.clear();
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        // A flush may have emptied the queue since it was looked at.
        got = m_shared->queue.Pop(data, want, &m_runs);
    }
    m_shared->space.notify_all();
    // Gain is applied on the way out, so a change reaches everything still queued and misses only
    // what the device already has.
    const float gain = m_shared->mute.load() ? 0.0f : VolumeGain(m_shared->volume.load());
    ApplyGain(data, got, m_device->Format(), gain);
    if (!m_device->Commit(got)) {
        DeviceLost();
        return;
    }
    // Runs are noted only after a successful Commit and tie device positions to stream times. At
    // m_committed 9600, runs of 480 and 240 frames start at 9600 and 10080, and the count ends at
    // 10320.
    for (const CPcmQueue::Run& run : m_runs) {
        m_played.Committed(m_committed, run.frames, run.streamUs);
        m_committed += run.frames;
    }
}

void CAudioThread::Run() {
    const win32::ComApartment com(COINIT_MULTITHREADED);
    // Late data is a gap in the sound; the thread does little and sleeps most.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    OpenFirst();
    SetEvent(m_shared->opened);
    while (m_device && !m_shared->stop.load()) {
        HANDLE waits[2] = {m_shared->wake, m_device->WakeEvent()};
        // The wait's answer is not needed, as each wake does the same round. The timeout paces a
        // device without an event and keeps the published clock fresh.
        WaitForMultipleObjects(waits[1] ? 2 : 1, waits, FALSE, kPollMs);
        if (m_shared->stop.load()) break;
        // Cleared before it is acted on, so a change arriving during DefaultChanged is seen in the
        // next round.
        if (m_shared->defaultChanged.exchange(false)) DefaultChanged();
        // Unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFF00 to 0x00000B00 is
        // 0xC00, or 3072 ms, so a retry is due.
        if (m_silent && GetTickCount() - m_lastRetry >= kRetryMs) RetryWhileSilent();
        Pump();
    }
    // Device and enumerator are let go while com is still in scope, and the watch is unregistered
    // before this thread gives up its reference, so the enumerator has no deleted object to call.
    m_device.reset();
    if (m_watch) {
        m_enumerator->UnregisterEndpointNotificationCallback(m_watch);
        m_watch->Release();
    }
    m_enumerator.Reset();
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->hasDevice = false;
    m_shared->space.notify_all();
}

struct ThreadStart {
    std::shared_ptr<CAudioOutput::Shared> shared;
    HMODULE module;
};

}  // namespace

// When memory or an event is lacking, m_shared stays null and the other methods test for that:
// Start gives false, Write -1, GetVolume 0.
CAudioOutput::CAudioOutput(LogFunction log, void* logContext, Backend backend) {
    std::shared_ptr<Shared> shared(new (std::nothrow) Shared());
    if (!shared) return;
    shared->log = log;
    shared->logContext = logContext;
    shared->backend = backend;
    shared->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared->opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (shared->wake && shared->opened) m_shared = std::move(shared);
}

CAudioOutput::~CAudioOutput() { Close(); }

DWORD WINAPI CAudioOutput::ThreadMain(void* parameter) {
    HMODULE module = nullptr;
    {
        // The inner block destroys start and the CAudioThread first, because
        // FreeLibraryAndExitThread does not return and would leave them undestroyed.
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
        module = start->module;
        CAudioThread(start->shared.get()).Run();
    }
    // The module may have been released by everyone else meanwhile.
    FreeLibraryAndExitThread(module, 0);
}

// Waits up to waitMs for the thread to settle on its first device. True means only that the thread
// was started: after a timeout GetFormat still gives generation 0, and Write -1, until a device is
// in use.
bool CAudioOutput::Start(DWORD waitMs) {
    if (!m_shared || m_thread) return false;
    HMODULE module = nullptr;
    // Takes a reference on the module holding this code, which the thread gives back as it ends;
    // Close may stop waiting while the thread still runs in it.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&CAudioOutput::ThreadMain), &module))
        return false;
    ThreadStart* start = new (std::nothrow) ThreadStart{m_shared, module};
    if (!start) {
        FreeLibrary(module);
        return false;
    }
    m_thread = CreateThread(nullptr, 0, &CAudioOutput::ThreadMain, start, 0, nullptr);
    if (!m_thread) {
        delete start;
        FreeLibrary(module);
        return false;
    }
    WaitForSingleObject(m_shared->opened, waitMs);
    return true;
}

void CAudioOutput::Stop() {
    if (!m_shared) return;
    m_shared->stop.store(true);
    SetEvent(m_shared->wake);
    // The lock is taken after stop is set: a waiter that has tested its condition is by then
    // asleep and gets the notice, which could otherwise fall between test and sleep.
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->space.notify_all();
}

void CAudioOutput::Close() {
    if (!m_shared) return;
    Stop();
    if (m_thread) {
        // Past kCloseWaitMs the thread is left to finish alone; its own hold on Shared keeps that
        // valid.
        WaitForSingleObject(m_thread, kCloseWaitMs);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
}

unsigned CAudioOutput::GetFormat(CAudioFormat* format) {
    if (!m_shared) return 0;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    *format = m_shared->format;
    return m_shared->generation;
}

bool CAudioOutput::HasDevice() {
    if (!m_shared) return false;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->hasDevice;
}

// For a started output, -1 tells the caller to fetch the format again, as its frames were made for
// another one; 0 can mean stopping; otherwise the count is what Push answers. Check and push share
// one lock, so the format cannot change between them.
int CAudioOutput::Write(const void* pcm, UINT32 frames, unsigned generation, LONGLONG streamUs) {
    if (!m_shared) return -1;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    if (generation == 0 || generation != m_shared->generation) return -1;
    if (m_shared->stop.load()) return 0;
    return static_cast<int>(m_shared->queue.Push(static_cast<const BYTE*>(pcm), frames, streamUs));
}

// False on timeout or stop. With a capacity of 48000 and 47500 queued, a request for 1024 waits
// until the queue is down to 46976; one larger than the capacity is never met.
bool CAudioOutput::WaitForSpace(UINT32 frames, DWORD timeoutMs) {
    if (!m_shared) return false;
    std::unique_lock<std::mutex> hold(m_shared->lock);
    return m_shared->space.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this, frames] {
        const CPcmQueue& queue = m_shared->queue;
        return m_shared->stop.load() || queue.Capacity() - queue.Queued() >= frames;
    }) && !m_shared->stop.load();
}

UINT32 CAudioOutput::QueuedFrames() {
    if (!m_shared) return 0;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->queue.Queued();
}

// Drops what is queued, not what the device already holds. The raised epoch lets the next answer
// of Clock be earlier than the last, as after a jump back in the stream.
void CAudioOutput::Flush() {
    if (!m_shared) return;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->queue.Clear();
    ++m_shared->clockEpoch;
    m_shared->space.notify_all();
}

void CAudioOutput::SetVolume(int volume) {
    if (m_shared) m_shared->volume.store(ClampVolume(volume));
}

int CAudioOutput::GetVolume() { return m_shared ? m_shared->volume.load() : 0; }

void CAudioOutput::SetMute(bool mute) {
    if (m_shared) m_shared->mute.store(mute);
}

bool CAudioOutput::IsMute() { return m_shared && m_shared->mute.load(); }

AudioClockReading CAudioOutput::Clock() {
    if (!m_shared) return AudioClockReading();
    std::lock_guard<std::mutex> hold(m_shared->lock);
    AudioClockReading reading = m_shared->clock;
    if (!reading.valid) return reading;
    if (reading.advancing) {
        // The thread reads the device every few milliseconds; in between the
        // sample being heard moves on with the wall clock.
        LONGLONG ahead = WallMicroseconds() - m_shared->clockAtUs;
        // Published at 5000000 and asked at 5007000, the reading gains 7000 us. The cap keeps the
        // clock from running away when the thread is late.
        if (ahead > kMaxExtrapolationUs) ahead = kMaxExtrapolationUs;
        if (ahead > 0) reading.streamUs += ahead;
        // A fresh reading may fall behind what was extrapolated: after an answer of 1007000, a
        // position of 1005000 is still answered as 1007000. An answer from an older epoch sets no
        // such floor.
        if (m_shared->answeredEpoch == m_shared->clockEpoch && reading.streamUs < m_shared->lastAnswerUs) {
            reading.streamUs = m_shared->lastAnswerUs;
        }
    }
    m_shared->lastAnswerUs = reading.streamUs;
    m_shared->answeredEpoch = m_shared->clockEpoch;
    return reading;
}
