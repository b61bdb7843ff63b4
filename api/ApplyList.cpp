#include <memory>

#include "AnswerFields.h"
#include "ApiRequest.h"
#include "ApiRequests.h"
#include "FormBody.h"
#include "FormatString.h"
#include "TextCodec.h"

namespace {

// One entry of the list; false when any of its fields cannot be read.
bool ReadApplicant(const Json::Value& entry, ApplicantRecord& record) {
    CFieldReader fields(entry);
    record.tavrel_id = Utf8ToAnsi(fields.Text("tavrel_id", ""));
    record.user_nickname = Utf8ToAnsi(fields.Text("user_nickname", ""));
    record.heartbeat_time = Utf8ToAnsi(fields.Text("heartbeat_time", ""));
    record.status = fields.Int("status", 0);
    record.update_time = fields.Int("update_time", 0);
    record.push_url = Utf8ToAnsi(fields.Text("push_url", ""));
    record.speed = fields.Int("speed", 0);
    return fields.Ok();
}

// The records of a list payload, or false when any entry cannot be read.
bool ReadApplicants(const Json::Value& data, std::vector<std::unique_ptr<ApplicantRecord>>& out) {
    CFieldReader fields(data);
    const int count = fields.TextNumber("count", "0");
    if (!fields.Ok()) return false;
    if (count < 0) return true;
    const Json::Value* list = FindMember(data, "list");
    if (!list || !list->isArray()) return true;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        std::unique_ptr<ApplicantRecord> record(new ApplicantRecord);
        if (!ReadApplicant((*list)[i], *record)) return false;
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace

void RefreshApplyList(int lastRequestUpdateTime, ApplicantList& list) {
    try {
        CApiRequest request("refreshapplylist.php");
        if (!request.Begin()) return;
        const std::string body =
            FormatString("tavrel_id=%s&video_id=%s&last_request_updatetime=%d&platform=pc",
                         request.TavrelId(), request.VideoId(), lastRequestUpdateTime);
        Json::Value data;
        if (!request.Send(body, data)) return;

        std::vector<std::unique_ptr<ApplicantRecord>> records;
        if (!ReadApplicants(data, records)) return;
        list.reserve(list.size() + records.size());
        for (auto& record : records) list.push_back(record.release());
    } catch (...) {
        // Whatever was read is destroyed with `records`; the caller sees no change.
    }
}

int ModifyApplyStatus(int operation, int& result, std::string& tokenOut,
                      std::string applyTavrelId, std::string token) {
    try {
        CApiRequest request("modifyapplystatus.php");
        // Without the helper the body still goes to the log (with empty identity
        // texts); sending it then fails as a failed exchange would.
        request.Begin();
        const char* kTemplate =
            "tavrel_id=%s&video_id=%s&operation=%d&apply_tavrel_id=%s&token=%s&platform=pc";
        const std::string applicant = PercentEncode(applyTavrelId);
        const std::string body = FormatString(kTemplate, request.TavrelId(), request.VideoId(),
                                              operation, applicant.c_str(),
                                              PercentEncode(token).c_str());
        // The token is a credential: the log shows the body with a mask instead.
        LogLine(FormatString(kTemplate, request.TavrelId(), request.VideoId(), operation,
                             applicant.c_str(), "***"));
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
