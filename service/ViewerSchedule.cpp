/*
 * Builds a timetable, either the fixed demo or one parsed from JSON, and plays it against the
 * service state and the stream hub on a worker thread. Start sorts the events and launches Run,
 * which waits for the video's switch, then sleeps until each event is due and hands it to Execute.
 * Every wait goes through WaitFor, so Stop can interrupt it by setting the shared flag under the
 * mutex, and then joins the thread.
 */
#include "ViewerSchedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <json/reader.h>

std::vector<ScheduledEvent> DemoSchedule() {
    std::vector<ScheduledEvent> events(5);
    events[0] = {2000, "apply", "30001", "小明", 64};
    events[1] = {4000, "apply", "30002", "Alice", 128};
    events[2] = {6000, "apply", "30003", "王芳", 32};
    events[3] = {45000, "leave", "30003"};
    // Whether this viewer still waits at 45 seconds depends on what the streamer did; with the
    // flag set, a guest already linked is left alone.
    events[3].onlyIfApplying = true;
    events[4] = {60000, "timeout", "30002"};
    events[4].onlyIfApplying = true;
    return events;
}

bool LoadSchedule(const std::string& jsonText, std::vector<ScheduledEvent>& events, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errs;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(jsonText.data(), jsonText.data() + jsonText.size(), &root, &errs)) {
        error = "schedule is not JSON: " + errs;
        return false;
    }
    // An object without "events" yields a null value here, which the array test then refuses. An
    // empty array is accepted and gives an empty schedule.
    const Json::Value& list = root.isObject() ? root["events"] : root;
    if (!list.isArray()) {
        error = "schedule needs an array of events";
        return false;
    }
    std::vector<ScheduledEvent> parsed;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        std::string where = "event " + std::to_string(i) + ": ";
        if (!e.isObject() || !e["at_ms"].isIntegral() || !e["action"].isString()) {
            error = where + "needs at_ms (a number) and action (a text)";
            return false;
        }
        ScheduledEvent ev;
        ev.atMs = e["at_ms"].asInt64();
        ev.action = e["action"].asString();
        static const char* kActions[] = {"apply", "leave", "timeout", "refuse", "drop-stream"};
        if (std::none_of(std::begin(kActions), std::end(kActions), [&](const char* a) { return ev.action == a; })) {
            error = where + "unknown action " + ev.action;
            return false;
        }
        // Checked before the conversions below, because asString would quietly turn a number into
        // text and throws on an array or object.
        for (const char* key : {"tavrel_id", "nickname", "mode"})
            if (e.isMember(key) && !e[key].isString()) {
                error = where + key + " must be a text";
                return false;
            }
        ev.tavrelId = e.get("tavrel_id", "").asString();
        ev.nickname = e.get("nickname", "").asString();
        ev.mode = e.get("mode", "").asString();
        if (e.isMember("speed")) {
            if (!e["speed"].isInt()) {
                error = where + "speed must be a number";
                return false;
            }
            ev.speed = e["speed"].asInt();
        }
        ev.onlyIfApplying = e.get("only_if_applying", false).asBool();
        // A drop-stream without an id falls back to the video's current guest in Execute, and an
        // apply hands its empty id on to the state model.
        if (ev.action != "apply" && ev.action != "drop-stream" && ev.tavrelId.empty()) {
            error = where + ev.action + " needs tavrel_id";
            return false;
        }
        if (ev.action == "apply" && ev.nickname.empty()) {
            error = where + "apply needs nickname";
            return false;
        }
        parsed.push_back(ev);
    }
    // The caller's list is replaced only once every entry has passed; on any error it keeps its
    // old content.
    events.swap(parsed);
    return true;
}

CViewerSchedule::CViewerSchedule(CServiceState& state, CStreamHub& hub) : m_state(state), m_hub(hub) {}

CViewerSchedule::~CViewerSchedule() { Stop(); }

void CViewerSchedule::Start(std::vector<ScheduledEvent> events, const std::string& videoId) {
    // An earlier run must be joined first: assigning to a std::thread that is still joinable ends
    // the process. The stop flag is cleared only after that, or the old run could miss it.
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
    }
    // Stable, so events with the same time run in the order they were given.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.atMs < b.atMs; });
    m_thread = std::thread([this, events, videoId] { Run(events, videoId); });
}

void CViewerSchedule::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined after the lock is released, since the worker needs the mutex to return from its wait.
    // A second Stop finds nothing to join.
    if (m_thread.joinable()) m_thread.join();
}

bool CViewerSchedule::WaitFor(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for answers the predicate's value, so this is true after the full time and false as
    // soon as a stop is set, even one set before the call.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

bool CViewerSchedule::Execute(const ScheduledEvent& e, const std::string& videoId, std::string& message) {
    std::string id = e.tavrelId;
    StateReply reply;
    if (e.onlyIfApplying && (e.action == "leave" || e.action == "timeout")) {
        int32_t status = -1;
        bool waiting = m_state.StatusOf(videoId, id, status) && status == kApplying;
        if (!waiting) {
            message = "skipped: viewer " + id + " is not waiting";
            // A skipped event counts as a success, with the message saying why nothing was done.
            return true;
        }
    }
    if (e.action == "apply") reply = m_state.Apply(videoId, id, e.nickname, e.speed);
    else if (e.action == "leave") reply = m_state.Leave(videoId, id);
    else if (e.action == "timeout") reply = m_state.TimeOut(videoId, id);
    else if (e.action == "refuse") reply = m_state.Refuse(videoId, id, e.mode);
    else if (e.action == "drop-stream") {
        std::string video, guest;
        m_state.Guest(videoId, video, guest);
        if (id.empty()) id = guest;
        // An empty or unknown mode means Break.
        DropMode mode = e.mode == "stall" ? DropMode::Stall : e.mode == "end" ? DropMode::End : DropMode::Break;
        if (id.empty() || !m_hub.Drop(videoId, id, mode)) reply = StateReply::Error("no guest stream on air");
    }
    message = reply.ok ? "ok " + id : "failed: " + reply.message;
    return reply.ok;
}

void CViewerSchedule::Run(std::vector<ScheduledEvent> events, std::string videoId) {
    // The viewers can only apply once the streamer has the feature on.
    for (;;) {
        // With no fixed video the default is asked for again on each round, so a change is
        // followed until a switch is found on; from then on the video stays fixed.
        std::string video = videoId.empty() ? m_state.DefaultVideo() : videoId;
        if (!video.empty() && m_state.SwitchedOnOnce(video)) {
            videoId = video;
            break;
        }
        if (!WaitFor(100)) return;
    }
    printf("live-service: schedule started for video %s\n", videoId.c_str());
    fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    for (const auto& e : events) {
        for (;;) {
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 start);
            // Measured from the common start rather than from the previous event, so delays do not
            // add up. An event at 2000 ms waits in two slices of about 1000 ms, and one already
            // overdue runs at once. The slices also keep the 64-bit remainder within WaitFor's
            // int.
            int64_t left = e.atMs - elapsed.count();
            if (left <= 0) break;
            if (!WaitFor(static_cast<int>(std::min<int64_t>(left, 1000)))) return;
        }
        std::string message;
        // A failed event is only logged; the ones after it still run.
        Execute(e, videoId, message);
        printf("live-service: schedule +%lld ms %s %s: %s\n", static_cast<long long>(e.atMs), e.action.c_str(),
               e.nickname.c_str(), message.c_str());
        fflush(stdout);
    }
}
