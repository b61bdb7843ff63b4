#include <memory>

#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "ApplicantReader.h"
#include "FormBody.h"
#include "FormatString.h"
#include "ModuleLog.h"
#include "TextCodec.h"

ApiResult RefreshApplyList(ApplyListCursor& cursor, ApplicantList& list) {
    return RunApiRequest("refreshapplylist.php", [&](CApiRequest& request) {
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&last_request_updatetime=%d&platform=pc",
                                              request.TavrelId(), request.VideoId(), cursor.updateTime);
        ApplyListCursor next = cursor;
        // Whatever was read is destroyed with `records` when the request fails
        // (also by an exception): the caller sees no records.
        ApplicantList records;
        ApplyListOutcome outcome = ApplyListOutcome::NotJson;
        // Read where the helper holds the answer: the list is never copied whole.
        const ApiResult sent = request.SendAndRead(body, [&](const char* text, size_t length) {
            outcome = ReadApplyListAnswer(text, length, Utf8ToAnsi, next, records);
            return outcome == ApplyListOutcome::Read || outcome == ApplyListOutcome::Refused;  // else a bad answer
        });
        if (!sent.Ok()) return sent;
        if (outcome == ApplyListOutcome::Refused) return ApiResult::Failed(ApiFailure::Refused);
        list.reserve(list.size() + records.size());
        for (auto& record : records) list.push_back(std::move(record));
        cursor = next;
        return ApiResult::Done();
    });
}

ApiResult RefreshApplyList(int lastRequestUpdateTime, ApplicantList& list) {
    ApplyListCursor cursor;
    cursor.updateTime = lastRequestUpdateTime;
    return RefreshApplyList(cursor, list);
}

ApiResult ModifyApplyStatus(int operation, int& result, std::string& tokenOut, std::string applyTavrelId,
                            std::string token) {
    return RunApiRequest("modifyapplystatus.php", [&](CApiRequest& request) {
        // Without the helper the body still goes to the log (with empty identity
        // texts); sending it then fails as a failed exchange would.
        const char* kTemplate = "tavrel_id=%s&video_id=%s&operation=%d&apply_tavrel_id=%s&token=%s&platform=pc";
        const std::string applicant = PercentEncode(applyTavrelId);
        const std::string body = FormatString(kTemplate, request.TavrelId(), request.VideoId(), operation,
                                              applicant.c_str(), PercentEncode(token).c_str());
        // The token is a credential: the log shows the body with a mask instead.
        LogLine(FormatString(kTemplate, request.TavrelId(), request.VideoId(), operation, applicant.c_str(), "***"));
        Json::Value data;
        const ApiResult sent = request.Send(body, data);
        if (!sent.Ok()) return sent;

        CFieldReader fields(data);
        const int newResult = fields.TextNumber("result", "");
        std::string newToken = fields.Text("token", "");
        if (!fields.Ok()) return ApiResult::Failed(ApiFailure::BadAnswer);
        result = newResult;
        tokenOut.swap(newToken);
        return ApiResult::Done();
    });
}
