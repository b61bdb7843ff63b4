#include <memory>

#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "ApplicantReader.h"
#include "FormBody.h"
#include "FormatString.h"
#include "ModuleLog.h"
#include "TextCodec.h"

void RefreshApplyList(ApplyListCursor& cursor, ApplicantList& list) {
    try {
        CApiRequest request("refreshapplylist.php");
        if (!request.Begin()) return;
        const std::string body = FormatString("tavrel_id=%s&video_id=%s&last_request_updatetime=%d&platform=pc",
                                              request.TavrelId(), request.VideoId(), cursor.updateTime);
        ApplyListCursor next = cursor;
        ApplicantList records;
        // Read where the helper holds the answer: the list is never copied whole.
        if (!request.SendAndRead(body, [&](const char* text, size_t length) {
                return ReadApplyListAnswer(text, length, Utf8ToAnsi, next, records) == ApplyListOutcome::Read;
            }))
            return;
        list.reserve(list.size() + records.size());
        for (auto& record : records) list.push_back(std::move(record));
        cursor = next;
    } catch (...) {
        // Whatever was read is destroyed with `records`; the caller sees no change.
    }
}

void RefreshApplyList(int lastRequestUpdateTime, ApplicantList& list) {
    ApplyListCursor cursor;
    cursor.updateTime = lastRequestUpdateTime;
    RefreshApplyList(cursor, list);
}

int ModifyApplyStatus(int operation, int& result, std::string& tokenOut, std::string applyTavrelId, std::string token) {
    try {
        CApiRequest request("modifyapplystatus.php");
        // Without the helper the body still goes to the log (with empty identity
        // texts); sending it then fails as a failed exchange would.
        request.Begin();
        const char* kTemplate = "tavrel_id=%s&video_id=%s&operation=%d&apply_tavrel_id=%s&token=%s&platform=pc";
        const std::string applicant = PercentEncode(applyTavrelId);
        const std::string body = FormatString(kTemplate, request.TavrelId(), request.VideoId(), operation,
                                              applicant.c_str(), PercentEncode(token).c_str());
        // The token is a credential: the log shows the body with a mask instead.
        LogLine(FormatString(kTemplate, request.TavrelId(), request.VideoId(), operation, applicant.c_str(), "***"));
        Json::Value data;
        if (!request.Send(body, data)) return -1;

        CFieldReader fields(data);
        const int newResult = fields.TextNumber("result", "");
        std::string newToken = fields.Text("token", "");
        if (!fields.Ok()) return -1;
        result = newResult;
        tokenOut.swap(newToken);
        return 0;
    } catch (...) {
        return -1;
    }
}
