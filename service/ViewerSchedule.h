// Simulated viewers on a timetable, for the demo: they apply, leave, time out
// or lose their stream at given times after the child-video switch of the
// schedule's video was first turned on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServiceState.h"
#include "StreamHub.h"

struct ScheduledEvent {
    int64_t atMs = 0;
    std::string action;  // apply, leave, timeout, refuse, drop-stream
    std::string tavrelId;
    std::string nickname;
    int32_t speed = 64;
    std::string mode;             // refuse: decline|service|now; drop-stream: break|stall|end
    bool onlyIfApplying = false;  // leave/timeout only a viewer who is still waiting
};

// The demo's timetable: three viewers apply within seconds; later one who is
// still waiting leaves and another who is still waiting times out.
std::vector<ScheduledEvent> DemoSchedule();

// Reads {"events": [...]} or a bare array of {"at_ms", "action", "tavrel_id",
// "nickname", "speed", "mode", "only_if_applying"}; false with a reason.
bool LoadSchedule(const std::string& jsonText, std::vector<ScheduledEvent>& events, std::string& error);

class CViewerSchedule {
public:
    CViewerSchedule(CServiceState& state, CStreamHub& hub);
    ~CViewerSchedule();  // stops

    // Runs `events` (sorted by time) on a thread of its own. The clock starts
    // when `videoId`'s switch is first on; an empty `videoId` follows the
    // service's default video.
    void Start(std::vector<ScheduledEvent> events, const std::string& videoId);
    void Stop();

private:
    void Run(std::vector<ScheduledEvent> events, std::string videoId);
    bool Execute(const ScheduledEvent& e, const std::string& videoId, std::string& message);
    bool WaitFor(int ms);  // false once stopped

    CServiceState& m_state;
    CStreamHub& m_hub;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
