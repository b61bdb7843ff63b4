#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"

int GetVideoInfo(std::string& childVideoUrl, int& childVideo, std::string& childOwner) {
    try {
        CApiRequest request("getvideoinfo.php");
        if (!request.Begin()) return -1;
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&platform=pc", request.TavrelId(),
                                              request.VideoId());
        Json::Value data;
        if (!request.Send(body, data)) return -1;

        CFieldReader fields(data);
        const int newChildVideo = fields.TextNumber("child_video", "1");
        std::string newUrl = fields.Text("child_video_url", "");
        std::string newOwner = fields.Text("child_owner", "");
        if (!fields.Ok()) return -1;
        childVideoUrl.swap(newUrl);
        childVideo = newChildVideo;
        childOwner.swap(newOwner);
        return 0;
    } catch (...) {
        return -1;
    }
}
