// Prints how long destroying a live source takes against four kinds of service,
// whether the switch-off reached the service, and how the session's threads
// ended: by themselves, or cut off by the host's OSTerminateThread.
//
//   prompt   answers at once
//   late     answers every request 25 s late
//   silent   takes every request and never answers
//   refused  the port is closed: every connection is refused
//   heldpoll the polls are held without an answer, the switch is answered at once
//
// For late and silent the source is destroyed while a poll is held by the
// service, as when the host is closed in the middle of a refresh. The helper is
// given the time-outs of a field installation (30 s to wait for an answer), so
// a late answer does arrive. Every case runs twice: with this helper, which can
// cut an exchange short, and with the helper as a real host gives it, which
// cannot (the same operations in a module without that export). A benchmark,
// not a test: run it by hand (under Wine), `source_shutdown_bench [case]
// [cut|nocut]`.
#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <httplib.h>

#include "ModulePackage.h"
#include "VelaroSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ------------------------------------------------ what the host's thread calls see

struct ThreadRecord {
    HANDLE own = nullptr;  // a duplicate, so the thread's end can be seen after its handle is closed
};

std::mutex g_threadsLock;
std::vector<ThreadRecord> g_threads;
std::atomic<int> g_terminateCalls{0};
std::atomic<int> g_terminateCutOff{0};
decltype(&OSCreateThread) g_realCreate = nullptr;
decltype(&OSTerminateThread) g_realTerminate = nullptr;

HANDLE CountingCreateThread(XTHREAD procedure, LPVOID parameter) {
    HANDLE thread = g_realCreate(procedure, parameter);
    if (thread) {
        ThreadRecord record;
        DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &record.own, SYNCHRONIZE, FALSE, 0);
        std::lock_guard<std::mutex> guard(g_threadsLock);
        g_threads.push_back(record);
    }
    return thread;
}

BOOL CountingTerminateThread(HANDLE thread, DWORD milliseconds) {
    ++g_terminateCalls;
    const BOOL endedByItself = g_realTerminate(thread, milliseconds);
    if (!endedByItself) ++g_terminateCutOff;
    return endedByItself;
}

// Points this program's imports of the two thread functions at the counting ones.
bool HookThreadImports() {
    HMODULE self = GetModuleHandleW(nullptr);
    auto* base = reinterpret_cast<BYTE*>(self);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    // Imported functions: their address is what the import table holds.
    g_realCreate = &OSCreateThread;
    g_realTerminate = &OSTerminateThread;
    int patched = 0;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; slot->u1.Function; ++slot) {
            void* target = reinterpret_cast<void*>(slot->u1.Function);
            void* replacement = nullptr;
            if (target == reinterpret_cast<void*>(g_realCreate))
                replacement = reinterpret_cast<void*>(&CountingCreateThread);
            if (target == reinterpret_cast<void*>(g_realTerminate))
                replacement = reinterpret_cast<void*>(&CountingTerminateThread);
            if (!replacement) continue;
            DWORD old = 0;
            VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &old);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), old, &old);
            ++patched;
        }
    }
    return patched == 2;
}

// ------------------------------------------------ the service

// HeldPoll: silent on the polls, prompt on the switch, as a service whose
// list or video info hangs while the rest works.
enum class Mode { Prompt, Late, Silent, HeldPoll };

class BenchService {
public:
    BenchService() {
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BenchService() { Close(); }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    void SetMode(Mode mode) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = mode;
    }
    // Closes the port: later connections are refused. Held requests are let go.
    void Close() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    int Held() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    size_t Count(const std::string& endpoint) {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (const auto& r : m_arrivals) n += r.first == endpoint ? 1 : 0;
        return n;
    }
    // Arrival of the first switch-off after `since`, in ms after it; < 0 when none.
    double SwitchOffArrival(Clock::time_point since) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& off : m_switchOffs)
            if (off >= since) return std::chrono::duration<double, std::milli>(off - since).count();
        return -1;
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        const std::string endpoint = req.path.substr(req.path.rfind('/') + 1);
        std::unique_lock<std::mutex> guard(m_lock);
        m_arrivals.emplace_back(endpoint, Clock::now());
        if (endpoint == "childvideocontrol.php" && req.body.find("switch=2") != std::string::npos)
            m_switchOffs.push_back(Clock::now());
        Mode mode = m_mode;
        if (mode == Mode::HeldPoll) mode = endpoint == "childvideocontrol.php" ? Mode::Prompt : Mode::Silent;
        if (mode != Mode::Prompt) {
            ++m_held;
            if (mode == Mode::Late) m_wake.wait_for(guard, std::chrono::seconds(25), [this] { return m_released; });
            else m_wake.wait(guard, [this] { return m_released; });
            --m_held;
        }
        guard.unlock();
        res.set_content(Answer(endpoint, req.body), "application/json");
    }

    static std::string Answer(const std::string& endpoint, const std::string& body) {
        if (endpoint == "childvideocontrol.php") {
            const bool off = body.find("switch=2") != std::string::npos;
            return std::string("{\"rs\":1,\"data\":{\"result\":\"1\",\"switch\":\"") + (off ? "2" : "1") + "\"}}";
        }
        if (endpoint == "refreshapplylist.php") return "{\"rs\":1,\"data\":{\"count\":\"0\",\"list\":[]}}";
        if (endpoint == "getvideoinfo.php")
            return "{\"rs\":1,\"data\":{\"child_video\":\"1\",\"child_video_url\":\"\",\"child_owner\":\"\"}}";
        return "{\"rs\":1,\"data\":{\"result\":\"1\"}}";
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
    Mode m_mode = Mode::Prompt;
    int m_held = 0;
    std::vector<std::pair<std::string, Clock::time_point>> m_arrivals;
    std::vector<Clock::time_point> m_switchOffs;
};

bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto start = Clock::now();
    while (!done()) {
        if (MsSince(start) > ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits for every thread the session made to end; the time of the last end
// after `since`, or < 0 when one still runs after `limitMs`.
double ThreadsEnded(Clock::time_point since, int limitMs) {
    std::vector<HANDLE> handles;
    {
        std::lock_guard<std::mutex> guard(g_threadsLock);
        for (const ThreadRecord& r : g_threads) handles.push_back(r.own);
    }
    for (HANDLE h : handles) {
        const double left = limitMs - MsSince(since);
        if (WaitForSingleObject(h, left > 0 ? static_cast<DWORD>(left) : 0) != WAIT_OBJECT_0) return -1;
    }
    return MsSince(since);
}

void ForgetThreads() {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    for (const ThreadRecord& r : g_threads) CloseHandle(r.own);
    g_threads.clear();
}

// The helper's object as a host's own helper library gives it: its table
// copied into this program, which does not export the cut-short call.
struct HelperWithoutCancel {
    void* table[5];
    struct Object {
        void* const* table;
    } object{nullptr};
};
HelperWithoutCancel g_withoutCancel;
CRuvoNTHelp* g_realHelper = nullptr;

void UseHelperThatCuts(bool cuts) {
    if (!g_realHelper) {
        g_realHelper = gm_RuvoNTHelp;
        std::memcpy(g_withoutCancel.table, *reinterpret_cast<void* const* const*>(g_realHelper),
                    sizeof(g_withoutCancel.table));
        g_withoutCancel.object.table = g_withoutCancel.table;
    }
    gm_RuvoNTHelp = cuts ? g_realHelper : reinterpret_cast<CRuvoNTHelp*>(&g_withoutCancel.object);
}

void RunCase(const char* name, Mode mode, bool refuse) {
    BenchService service;
    TavrelHelpSetApiBase(service.Base().c_str());
    g_terminateCalls = 0;
    g_terminateCutOff = 0;

    XConfig scene;
    XElement* data = scene.GetRootElement()->CreateElement(L"item")->CreateElement(L"data");
    data->SetInt(L"width", 320);
    data->SetInt(L"height", 240);
    CVelaroSource* source = new CVelaroSource(data);
    const bool on = WaitFor([&] { return source->Session()->IsChildVideoOn(); }, 10000) &&
                    WaitFor([&] { return service.Count("getvideoinfo.php") >= 1; }, 10000);

    bool held = true;
    if (refuse) {
        service.Close();
    } else if (mode != Mode::Prompt) {
        service.SetMode(mode);
        // The next poll comes within one period; destroy while the service holds it.
        held = WaitFor([&] { return service.Held() > 0; }, 8000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    const auto start = Clock::now();
    SdkDestroy(source);
    const double destroyMs = MsSince(start);
    // The switch-off goes out after the destructor returned.
    const double ended = ThreadsEnded(start, 60000);
    const double switchOff = refuse ? -1 : service.SwitchOffArrival(start);

    std::printf("%-8s destroy %6.1f ms | switch-off reached the service: %s", name, destroyMs,
                switchOff >= 0 ? "yes" : "no ");
    if (switchOff >= 0) std::printf(" (%6.0f ms after the start)", switchOff);
    else std::printf("                        ");
    std::printf(" | OSTerminateThread calls %d, cut off %d | session threads ended %s", g_terminateCalls.load(),
                g_terminateCutOff.load(), ended >= 0 ? "" : "no: still running after 60 s");
    if (ended >= 0) std::printf("%.0f ms after the start", ended);
    if (!on || !held) std::printf("  [setup failed: on=%d held=%d]", on, held);
    std::printf("\n");
    std::fflush(stdout);
    ForgetThreads();
}

}  // namespace

int main(int argc, char** argv) {
    if (!HookThreadImports()) {
        std::printf("cannot observe the thread calls\n");
        return 1;
    }
    OBSControl::SetPushing(true);
    OBSControl::RecordMessageBoxes(true);
    OpenModulePackage(nullptr);
    TavrelHelpInstall(nullptr);
    TavrelHelpSetIdentity("10001", "20002");
    TavrelHelpTimeouts field;
    field.resolveMs = 5000;
    field.connectMs = 5000;
    field.sendMs = 5000;
    field.receiveMs = 30000;
    field.totalMs = 60000;
    TavrelHelpSetTimeouts(field);
    std::printf("helper time-outs: connect %d ms, receive %d ms, whole exchange %d ms\n", field.connectMs,
                field.receiveMs, field.totalMs);

    const std::string only = argc > 1 && std::string(argv[1]) != "all" ? argv[1] : "";
    const std::string helper = argc > 2 ? argv[2] : "";
    for (bool cuts : {true, false}) {
        if ((cuts && helper == "nocut") || (!cuts && helper == "cut")) continue;
        UseHelperThatCuts(cuts);
        std::printf("-- helper %s\n", cuts ? "that can cut an exchange short (this build's)"
                                           : "without the cut-short export (as a real host's)");
        if (only.empty() || only == "prompt") RunCase("prompt", Mode::Prompt, false);
        if (only.empty() || only == "late") RunCase("late", Mode::Late, false);
        if (only.empty() || only == "silent") RunCase("silent", Mode::Silent, false);
        if (only.empty() || only == "refused") RunCase("refused", Mode::Prompt, true);
        if (only.empty() || only == "heldpoll") RunCase("heldpoll", Mode::HeldPoll, false);
    }
    UseHelperThatCuts(true);
    return 0;
}
