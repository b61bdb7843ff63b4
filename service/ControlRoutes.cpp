// The test and demo side of the service, under /control/: simulated viewers,
// the guest's stream breaking off, and read-back of requests and state.
// Answers use the same envelope; failures are 4xx with rs 0 and a message.
#include "HttpRouting.h"
#include "ServiceContext.h"

namespace {

using Handler = int (*)(ServiceContext&, const httplib::Request&, httplib::Response&, const RequestFields&);

int ReplyAnswer(httplib::Response& res, const StateReply& reply, const std::string& videoId,
                const std::string& tavrelId) {
    if (!reply.ok) return ErrorAnswer(res, 409, reply.message);
    Json::Value data(Json::objectValue);
    data["video_id"] = videoId;
    data["tavrel_id"] = tavrelId;
    return Answer(res, 200, 1, data);
}

// Reads the fields every viewer action takes; false after answering 400.
bool ViewerFields(httplib::Response& res, const RequestFields& f, std::string& videoId, std::string& tavrelId,
                  bool idRequired, int& rs) {
    std::string why = f.error;
    f.OptionalText("video_id", videoId);
    if (why.empty()) {
        if (idRequired) f.Text("tavrel_id", tavrelId, why);
        else f.OptionalText("tavrel_id", tavrelId);
    }
    if (why.empty() && idRequired && tavrelId.empty()) why = "empty tavrel_id";
    if (why.empty()) return true;
    rs = ErrorAnswer(res, 400, why);
    return false;
}

// Like the state does: an empty video means the default one.
std::string ResolvedVideo(ServiceContext& ctx, const std::string& videoId) {
    return videoId.empty() ? ctx.state.DefaultVideo() : videoId;
}

int Apply(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    std::string videoId, tavrelId, nickname, why;
    int32_t speed = 64;
    if (!ViewerFields(res, f, videoId, tavrelId, false, rs)) return rs;
    if (!f.Text("nickname", nickname, why) || !f.Int("speed", speed, why, true)) return ErrorAnswer(res, 400, why);
    int32_t count = 0, sameStamp = 0;
    if (!f.Int("count", count, why, true) || !f.Int("same_stamp", sameStamp, why, true))
        return ErrorAnswer(res, 400, why);
    std::string video = ResolvedVideo(ctx, videoId);
    if (count != 0) {
        // A crowd at once: `count` viewers named nickname1, nickname2, ...
        if (count < 0 || !tavrelId.empty())
            return ErrorAnswer(res, 400, "count needs no tavrel_id and must be positive");
        std::string firstId, lastId;
        StateReply reply = ctx.state.ApplyMany(video, static_cast<size_t>(count), nickname, speed, sameStamp != 0,
                                               firstId, lastId);
        if (!reply.ok) return ErrorAnswer(res, 409, reply.message);
        Json::Value data(Json::objectValue);
        data["video_id"] = video;
        data["first_tavrel_id"] = firstId;
        data["last_tavrel_id"] = lastId;
        data["count"] = count;
        return Answer(res, 200, 1, data);
    }
    StateReply reply = ctx.state.Apply(video, tavrelId, nickname, speed);
    return ReplyAnswer(res, reply, video, tavrelId);
}

int Leave(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    std::string videoId, tavrelId;
    if (!ViewerFields(res, f, videoId, tavrelId, true, rs)) return rs;
    std::string video = ResolvedVideo(ctx, videoId);
    return ReplyAnswer(res, ctx.state.Leave(video, tavrelId), video, tavrelId);
}

int TimeOut(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    std::string videoId, tavrelId;
    if (!ViewerFields(res, f, videoId, tavrelId, true, rs)) return rs;
    std::string video = ResolvedVideo(ctx, videoId);
    return ReplyAnswer(res, ctx.state.TimeOut(video, tavrelId), video, tavrelId);
}

int Refuse(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    std::string videoId, tavrelId, mode;
    if (!ViewerFields(res, f, videoId, tavrelId, true, rs)) return rs;
    f.OptionalText("mode", mode);
    if (!mode.empty() && mode != "decline" && mode != "service" && mode != "now")
        return ErrorAnswer(res, 400, "mode must be decline, service or now");
    std::string video = ResolvedVideo(ctx, videoId);
    return ReplyAnswer(res, ctx.state.Refuse(video, tavrelId, mode), video, tavrelId);
}

int DropStream(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    int rs = 0;
    std::string videoId, tavrelId, modeText = "break";
    if (!ViewerFields(res, f, videoId, tavrelId, false, rs)) return rs;
    f.OptionalText("mode", modeText);
    DropMode mode;
    if (modeText == "break") mode = DropMode::Break;
    else if (modeText == "stall") mode = DropMode::Stall;
    else if (modeText == "end") mode = DropMode::End;
    else return ErrorAnswer(res, 400, "mode must be break, stall or end");
    // When the guest's phone pushes again: never unless asked.
    int32_t backMs = -1;
    std::string why;
    if (!f.Int("back_ms", backMs, why, true) || backMs < -1 || backMs > 600000)
        return ErrorAnswer(res, 400, "back_ms must be 0 to 600000");
    std::string video, guest;
    if (!ctx.state.Guest(videoId, video, guest)) return ErrorAnswer(res, 409, "unknown video");
    if (tavrelId.empty()) tavrelId = guest;
    if (tavrelId.empty()) return ErrorAnswer(res, 409, "no guest stream on air to drop");
    if (ctx.hub.Pushers().Servers().Pushed()) {
        if (!ctx.hub.Lose(video, tavrelId, modeText, backMs, why)) return ErrorAnswer(res, 409, why);
    } else if (!ctx.hub.Drop(video, tavrelId, mode)) {
        return ErrorAnswer(res, 409, "no guest stream on air to drop");
    }
    return ReplyAnswer(res, StateReply(), video, tavrelId);
}

int Delay(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    std::string why = f.error, path;
    int32_t ms = 0;
    if (why.empty()) f.Int("ms", ms, why);
    if (why.empty() && (ms < 0 || ms > CAnswerDelay::kMaxMs))
        why = "ms must be 0 to " + std::to_string(CAnswerDelay::kMaxMs);
    if (!why.empty()) return ErrorAnswer(res, 400, why);
    f.OptionalText("path", path);
    ctx.delay.Set(ms, path);
    return Answer(res, 200, 1, Json::Value(Json::objectValue));
}

int Requests(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields& f) {
    std::string why = f.error, path;
    int32_t since = 0;
    if (why.empty()) f.Int("since", since, why, true);
    if (!why.empty()) return ErrorAnswer(res, 400, why);
    f.OptionalText("path", path);
    return Answer(res, 200, 1, ctx.log.Read(since, path));
}

int ClearRequests(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields&) {
    ctx.log.Clear();
    return Answer(res, 200, 1, Json::Value(Json::objectValue));
}

int State(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields&) {
    Json::Value data = ctx.state.Dump();
    data["port"] = ctx.port.load();
    data["guest_transport"] = GuestTransportName(ctx.hub.Pushers().Servers().transport);
    for (Json::Value& video : data["videos"]) {
        const std::string guest = video["child_owner"].asString();
        video["child_video_url"] = guest.empty()
                                       ? std::string()
                                       : ctx.hub.PlayUrl(video["video_id"].asString(), guest, ctx.port.load());
    }
    return Answer(res, 200, 1, data);
}

int Shutdown(ServiceContext& ctx, const httplib::Request&, httplib::Response& res, const RequestFields&) {
    if (ctx.requestShutdown) ctx.requestShutdown();
    return Answer(res, 200, 1, Json::Value(Json::objectValue));
}

}  // namespace

void AddControlRoutes(httplib::Server& server, ServiceContext& ctx) {
    static const struct {
        bool post;
        bool record;
        const char* path;
        Handler fn;
    } kRoutes[] = {
        {true, true, "/control/apply", Apply},
        {true, true, "/control/leave", Leave},
        {true, true, "/control/timeout", TimeOut},
        {true, true, "/control/refuse", Refuse},
        {true, true, "/control/drop-stream", DropStream},
        {true, true, "/control/delay", Delay},
        {true, true, "/control/clear-requests", ClearRequests},
        {true, true, "/control/shutdown", Shutdown},
        {false, false, "/control/requests", Requests},
        {false, false, "/control/state", State},
    };
    for (const auto& route : kRoutes) {
        Handler fn = route.fn;
        auto handler = Recorded(
            ctx.log, true,
            [&ctx, fn](const httplib::Request& req, httplib::Response& res, const RequestFields& f) {
                return fn(ctx, req, res, f);
            },
            route.record);
        if (route.post) server.Post(route.path, handler);
        else server.Get(route.path, handler);
    }
}

void AddFallbackRoutes(httplib::Server& server, ServiceContext& ctx) {
    auto unknown = Recorded(ctx.log, false,
                            [](const httplib::Request& req, httplib::Response& res, const RequestFields&) {
                                return ErrorAnswer(res, 404, "unknown path " + req.path + " for " + req.method);
                            });
    server.Get(".*", unknown);
    server.Post(".*", unknown);
    server.Put(".*", unknown);
    server.Delete(".*", unknown);
    // What httplib refuses before any route runs (a body over the limit, a
    // broken request line) still gets the envelope, and a record.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([&ctx](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            LoggedRequest entry;
            entry.method = req.method;
            entry.path = req.path;
            entry.httpStatus = res.status;
            entry.rs = ErrorAnswer(
                res, res.status,
                std::string("HTTP ") + std::to_string(res.status) + " " + httplib::detail::status_message(res.status));
            ctx.log.Add(std::move(entry));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ErrorAnswer(res, 500, "internal error");
    });
}
