/*
 * Gathers the records in a local list and moves them to the caller's only after the last entry has
 * been read, so a failure leaves out unchanged.
 */
#include "TreeListModel.h"

#include "AnswerFields.h"

namespace {

bool ReadApplicant(const Json::Value& entry, ApplicantRecord& record) {
    CFieldReader fields(entry);
    record.tavrel_id = fields.Text("tavrel_id", "");
    record.user_nickname = fields.Text("user_nickname", "");
    record.heartbeat_time = fields.Text("heartbeat_time", "");
    record.status = fields.Int("status", 0);
    record.update_time = fields.Int("update_time", 0);
    record.push_url = fields.Text("push_url", "");
    record.speed = fields.Int("speed", 0);
    // Asked once, after all the fields, so one bad field fails the whole record.
    return fields.Ok();
}

}  // namespace

bool TreeReadApplicants(const Json::Value& data, ApplicantList& out) {
    CFieldReader fields(data);
    const int count = fields.TextNumber("count", "0");
    if (!fields.Ok()) return false;
    // A negative count or a list that is absent or no array is success with nothing added;
    // otherwise count does not limit the entries read.
    if (count < 0) return true;
    const Json::Value* list = FindMember(data, "list");
    if (!list || !list->isArray()) return true;
    ApplicantList records;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        std::unique_ptr<ApplicantRecord> record(new ApplicantRecord);
        if (!ReadApplicant((*list)[i], *record)) return false;
        records.push_back(std::move(record));
    }
    for (auto& record : records) out.push_back(std::move(record));
    return true;
}
