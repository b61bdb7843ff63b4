/*
 * Keeps, per video, the feature switch, the applicants, the one guest on air and the placement
 * reports, and applies the streamer's requests to them. Each request method takes m_mutex, passes
 * through Streamer to find or claim the video, and then changes or reads it. Status changes go
 * through SetStatus, which stamps the entry, keeps guestId in step and tells the sink when a guest
 * comes or goes. Refresh uses those stamps to report what changed since the last poll.
 */
#include "ServiceState.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "Token.h"

namespace {

int64_t UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string UnixSecondsText() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

}  // namespace

// The order is fixed: ReportPlacement checks its values by index, with 2 and 3 as the window size,
// 6 and 7 as the shear size, 8 and 9 as the base size.
const char* const kPlacementKeys[10] = {"location_in_parent_x", "location_in_parent_y", "window_width", "window_height",
                                        "shear_origin_x",       "shear_origin_y",       "shear_width",  "shear_height",
                                        "base_width",           "base_height"};

// The sink may be null, in which case nobody is told of guests. It is kept as a plain pointer and
// has to stay valid while statuses can change.
CServiceState::CServiceState(IGuestStreamSink* sink) : m_sink(sink) {}

// Stamps double as the refresh cursor, so they must grow with every change,
// even several in one second; they start near the clock so they read as times.
int32_t CServiceState::NextStamp() {
    int32_t now = static_cast<int32_t>(std::time(nullptr));
    // With the clock at 1000 and the last stamp also 1000, the next is 1001. A clock set back does
    // not lower it either, as the last stamp plus one then wins.
    m_lastStamp = std::max(now, m_lastStamp + 1);
    return m_lastStamp;
}

// Entry check of the streamer's requests. Returns the video, creating it for the first caller who
// names it, or null with `reply` filled. It does not lock; its callers already hold m_mutex.
CServiceState::Video* CServiceState::Streamer(const std::string& caller, const std::string& videoId,
                                              StateReply& reply) {
    if (videoId.empty()) {
        reply = StateReply::Error("missing video_id");
        return nullptr;
    }
    if (caller.empty()) {
        reply = StateReply::Error("missing tavrel_id");
        return nullptr;
    }
    Video* video = FindVideo(videoId);
    if (video) {
        if (video->owner.empty()) video->owner = caller;  // a viewer applied before the streamer came
        if (video->owner != caller) {
            reply = StateReply::Error("video " + videoId + " belongs to another streamer");
            return nullptr;
        }
    } else {
        video = AddVideo(videoId, reply);
        if (!video) return nullptr;
        video->owner = caller;
    }
    // Reached only when the caller owns the video, so a refused request does not move the default
    // video.
    m_lastActiveVideo = videoId;
    return video;
}

// `videoId` is both input and output: when empty it receives the default, so the caller learns
// which video was used. A video created here has no owner until a streamer claims it.
CServiceState::Video* CServiceState::ControlVideo(std::string& videoId, StateReply& reply) {
    if (videoId.empty()) videoId = DefaultVideoId();
    if (videoId.empty()) {
        reply = StateReply::Error("no video known yet: pass video_id");
        return nullptr;
    }
    Video* video = FindVideo(videoId);
    return video ? video : AddVideo(videoId, reply);
}

CServiceState::Video* CServiceState::FindVideo(const std::string& videoId) {
    for (auto& v : m_videos)
        if (v->id == videoId) return v.get();
    return nullptr;
}

CServiceState::Video* CServiceState::AddVideo(const std::string& videoId, StateReply& reply) {
    if (m_videos.size() >= kMaxVideos) {
        reply = StateReply::Error("too many videos");
        return nullptr;
    }
    // Each video is its own allocation, so pointers to it survive growth of the vector.
    m_videos.push_back(std::make_unique<Video>());
    m_videos.back()->id = videoId;
    return m_videos.back().get();
}

const std::string& CServiceState::DefaultVideoId() const {
    // A fixed default takes precedence over the streamer's latest video.
    return !m_fixedDefaultVideo.empty() ? m_fixedDefaultVideo : m_lastActiveVideo;
}

ApplicantEntry* CServiceState::Find(Video& video, const std::string& tavrelId) {
    // The returned pointer leads into the video's own list; use it only while the lock is held.
    for (auto& a : video.applicants)
        if (a.tavrelId == tavrelId) return &a;
    return nullptr;
}

// Callers hold m_mutex, and the sink is called under it. A sink that called back into a locking
// method on the same thread would deadlock.
void CServiceState::SetStatus(Video& video, ApplicantEntry& entry, int32_t status, StreamEnd how) {
    // Worked out before anything changes. The test for empty keeps an entry with an empty id from
    // matching a video that has no guest.
    bool wasGuest = video.guestId == entry.tavrelId && !video.guestId.empty();
    entry.status = status;
    entry.updateTime = NextStamp();
    entry.heartbeatTime = UnixSecondsText();
    // Takes the guest's place without looking who holds it, so the caller must first make sure it
    // is free, as Connect does.
    if (status == kLinked) {
        video.guestId = entry.tavrelId;
        if (m_sink) m_sink->OnGuestLinked(video.id, entry.tavrelId, entry.nickname);
    } else if (wasGuest && !IsLinkedStatus(status)) {
        video.guestId.clear();
        if (m_sink) m_sink->OnGuestUnlinked(video.id, entry.tavrelId, how);
    }
}

StateReply CServiceState::SetSwitch(const std::string& caller, const std::string& videoId, int32_t sw,
                                    int32_t& switchOut) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    if (sw != 1 && sw != 2) return StateReply::Error("switch must be 1 or 2");
    // Acts only on the change from on to off. Linked applicants leave the link, applying and
    // rejected ones quit, and the rest keep their stamps, so Refresh does not report them again.
    if (sw == kSwitchOff && video->switchState == kSwitchOn) {
        // Without the feature nobody can stay linked or waiting.
        for (auto& a : video->applicants) {
            if (IsLinkedStatus(a.status)) SetStatus(*video, a, kLeftLink, StreamEnd::Normal);
            else if (a.status == kApplying || a.status == kRejected) SetStatus(*video, a, kQuit, StreamEnd::Normal);
        }
    }
    // Counts changes to on; sending 1 again while it is on adds nothing.
    if (sw == kSwitchOn && video->switchState != kSwitchOn) ++video->switchOnCount;
    video->switchState = sw;
    switchOut = sw;
    return reply;
}

StateReply CServiceState::Refresh(const std::string& caller, const std::string& videoId, int32_t cursor,
                                  std::vector<ApplicantEntry>& changes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    changes.clear();
    for (const auto& a : video->applicants) {
        // The cursor is exclusive: with stamps 101, 102 and 103 and cursor 102, only 103 is
        // returned.
        if (a.updateTime <= cursor) continue;
        // A first poll wants the current list, not the history of who left.
        if (cursor <= 0 && IsGoneStatus(a.status)) continue;
        changes.push_back(a);
        // Clears the token in the copy only; the stored one is still needed by Disconnect.
        changes.back().token.clear();
    }
    // The client takes the last entry's stamp as its next cursor.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const ApplicantEntry& x, const ApplicantEntry& y) { return x.updateTime < y.updateTime; });
    return reply;
}

StateReply CServiceState::Connect(const std::string& caller, const std::string& videoId, const std::string& applicantId,
                                  ConnectAnswer& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    if (video->switchState != kSwitchOn) return StateReply::Refused("child video is off");
    ApplicantEntry* entry = Find(*video, applicantId);
    if (!entry) return StateReply::Refused("no applicant " + applicantId);
    // A refusal for one time: the mode is reset and the status stays, so the next Connect goes on
    // to the normal checks.
    if (entry->refuse == RefuseMode::Service) {
        entry->refuse = RefuseMode::None;
        return StateReply::Refused("the service refused the connect");
    }
    if (entry->status != kApplying) return StateReply::Refused("applicant " + applicantId + " is not applying");
    // A video has one guest at a time; the present one has to leave first.
    if (!video->guestId.empty()) return StateReply::Refused("another guest is on air: " + video->guestId);
    // Made before the entry is touched, so a failure leaves the applicant still applying.
    std::string token = NewLinkToken();
    if (token.empty()) return StateReply::Error("no random numbers for a token");
    entry->token = token;
    answer.token = token;
    answer.pushUrl = entry->pushUrl;
    // The call itself succeeds, with token and push address, but the applicant ends up rejected.
    // The streamer sees that through the next Refresh. This mode also works only once.
    if (entry->refuse == RefuseMode::Decline) {
        entry->refuse = RefuseMode::None;
        SetStatus(*video, *entry, kRejected, StreamEnd::Normal);
    } else {
        SetStatus(*video, *entry, kLinked, StreamEnd::Normal);
    }
    return reply;
}

StateReply CServiceState::Disconnect(const std::string& caller, const std::string& videoId,
                                     const std::string& applicantId, const std::string& token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    if (token.empty()) return StateReply::Error("token missing");
    ApplicantEntry* entry = Find(*video, applicantId);
    if (!entry) return StateReply::Refused("no applicant " + applicantId);
    // An applicant who was never connected has no token, so no token can match. The token is kept
    // after leaving, so a second Disconnect with it passes here and is refused below as not
    // linked.
    if (entry->token.empty() || !TokensEqual(entry->token, token)) return StateReply::Error("token does not match");
    if (!IsLinkedStatus(entry->status)) return StateReply::Refused("applicant " + applicantId + " is not linked");
    SetStatus(*video, *entry, kLeftLink, StreamEnd::Normal);
    return reply;
}

StateReply CServiceState::VideoInfo(const std::string& caller, const std::string& videoId, GuestInfo& guest) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    // Reset first, so without a guest the caller gets the defaults and not what an earlier call
    // left there.
    guest = GuestInfo();
    if (!video->guestId.empty()) {
        guest.childVideo = kChildVideoLive;
        guest.tavrelId = video->guestId;
        if (ApplicantEntry* e = Find(*video, video->guestId)) guest.nickname = e->nickname;
    }
    return reply;
}

// `values` follows the order of kPlacementKeys. Positions 0, 1, 4 and 5 are not checked and may be
// negative; a refused report is not stored.
StateReply CServiceState::ReportPlacement(const std::string& caller, const std::string& videoId,
                                          const int32_t (&values)[10]) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StateReply reply;
    Video* video = Streamer(caller, videoId, reply);
    if (!video) return reply;
    // Window and shear sizes cannot be negative, the output frame not empty.
    if (values[2] < 0 || values[3] < 0 || values[6] < 0 || values[7] < 0 || values[8] <= 0 || values[9] <= 0)
        return StateReply::Refused("impossible sizes in the window report");
    PlacementReport report;
    std::copy(std::begin(values), std::end(values), report.values);
    report.receivedUnixMs = UnixMs();
    video->placements.push_back(report);
    // Drops the oldest report beyond the history limit, while placementCount goes on counting all
    // accepted ones.
    if (video->placements.size() > kPlacementHistory) video->placements.erase(video->placements.begin());
    ++video->placementCount;
    return reply;
}
