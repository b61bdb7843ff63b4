#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"

ApiResult GetVideoInfo(std::string& childVideoUrl, int& childVideo, std::string& childOwner) {
    return RunApiRequest("getvideoinfo.php", [&](CApiRequest& request) {
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&platform=pc", request.TavrelId(),
                                              request.VideoId());
        Json::Value data;
        const ApiResult sent = request.Send(body, data);
        if (!sent.Ok()) return sent;

        CFieldReader fields(data);
        const int newChildVideo = fields.TextNumber("child_video", "1");
        std::string newUrl = fields.Text("child_video_url", "");
        std::string newOwner = fields.Text("child_owner", "");
        if (!fields.Ok()) return ApiResult::Failed(ApiFailure::BadAnswer);
        childVideoUrl.swap(newUrl);
        childVideo = newChildVideo;
        childOwner.swap(newOwner);
        return ApiResult::Done();
    });
}
