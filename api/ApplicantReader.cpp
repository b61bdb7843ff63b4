#include "ApplicantReader.h"

#include <algorithm>

#include "AnswerFields.h"

namespace {

// One entry of the list; false when any of its fields cannot be read.
bool ReadApplicant(const Json::Value& entry, ApplicantTextConversion convert, ApplicantRecord& record) {
    CFieldReader fields(entry);
    record.tavrel_id = convert(fields.Text("tavrel_id", ""));
    record.user_nickname = convert(fields.Text("user_nickname", ""));
    record.heartbeat_time = convert(fields.Text("heartbeat_time", ""));
    record.status = fields.Int("status", 0);
    record.update_time = fields.Int("update_time", 0);
    record.push_url = convert(fields.Text("push_url", ""));
    record.speed = fields.Int("speed", 0);
    return fields.Ok();
}

}  // namespace

bool ReadApplicants(const Json::Value& data, ApplicantTextConversion convert,
                    std::vector<std::unique_ptr<ApplicantRecord>>& out) {
    try {
        CFieldReader fields(data);
        const int count = fields.TextNumber("count", "0");
        if (!fields.Ok()) return false;
        if (count < 0) return true;
        const Json::Value* list = FindMember(data, "list");
        if (!list || !list->isArray()) return true;
        const size_t entries = std::min<size_t>(list->size(), kMaxApplicantEntries);
        std::vector<std::unique_ptr<ApplicantRecord>> records;
        records.reserve(entries);
        for (Json::ArrayIndex i = 0; i < entries; ++i) {
            std::unique_ptr<ApplicantRecord> record(new ApplicantRecord);
            if (!ReadApplicant((*list)[i], convert, *record)) return false;
            records.push_back(std::move(record));
        }
        for (auto& record : records) out.push_back(std::move(record));
        return true;
    } catch (...) {
        return false;
    }
}
