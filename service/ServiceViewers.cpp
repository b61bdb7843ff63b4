// The simulated viewers' side of the state model, and its dump.
#include "ServiceState.h"

namespace {

// None shows as an empty string in the dump; the other two are words that Refuse takes as a mode.
const char* RefuseName(RefuseMode mode) {
    switch (mode) {
    case RefuseMode::Decline: return "decline";
    case RefuseMode::Service: return "service";
    default: return "";
    }
}

}  // namespace

// A viewer who has gone applies again through his old entry and so keeps his place in the order of
// first application; one still applying or linked gets an error.
StateReply CServiceState::Apply(std::string videoId, std::string& tavrelId, const std::string& nickname,
                                int32_t speed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = ControlVideo(videoId, reply);
    if (!video) return reply;
    if (nickname.empty()) return StateReply::Error("missing nickname");
    if (speed < 0) return StateReply::Error("speed must not be negative");
    // The counter is shared by all videos. A number this video already has is skipped: if the
    // counter stands at 90001 and a viewer applied under that id, the made-up id is 90002.
    if (tavrelId.empty()) {
        do {
            tavrelId = std::to_string(m_nextViewerNumber++);
        } while (Find(*video, tavrelId));
    }
    ApplicantEntry* entry = Find(*video, tavrelId);
    if (entry && (entry->status == kApplying || IsLinkedStatus(entry->status)))
        return StateReply::Error("viewer " + tavrelId + " is already applying or linked");
    if (!entry) {
        // The limit holds for new entries only, so a returning viewer can still apply when the
        // list is full.
        if (video->applicants.size() >= kMaxApplicantsPerVideo) return StateReply::Error("too many applicants");
        video->applicants.emplace_back();
        entry = &video->applicants.back();
        entry->tavrelId = tavrelId;
    }
    entry->nickname = nickname;
    entry->speed = speed;
    entry->pushUrl = "rtmp://127.0.0.1/child/" + video->id + "/" + tavrelId;
    // A refusal set during an earlier application must not hit the new one.
    entry->refuse = RefuseMode::None;
    SetStatus(*video, *entry, kApplying, StreamEnd::Normal);
    return reply;
}

StateReply CServiceState::ApplyMany(std::string videoId, size_t count, const std::string& nickname, int32_t speed,
                                    bool oneStamp, std::string& firstId, std::string& lastId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = ControlVideo(videoId, reply);
    if (!video) return reply;
    if (nickname.empty()) return StateReply::Error("missing nickname");
    if (speed < 0) return StateReply::Error("speed must not be negative");
    // Checked before the first entry is added, so a crowd that does not fit adds nobody: with
    // 19990 applicants a count of 10 fits and 11 does not. The ids returned at the end need at
    // least one new entry, hence no zero.
    if (count == 0 || video->applicants.size() + count > kMaxApplicantsPerVideo)
        return StateReply::Error("too many applicants");
    // An index stays right while the list grows; a pointer could be left behind by a reallocation.
    const size_t first = video->applicants.size();
    for (size_t i = 0; i < count; ++i) {
        std::string id;
        do {
            id = std::to_string(m_nextViewerNumber++);
        } while (Find(*video, id));
        video->applicants.emplace_back();
        ApplicantEntry& entry = video->applicants.back();
        entry.tavrelId = id;
        // Numbers start at 1 in each call: nickname Fan and count 3 give Fan1, Fan2 and Fan3,
        // whatever the ids.
        entry.nickname = nickname + std::to_string(i + 1);
        entry.speed = speed;
        entry.pushUrl = "rtmp://127.0.0.1/child/" + video->id + "/" + id;
        SetStatus(*video, entry, kApplying, StreamEnd::Normal);
    }
    // With two applicants before and three new ones, first is 2: entries 2 to 4 share the stamp,
    // entries 0 and 1 keep theirs.
    if (oneStamp) {
        // The last stamp stays the newest, so later changes still come after.
        for (size_t i = first; i < video->applicants.size(); ++i) video->applicants[i].updateTime = m_lastStamp;
    }
    firstId = video->applicants[first].tavrelId;
    lastId = video->applicants.back().tavrelId;
    return reply;
}

StateReply CServiceState::Leave(std::string videoId, const std::string& tavrelId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = ControlVideo(videoId, reply);
    if (!video) return reply;
    ApplicantEntry* entry = OpenViewer(*video, tavrelId, reply);
    if (!entry) return reply;
    // The status he has now picks the new one: a linked guest gets kLeftLink, a viewer still
    // applying gets kQuit.
    SetStatus(*video, *entry, IsLinkedStatus(entry->status) ? kLeftLink : kQuit, StreamEnd::Normal);
    return reply;
}

StateReply CServiceState::TimeOut(std::string videoId, const std::string& tavrelId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = ControlVideo(videoId, reply);
    if (!video) return reply;
    ApplicantEntry* entry = OpenViewer(*video, tavrelId, reply);
    if (!entry) return reply;
    // Broken tells a guest whose connection was lost from one who left, whose stream ends as
    // Normal.
    SetStatus(*video, *entry, kTimedOut, StreamEnd::Broken);
    return reply;
}

// The modes decline and service are just noted on the entry for his next connect, while now
// rejects him at once. An empty mode counts as decline; an unknown one changes nothing.
StateReply CServiceState::Refuse(std::string videoId, const std::string& tavrelId, const std::string& mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = ControlVideo(videoId, reply);
    if (!video) return reply;
    ApplicantEntry* entry = OpenViewer(*video, tavrelId, reply);
    if (!entry) return reply;
    if (mode.empty() || mode == "decline") entry->refuse = RefuseMode::Decline;
    else if (mode == "service") entry->refuse = RefuseMode::Service;
    else if (mode == "now") SetStatus(*video, *entry, kRejected, StreamEnd::Normal);
    else return StateReply::Error("mode must be decline, service or now");
    return reply;
}

// Takes no lock, so the caller must hold m_mutex. The reply is written only on failure, and the
// pointer is good only until the applicant list grows.
ApplicantEntry* CServiceState::OpenViewer(Video& video, const std::string& tavrelId, StateReply& reply) {
    ApplicantEntry* entry = Find(video, tavrelId);
    if (entry && !IsGoneStatus(entry->status)) return entry;
    reply = StateReply::Error("viewer " + tavrelId + " is not applying or linked");
    return nullptr;
}

// True with an empty tavrelId means a known video without a guest. On false both outputs keep
// their old values.
bool CServiceState::Guest(std::string videoId, std::string& resolvedVideo, std::string& tavrelId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Video* video = FindVideo(videoId.empty() ? DefaultVideoId() : videoId);
    if (!video) return false;
    resolvedVideo = video->id;
    tavrelId = video->guestId;
    return true;
}

// An empty videoId is not replaced by the default video here, and status is left untouched on
// false.
bool CServiceState::StatusOf(const std::string& videoId, const std::string& tavrelId, int32_t& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Video* video = FindVideo(videoId);
    ApplicantEntry* entry = video ? Find(*video, tavrelId) : nullptr;
    if (!entry) return false;
    status = entry->status;
    return true;
}

void CServiceState::SetDefaultVideo(const std::string& videoId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fixedDefaultVideo = videoId;
}

std::string CServiceState::DefaultVideo() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return DefaultVideoId();
}

// Looks at the count and not at the current switch, so it stays true after the switch goes off
// again.
bool CServiceState::SwitchedOnOnce(const std::string& videoId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Video* video = FindVideo(videoId);
    return video && video->switchOnCount > 0;
}

Json::Value CServiceState::Dump() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root(Json::objectValue);
    root["default_video"] = DefaultVideoId();
    Json::Value& videos = root["videos"] = Json::Value(Json::arrayValue);
    for (const auto& v : m_videos) {
        Json::Value jv(Json::objectValue);
        jv["video_id"] = v->id;
        jv["owner"] = v->owner;
        jv["switch"] = v->switchState;
        jv["switch_on_count"] = v->switchOnCount;
        jv["child_video"] = v->guestId.empty() ? kChildVideoNone : kChildVideoLive;
        jv["child_owner"] = v->guestId;
        // The list lives inside jv, and append copies, so jv must be complete before it goes into
        // videos.
        Json::Value& list = jv["applicants"] = Json::Value(Json::arrayValue);
        for (const auto& a : v->applicants) {
            Json::Value ja(Json::objectValue);
            ja["tavrel_id"] = a.tavrelId;
            ja["user_nickname"] = a.nickname;
            ja["status"] = a.status;
            ja["update_time"] = a.updateTime;
            ja["speed"] = a.speed;
            ja["has_token"] = !a.token.empty();  // the value itself stays secret
            ja["refuse"] = RefuseName(a.refuse);
            list.append(ja);
        }
        // Kept apart from the list below, which holds only the latest kPlacementHistory (32)
        // reports.
        jv["placement_count"] = static_cast<Json::Int64>(v->placementCount);
        Json::Value& reports = jv["placements"] = Json::Value(Json::arrayValue);
        for (const auto& p : v->placements) {
            Json::Value jp(Json::objectValue);
            // Key i names value i, so both arrays must keep the same order.
            for (int i = 0; i < 10; ++i) jp[kPlacementKeys[i]] = p.values[i];
            jp["received_unix_ms"] = static_cast<Json::Int64>(p.receivedUnixMs);
            reports.append(jp);
        }
        videos.append(jv);
    }
    return root;
}
