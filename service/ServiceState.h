// The service's view of every live video: the child-video switch, the
// applicants with their statuses and change stamps, the tokens of connected
// guests, the linked guest and the placement reports. Thread-safe: every
// operation takes the one state mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

// The statuses, operations and states the plug-in reads, by the same names.
#include "LinkCodes.h"

// How the guest's camera stream ends when his link ends.
enum class StreamEnd { Normal, Broken };

// What a simulated viewer does at his next connect.
enum class RefuseMode { None, Decline, Service };

struct ApplicantEntry {
    std::string tavrelId;
    std::string nickname;
    std::string heartbeatTime;
    std::string pushUrl;
    int32_t status = kApplying;
    int32_t updateTime = 0;
    int32_t speed = 0;
    std::string token;  // last token issued on connect; never sent back by a refresh
    RefuseMode refuse = RefuseMode::None;
};

// Keys of the window report, in the order of its body and of PlacementReport.
extern const char* const kPlacementKeys[10];

struct PlacementReport {
    int32_t values[10] = {};  // in the order of the report's body
    int64_t receivedUnixMs = 0;
};

// Told about guests going on and off the air. Called with the state mutex
// held, so an implementation must not call back into CServiceState.
class IGuestStreamSink {
public:
    virtual ~IGuestStreamSink() = default;
    virtual void OnGuestLinked(const std::string& videoId, const std::string& tavrelId,
                               const std::string& nickname) = 0;
    virtual void OnGuestUnlinked(const std::string& videoId, const std::string& tavrelId, StreamEnd how) = 0;
};

// Result of one operation. `ok` false is a request the service cannot take
// (answered rs 0, or a 4xx on the control side); `result` false is a
// well-formed change that the service refuses (rs 1 with result 0).
struct StateReply {
    bool ok = true;
    bool result = true;
    std::string message;
    static StateReply Error(std::string msg) { return {false, false, std::move(msg)}; }
    static StateReply Refused(std::string msg) { return {true, false, std::move(msg)}; }
};

struct ConnectAnswer {
    std::string token;
    std::string pushUrl;
};

struct GuestInfo {
    int32_t childVideo = kChildVideoNone;  // kChildVideoLive while a guest is linked
    std::string tavrelId;
    std::string nickname;
};

class CServiceState {
public:
    static const size_t kMaxVideos = 100;
    // Enough for a crowd of thousands applying at once (lists longer than a
    // refresh hands out, one stamp or many).
    static const size_t kMaxApplicantsPerVideo = 20000;
    static const size_t kPlacementHistory = 32;

    // `sink` may be null; it must outlive the state.
    explicit CServiceState(IGuestStreamSink* sink);

    // The streamer's requests. Every one first binds the video to the
    // caller's tavrel_id on first contact and refuses other callers later.
    StateReply SetSwitch(const std::string& caller, const std::string& videoId, int32_t sw, int32_t& switchOut);
    StateReply Refresh(const std::string& caller, const std::string& videoId, int32_t cursor,
                       std::vector<ApplicantEntry>& changes);
    StateReply Connect(const std::string& caller, const std::string& videoId, const std::string& applicantId,
                       ConnectAnswer& answer);
    StateReply Disconnect(const std::string& caller, const std::string& videoId, const std::string& applicantId,
                          const std::string& token);
    StateReply VideoInfo(const std::string& caller, const std::string& videoId, GuestInfo& guest);
    StateReply ReportPlacement(const std::string& caller, const std::string& videoId, const int32_t (&values)[10]);

    // Simulated viewers. An empty `videoId` means DefaultVideo(); an empty
    // `tavrelId` in Apply makes one up and returns it.
    StateReply Apply(std::string videoId, std::string& tavrelId, const std::string& nickname, int32_t speed);
    // `count` new viewers apply in one change, ids made up (the first and the
    // last returned), named `nickname` and their number; with `oneStamp` all
    // entries get the same stamp, as a service whose stamps are seconds gives
    // a crowd that applies within one second.
    StateReply ApplyMany(std::string videoId, size_t count, const std::string& nickname, int32_t speed, bool oneStamp,
                         std::string& firstId, std::string& lastId);
    StateReply Leave(std::string videoId, const std::string& tavrelId);
    StateReply TimeOut(std::string videoId, const std::string& tavrelId);
    StateReply Refuse(std::string videoId, const std::string& tavrelId, const std::string& mode);
    // The linked guest of a video (empty when none); false when the video is unknown.
    bool Guest(std::string videoId, std::string& resolvedVideo, std::string& tavrelId);

    // The applicant's current status; false when the video or he is unknown.
    bool StatusOf(const std::string& videoId, const std::string& tavrelId, int32_t& status);

    // Set by the --video-id option; otherwise the video of the latest request.
    void SetDefaultVideo(const std::string& videoId);
    std::string DefaultVideo();
    // True once the video's switch has been turned on at least once.
    bool SwitchedOnOnce(const std::string& videoId);

    Json::Value Dump();

    // Everything the state holds, tokens included, for a service that stops
    // and starts again (--state-file); Restore takes it back into an empty
    // state, telling the sink about the guests on air. False with a reason
    // for a record it cannot read (the state is then left empty).
    Json::Value Save();
    bool Restore(const Json::Value& saved, std::string& error);

private:
    struct Video {
        std::string id;
        std::string owner;
        int32_t switchState = kSwitchOff;
        int switchOnCount = 0;
        std::vector<ApplicantEntry> applicants;  // order of first application
        std::string guestId;
        std::vector<PlacementReport> placements;  // the latest kPlacementHistory
        int64_t placementCount = 0;
    };

    Video* Streamer(const std::string& caller, const std::string& videoId, StateReply& reply);
    Video* ControlVideo(std::string& videoId, StateReply& reply);
    Video* FindVideo(const std::string& videoId);
    Video* AddVideo(const std::string& videoId, StateReply& reply);  // null when the table is full
    // The video the control side means when it names none.
    const std::string& DefaultVideoId() const;
    // A viewer who is applying or linked; null with the reply set otherwise.
    ApplicantEntry* OpenViewer(Video& video, const std::string& tavrelId, StateReply& reply);
    static ApplicantEntry* Find(Video& video, const std::string& tavrelId);
    int32_t NextStamp();
    void SetStatus(Video& video, ApplicantEntry& entry, int32_t status, StreamEnd how);

    std::mutex m_mutex;
    IGuestStreamSink* m_sink;
    std::vector<std::unique_ptr<Video>> m_videos;
    std::string m_fixedDefaultVideo;
    std::string m_lastActiveVideo;
    int32_t m_lastStamp = 0;
    int m_nextViewerNumber = 90001;
};
