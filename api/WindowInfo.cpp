#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"
#include "TextCodec.h"

void ChildVideoWindowInfo(int locationInParentX, int locationInParentY, int windowWidth,
                          int windowHeight, int shearOriginX, int shearOriginY, int shearWidth,
                          int shearHeight, int baseWidth, int baseHeight) {
    try {
        CApiRequest request("childvideowindowinfo.php");
        // Without the helper the body is still logged; sending it then fails.
        request.Begin();
        const std::string body = FormatString(
            "tavrel_id=%s&video_id=%s&location_in_parent_x=%d&location_in_parent_y=%d"
            "&window_width=%d&window_height=%d&shear_origin_x=%d&shear_origin_y=%d"
            "&shear_width=%d&shear_height=%d&base_width=%d&base_height=%d&platform=pc",
            request.TavrelId(), request.VideoId(), locationInParentX, locationInParentY,
            windowWidth, windowHeight, shearOriginX, shearOriginY, shearWidth, shearHeight,
            baseWidth, baseHeight);
        LogLine(body);
        Json::Value data;
        if (!request.Send(body, data)) return;

        CFieldReader fields(data);
        const int result = fields.TextNumber("result", "");
        if (fields.Ok() && result == 0) LogLine(std::wstring(L"error 设置窗口位置错误"));
    } catch (...) {
    }
}
