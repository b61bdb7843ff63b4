#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormatString.h"

int ChildVideoControl(bool on, int& result, int& switchState) {
    try {
        CApiRequest request("childvideocontrol.php");
        if (!request.Begin()) return -1;
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&switch=%d&platform=pc", request.TavrelId(),
                                              request.VideoId(), on ? 1 : 2);
        Json::Value data;
        if (!request.Send(body, data)) return -1;

        CFieldReader fields(data);
        const int newResult = fields.TextNumber("result", "0");
        const int newSwitch = fields.TextNumber("switch", "0");
        if (!fields.Ok()) return -1;
        result = newResult;
        switchState = newSwitch;
        return 0;
    } catch (...) {
        return -1;
    }
}
