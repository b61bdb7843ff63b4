#include "ApplicantReader.h"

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

// The stamp of an entry, or false when it has none that reads.
bool Stamp(const Json::Value& entry, int& stamp) {
    if (!entry.isObject()) return false;
    CFieldReader fields(entry);
    stamp = fields.Int("update_time", 0);
    return fields.Ok() && FindMember(entry, "update_time");
}

// All entries, or the first kMaxApplicantEntries; a cut never falls between
// entries of one stamp (the next poll asks for the entries after the last
// stamp read), unless all of them have it.
size_t EntriesToRead(const Json::Value& list) {
    size_t entries = list.size();
    if (entries <= kMaxApplicantEntries) return entries;
    entries = kMaxApplicantEntries;
    int next = 0, stamp = 0;
    if (!Stamp(list[static_cast<Json::ArrayIndex>(entries)], next)) return entries;
    size_t kept = entries;
    while (kept > 0 && Stamp(list[static_cast<Json::ArrayIndex>(kept - 1)], stamp) && stamp == next) --kept;
    return kept > 0 ? kept : entries;
}

}  // namespace

bool ReadApplicants(const Json::Value& data, ApplicantTextConversion convert, ApplicantList& out) {
    try {
        CFieldReader fields(data);
        const int count = fields.TextNumber("count", "0");
        if (!fields.Ok()) return false;
        if (count < 0) return true;
        const Json::Value* list = FindMember(data, "list");
        if (!list || !list->isArray()) return true;
        const size_t entries = EntriesToRead(*list);
        ApplicantList records;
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
