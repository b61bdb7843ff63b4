#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"

ApiResult ChildVideoControl(bool on, int& result, int& switchState) {
    return RunApiRequest("childvideocontrol.php", [&](CApiRequest& request) {
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&switch=%d&platform=pc", request.TavrelId(),
                                              request.VideoId(), on ? 1 : 2);
        Json::Value data;
        const ApiResult sent = request.Send(body, data);
        if (!sent.Ok()) return sent;

        CFieldReader fields(data);
        const int newResult = fields.TextNumber("result", "0");
        const int newSwitch = fields.TextNumber("switch", "0");
        if (!fields.Ok()) return ApiResult::Failed(ApiFailure::BadAnswer);
        result = newResult;
        switchState = newSwitch;
        return ApiResult::Done();
    });
}
