#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"
#include "ModuleLog.h"

ApiResult ChildVideoWindowInfo(const PlacementReport& r) {
    return RunApiRequest("childvideowindowinfo.php", [&](CApiRequest& request) {
        // Without the helper the body is still logged; sending it then fails.
        const std::string body = FormatString(
            "tavrel_id=%s&video_id=%s&location_in_parent_x=%d&location_in_parent_y=%d"
            "&window_width=%d&window_height=%d&shear_origin_x=%d&shear_origin_y=%d"
            "&shear_width=%d&shear_height=%d&base_width=%d&base_height=%d&platform=pc",
            request.TavrelId(), request.VideoId(), r.locationX, r.locationY, r.windowWidth, r.windowHeight, r.shearX,
            r.shearY, r.shearWidth, r.shearHeight, r.baseWidth, r.baseHeight);
        LogLine(body);
        Json::Value data;
        const ApiResult sent = request.Send(body, data);
        if (!sent.Ok()) return sent;

        CFieldReader fields(data);
        const int result = fields.TextNumber("result", "");
        if (!fields.Ok()) return ApiResult::Failed(ApiFailure::BadAnswer);
        // Taken by the exchange, not by the service: its own line, not a failure of the request.
        if (result == 0) LogLine(std::wstring(L"error 设置窗口位置错误"));
        return ApiResult::Done();
    });
}
