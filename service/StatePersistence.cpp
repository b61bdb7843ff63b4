// The state kept across a stop and a start of the service, as a real
// service keeps it in its database: videos, switches, applicants with their
// stamps and tokens, the guests on air and the last stamp given out, so that
// the stamps still grow after the start and a client's cursor stays valid.
#include "ServiceState.h"

namespace {

// Restore takes only a record with this same number, so a record in another layout is turned down
// whole.
const int kSaveFormat = 1;

// The reverse of RefuseValue. A number it does not know becomes None and does not fail the
// restore.
RefuseMode RefuseFrom(int value) {
    switch (value) {
    case 1: return RefuseMode::Decline;
    case 2: return RefuseMode::Service;
    default: return RefuseMode::None;
    }
}

// The numbers are spelled out and not cast from the enum, so that reordering RefuseMode cannot
// change the meaning of records already saved.
int RefuseValue(RefuseMode mode) {
    switch (mode) {
    case RefuseMode::Decline: return 1;
    case RefuseMode::Service: return 2;
    case RefuseMode::None: break;
    }
    return 0;
}

// The object test comes first because JsonCpp does not allow a key lookup on, say, a number or a
// string. A missing key reads as null and fails the type test, so the asInt and asString calls in
// Restore run only on checked values.
bool IsInt(const Json::Value& v, const char* key) { return v.isObject() && v[key].isInt(); }
bool IsText(const Json::Value& v, const char* key) { return v.isObject() && v[key].isString(); }

}  // namespace

// Unlike Dump, this writes the tokens and push URLs themselves, so the result must be kept
// private. Placement reports and the fixed default video are left out; after a start the reports
// begin empty.
Json::Value CServiceState::Save() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root(Json::objectValue);
    root["format"] = kSaveFormat;
    root["last_stamp"] = m_lastStamp;
    root["next_viewer_number"] = m_nextViewerNumber;
    root["last_active_video"] = m_lastActiveVideo;
    Json::Value& videos = root["videos"] = Json::Value(Json::arrayValue);
    for (const auto& v : m_videos) {
        Json::Value jv(Json::objectValue);
        jv["id"] = v->id;
        jv["owner"] = v->owner;
        jv["switch"] = v->switchState;
        jv["switch_on_count"] = v->switchOnCount;
        jv["guest"] = v->guestId;
        Json::Value& list = jv["applicants"] = Json::Value(Json::arrayValue);
        for (const auto& a : v->applicants) {
            Json::Value ja(Json::objectValue);
            ja["tavrel_id"] = a.tavrelId;
            ja["nickname"] = a.nickname;
            ja["heartbeat_time"] = a.heartbeatTime;
            ja["push_url"] = a.pushUrl;
            ja["status"] = a.status;
            ja["update_time"] = a.updateTime;
            ja["speed"] = a.speed;
            ja["token"] = a.token;
            ja["refuse"] = RefuseValue(a.refuse);
            list.append(ja);
        }
        videos.append(jv);
    }
    return root;
}

// The record is read into a local list first, without the lock. A bad field anywhere, even in the
// last applicant, returns before a member is touched, so a half-read state never shows.
bool CServiceState::Restore(const Json::Value& saved, std::string& error) {
    std::vector<std::unique_ptr<Video>> videos;
    // The order matters: the first test proves that saved is an object before its keys are read
    // directly.
    if (!IsInt(saved, "format") || saved["format"].asInt() != kSaveFormat || !IsInt(saved, "last_stamp") ||
        !IsInt(saved, "next_viewer_number") || !IsText(saved, "last_active_video") || !saved["videos"].isArray() ||
        saved["videos"].size() > kMaxVideos) {
        error = "not a saved state of this service";
        return false;
    }
    for (const Json::Value& jv : saved["videos"]) {
        if (!IsText(jv, "id") || !IsText(jv, "owner") || !IsInt(jv, "switch") || !IsInt(jv, "switch_on_count") ||
            !IsText(jv, "guest") || !jv["applicants"].isArray() || jv["applicants"].size() > kMaxApplicantsPerVideo) {
            error = "a saved video is incomplete";
            return false;
        }
        auto video = std::make_unique<Video>();
        video->id = jv["id"].asString();
        video->owner = jv["owner"].asString();
        video->switchState = jv["switch"].asInt();
        video->switchOnCount = jv["switch_on_count"].asInt();
        video->guestId = jv["guest"].asString();
        for (const Json::Value& ja : jv["applicants"]) {
            if (!IsText(ja, "tavrel_id") || !IsText(ja, "nickname") || !IsText(ja, "heartbeat_time") ||
                !IsText(ja, "push_url") || !IsInt(ja, "status") || !IsInt(ja, "update_time") || !IsInt(ja, "speed") ||
                !IsText(ja, "token") || !IsInt(ja, "refuse")) {
                error = "a saved applicant is incomplete";
                return false;
            }
            ApplicantEntry a;
            a.tavrelId = ja["tavrel_id"].asString();
            a.nickname = ja["nickname"].asString();
            a.heartbeatTime = ja["heartbeat_time"].asString();
            a.pushUrl = ja["push_url"].asString();
            a.status = ja["status"].asInt();
            a.updateTime = ja["update_time"].asInt();
            a.speed = ja["speed"].asInt();
            a.token = ja["token"].asString();
            a.refuse = RefuseFrom(ja["refuse"].asInt());
            video->applicants.push_back(a);
        }
        videos.push_back(std::move(video));
    }

    // From here on nothing is refused; the lock covers the swap and the sink calls, so no request
    // sees the new videos with the old stamp or viewer number.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videos = std::move(videos);
    m_lastStamp = saved["last_stamp"].asInt();
    m_nextViewerNumber = saved["next_viewer_number"].asInt();
    m_lastActiveVideo = saved["last_active_video"].asString();
    // The entries were filled in directly and not through SetStatus, which keeps their saved
    // stamps, so the sink has to be told here. The guest's own entry is looked up because the
    // video holds just his id, not his nickname.
    if (m_sink) {
        for (const auto& v : m_videos) {
            if (v->guestId.empty()) continue;
            for (const ApplicantEntry& a : v->applicants)
                if (a.tavrelId == v->guestId) m_sink->OnGuestLinked(v->id, a.tavrelId, a.nickname);
        }
    }
    return true;
}
