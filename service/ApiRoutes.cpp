// The five requests of the streamer's client, under /pcapi/.
#include <ctime>

#include "HttpRouting.h"
#include "ServiceContext.h"

namespace {

// Answers a request that could not be taken; true when it did.
bool Rejected(httplib::Response& res, const std::string& why, int& rs) {
    if (why.empty()) return false;
    rs = ErrorAnswer(res, 200, why);
    return true;
}

struct Identity {
    std::string tavrelId;
    std::string videoId;
};

std::string ReadIdentity(const RequestFields& f, Identity& id) {
    if (!f.error.empty()) return f.error;
    std::string why;
    if (!f.Text("tavrel_id", id.tavrelId, why) || !f.Text("video_id", id.videoId, why)) return why;
    return std::string();
}

int StateAnswer(httplib::Response& res, const StateReply& reply, Json::Value data) {
    if (!reply.ok) return ErrorAnswer(res, 200, reply.message);
    data["result"] = reply.result ? "1" : "0";
    return Answer(res, 200, 1, data, reply.message);
}

int SwitchControl(ServiceContext& ctx, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    Identity id;
    int32_t sw = 0;
    std::string why = ReadIdentity(f, id);
    if (why.empty()) f.Int("switch", sw, why);
    if (Rejected(res, why, rs)) return rs;
    int32_t state = 0;
    StateReply reply = ctx.state.SetSwitch(id.tavrelId, id.videoId, sw, state);
    Json::Value data(Json::objectValue);
    if (reply.ok) data["switch"] = std::to_string(state);
    return StateAnswer(res, reply, data);
}

int RefreshList(ServiceContext& ctx, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    Identity id;
    int32_t cursor = 0;
    std::string why = ReadIdentity(f, id);
    if (why.empty()) f.Int("last_request_updatetime", cursor, why);
    if (Rejected(res, why, rs)) return rs;
    std::vector<ApplicantEntry> changes;
    StateReply reply = ctx.state.Refresh(id.tavrelId, id.videoId, cursor, changes);
    if (!reply.ok) return ErrorAnswer(res, 200, reply.message);
    Json::Value data(Json::objectValue);
    data["count"] = std::to_string(changes.size());
    Json::Value& list = data["list"] = Json::Value(Json::arrayValue);
    for (const auto& a : changes) {
        Json::Value e(Json::objectValue);
        e["tavrel_id"] = a.tavrelId;
        e["user_nickname"] = a.nickname;
        e["heartbeat_time"] = a.heartbeatTime;
        e["status"] = a.status;
        e["update_time"] = a.updateTime;
        e["push_url"] = a.pushUrl;
        e["speed"] = a.speed;
        list.append(e);
    }
    return Answer(res, 200, 1, data);
}

int ModifyStatus(ServiceContext& ctx, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    Identity id;
    int32_t operation = 0;
    std::string applicant, token;
    std::string why = ReadIdentity(f, id);
    if (why.empty()) f.Int("operation", operation, why);
    if (why.empty()) f.Text("apply_tavrel_id", applicant, why);
    if (why.empty()) f.Text("token", token, why);
    if (why.empty() && applicant.empty()) why = "empty apply_tavrel_id";
    const bool connect = operation == static_cast<int32_t>(LinkOperation::Connect);
    if (why.empty() && !connect && operation != static_cast<int32_t>(LinkOperation::Disconnect))
        why = "operation must be 1 or 3";
    if (Rejected(res, why, rs)) return rs;

    Json::Value data(Json::objectValue);
    data["apply_tavrel_id"] = applicant;
    StateReply reply;
    if (connect) {
        ConnectAnswer answer;
        reply = ctx.state.Connect(id.tavrelId, id.videoId, applicant, answer);
        data["token"] = answer.token;
        data["push_url"] = answer.pushUrl;
    } else {
        reply = ctx.state.Disconnect(id.tavrelId, id.videoId, applicant, token);
        data["token"] = "";
        data["push_url"] = "";
    }
    return StateAnswer(res, reply, data);
}

int VideoInfo(ServiceContext& ctx, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    Identity id;
    if (Rejected(res, ReadIdentity(f, id), rs)) return rs;
    GuestInfo guest;
    StateReply reply = ctx.state.VideoInfo(id.tavrelId, id.videoId, guest);
    if (!reply.ok) return ErrorAnswer(res, 200, reply.message);
    std::string url;
    // The second stream is live once the guest's stream can be played: with
    // media servers, from his phone's first publish on, and not while it is
    // lost (he stays linked meanwhile).
    if (guest.childVideo == kChildVideoLive && !ctx.hub.Playable(id.videoId, guest.tavrelId))
        guest.childVideo = kChildVideoNone;
    if (guest.childVideo == kChildVideoLive) url = ctx.hub.PlayUrl(id.videoId, guest.tavrelId, ctx.port.load());
    Json::Value data(Json::objectValue);
    data["video_id"] = id.videoId;
    data["video_owner"] = id.tavrelId;
    data["video_status"] = "1";
    data["live_flag"] = "1";
    data["current_time"] = std::to_string(static_cast<long long>(std::time(nullptr)));
    data["main_video_url"] = "rtmp://127.0.0.1/live/" + id.videoId;
    data["video_url"] = Json::Value(Json::arrayValue);
    data["child_video"] = std::to_string(guest.childVideo);
    data["child_video_url"] = url;
    data["child_owner"] = guest.tavrelId;
    data["child_owner_nickname"] = guest.nickname;
    return Answer(res, 200, 1, data);
}

int WindowInfo(ServiceContext& ctx, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    Identity id;
    int32_t values[10] = {};
    std::string why = ReadIdentity(f, id);
    for (int i = 0; i < 10 && why.empty(); ++i) f.Int(kPlacementKeys[i], values[i], why);
    if (Rejected(res, why, rs)) return rs;
    StateReply reply = ctx.state.ReportPlacement(id.tavrelId, id.videoId, values);
    return StateAnswer(res, reply, Json::Value(Json::objectValue));
}

}  // namespace

void AddApiRoutes(httplib::Server& server, ServiceContext& ctx) {
    using Fn = int (*)(ServiceContext&, httplib::Response&, const RequestFields&);
    static const struct {
        const char* path;
        Fn fn;
    } kRoutes[] = {
        // patterns: the dots are literal
        {"/pcapi/childvideocontrol\\.php", SwitchControl}, {"/pcapi/refreshapplylist\\.php", RefreshList},
        {"/pcapi/modifyapplystatus\\.php", ModifyStatus},  {"/pcapi/getvideoinfo\\.php", VideoInfo},
        {"/pcapi/childvideowindowinfo\\.php", WindowInfo},
    };
    for (const auto& route : kRoutes) {
        Fn fn = route.fn;
        server.Post(route.path,
                    Recorded(ctx.log, false,
                             [&ctx, fn](const httplib::Request& req, httplib::Response& res, const RequestFields& f) {
                                 ctx.delay.Wait(req.path);
                                 return fn(ctx, res, f);
                             }));
    }
}
