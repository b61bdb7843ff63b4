#include "ApplicantReader.h"

#include <json/value.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "AnswerFields.h"
#include "JsonEvents.h"

namespace {

// The keys of an entry, in the record's order.
enum EntryKey { kTavrelId, kNickname, kHeartbeat, kStatus, kUpdateTime, kPushUrl, kSpeed, kEntryKeys };
const char* const kEntryKeyNames[kEntryKeys] = {"tavrel_id",   "user_nickname", "heartbeat_time", "status",
                                                "update_time", "push_url",      "speed"};

// One value as the answer gave it: missing, a scalar (as the reading rules
// take it) or an array or object (which no rule converts).
struct HeldValue {
    enum { Missing, Scalar, Composite } kind = Missing;
    Json::Value value;
    void Set(Json::Value v) {
        kind = Scalar;
        value.swap(v);
    }
    void SetComposite() {
        kind = Composite;
        value = Json::Value();
    }
};

// An entry read by the reading rules; false when a field cannot be read. The
// raw id is the text rule's result before any conversion.
bool ReadEntry(const HeldValue (&fields)[kEntryKeys], ApplicantRecord& record, std::string& rawId) {
    std::string texts[kEntryKeys];
    int numbers[kEntryKeys] = {};
    for (int k = 0; k < kEntryKeys; ++k) {
        const HeldValue& f = fields[k];
        if (f.kind == HeldValue::Composite) return false;
        const bool isText = k == kTavrelId || k == kNickname || k == kHeartbeat || k == kPushUrl;
        if (f.kind == HeldValue::Missing) continue;  // "" and 0
        if (isText ? !ReadTextValue(f.value, texts[k]) : !ReadIntValue(f.value, numbers[k])) return false;
    }
    rawId = texts[kTavrelId];
    record.tavrel_id.swap(texts[kTavrelId]);
    record.user_nickname.swap(texts[kNickname]);
    record.heartbeat_time.swap(texts[kHeartbeat]);
    record.status = numbers[kStatus];
    record.update_time = numbers[kUpdateTime];
    record.push_url.swap(texts[kPushUrl]);
    record.speed = numbers[kSpeed];
    return true;
}

// Where a pass over the list starts: in the first run of entries (entries of
// one stamp, one after the other), the first `skip` are passed over; `verify`
// asks that the last of them has the cursor's id, else the pass is made again
// from where that id now is.
struct PassStart {
    bool resume = false;
    int stamp = 0;
    size_t skip = 0;
    bool verify = false;
    std::string lastId;
};

// Takes the entries of one list as they come and keeps what a refresh hands out.
class CEntryCollector {
public:
    CEntryCollector(const PassStart& start, size_t maxRecords, ApplicantTextConversion convert)
        : m_start(start), m_max(maxRecords), m_convert(convert) {}

    bool Failed() const { return m_failed; }
    // The pass must be made again, passing over this many entries of the first run.
    bool Restart(size_t& skip) const {
        skip = m_restartSkip;
        return m_restart;
    }
    bool HadEntries() const { return m_entries > 0; }
    ApplicantList& Records() { return m_kept; }
    ApplyListCursor NextCursor() const {
        if (m_cut) return m_cutCursor;
        ApplyListCursor next;
        next.updateTime = m_lastStamp;
        return next;
    }

    void Fail() {
        m_failed = true;
        m_kept.clear();  // nothing of a failed list is handed out
    }

    // One entry that read; false when the pass must stop (to be made again).
    // Only an entry that is kept is copied to the heap.
    bool Add(ApplicantRecord& record, const std::string& rawId) {
        const int stamp = record.update_time;
        const size_t index = m_entries++;
        m_lastStamp = stamp;
        // The run of the answer's first entries that share a stamp.
        if (index == 0) m_inFirstRun = m_start.resume && stamp == m_start.stamp;
        else if (m_inFirstRun && stamp != m_start.stamp) {
            m_inFirstRun = false;
            if (m_start.verify && index < m_start.skip) return RestartFrom();  // the run got shorter
        }
        if (m_inFirstRun && index < m_start.skip) {
            if (rawId == m_start.lastId) m_lastIdAt = index;
            if (index + 1 == m_start.skip && m_start.verify && rawId != m_start.lastId) return RestartFrom();
            return true;
        }
        if (m_failed || m_cut) return true;

        if (m_kept.size() == m_max) {
            Cut(stamp);
            return true;
        }
        // A run begins in the kept records where the stamp changes.
        if (m_kept.empty() || m_kept.back()->update_time != stamp) {
            m_runStart = m_kept.size();
            m_runPosition = m_inFirstRun ? index : 0;
        }
        if (m_convert) {
            record.tavrel_id = m_convert(record.tavrel_id);
            record.heartbeat_time = m_convert(record.heartbeat_time);
            record.push_url = m_convert(record.push_url);
        }
        m_kept.push_back(std::unique_ptr<ApplicantRecord>(new ApplicantRecord(std::move(record))));
        m_lastKeptId = rawId;
        return true;
    }

    // The list ended; false when the pass must be made again.
    bool End() {
        if (m_inFirstRun && m_start.verify && m_entries < m_start.skip) return RestartFrom();
        return true;
    }

private:
    // A pass that passed over entries it should not have: made again, passing
    // over only those up to the last id's new place (none when it has left).
    bool RestartFrom() {
        m_restart = true;
        m_restartSkip = m_lastIdAt == SIZE_MAX ? 0 : m_lastIdAt + 1;
        return false;
    }

    // The records are full and one more entry of `stamp` came.
    void Cut(int stamp) {
        m_cut = true;
        const int lastStamp = m_kept.back()->update_time;
        if (stamp != lastStamp) {
            m_cutCursor.updateTime = lastStamp;  // between two stamps
        } else if (m_runStart > 0) {
            // The run at the cut is left whole for the next poll.
            m_kept.resize(m_runStart);
            m_cutCursor.updateTime = m_kept.back()->update_time;
        } else if (stamp == INT_MIN) {
            // No stamp below it to ask from; the rest of it cannot be asked for again.
            m_cutCursor.updateTime = stamp;
        } else {
            // One stamp fills the records and goes on: the cursor holds on to it.
            m_cutCursor.updateTime = stamp - 1;
            m_cutCursor.withinStamp = true;
            m_cutCursor.stamp = stamp;
            m_cutCursor.taken = m_runPosition + m_kept.size();
            m_cutCursor.lastId = m_lastKeptId;
        }
    }

    const PassStart m_start;
    const size_t m_max;
    const ApplicantTextConversion m_convert;

    ApplicantList m_kept;
    size_t m_entries = 0;
    int m_lastStamp = 0;
    bool m_failed = false;
    bool m_inFirstRun = false;
    size_t m_lastIdAt = SIZE_MAX;
    bool m_restart = false;
    size_t m_restartSkip = 0;
    size_t m_runStart = 0;     // where the last run begins in m_kept
    size_t m_runPosition = 0;  // of its first kept entry, within the run
    std::string m_lastKeptId;
    bool m_cut = false;
    ApplyListCursor m_cutCursor;
};

// What the envelope and the payload held, as the reading rules need it. A key
// given twice counts as its last value: a second "data" or "list" starts anew.
class CListAnswerHandler : public IJsonEvents {
public:
    CListAnswerHandler(const PassStart& start, size_t maxRecords, ApplicantTextConversion convert)
        : m_start(start), m_max(maxRecords), m_convert(convert) {}

    bool Restart(size_t& skip) const { return m_list && m_list->Restart(skip); }

    // After a successful parse: the outcome, and on Read the list's collector.
    ApplyListOutcome Outcome(CEntryCollector*& list) const {
        list = nullptr;
        if (!m_rootIsObject) return ApplyListOutcome::Refused;
        if (m_rs.kind != HeldValue::Scalar) return ApplyListOutcome::Refused;
        int rs = -1;
        if (!ReadIntValue(m_rs.value, rs) || rs != 1) return ApplyListOutcome::Refused;
        if (m_data == DataMissing || m_data == DataNull) return ApplyListOutcome::Read;
        if (m_data == DataOther) return ApplyListOutcome::Unreadable;
        int count = 0;
        if (m_count.kind == HeldValue::Composite) return ApplyListOutcome::Unreadable;
        if (m_count.kind == HeldValue::Scalar) {
            std::string text;
            if (!ReadTextValue(m_count.value, text) || !LeadingNumber(text, count)) return ApplyListOutcome::Unreadable;
        }
        if (count < 0 || !m_listIsArray) return ApplyListOutcome::Read;
        if (m_list->Failed()) return ApplyListOutcome::Unreadable;
        list = m_list.get();
        return ApplyListOutcome::Read;
    }

    bool Value(Json::Value value) override {
        switch (Place()) {
        case kRoot: m_rootIsObject = false; break;  // no "rs": refused
        case kRs: m_rs.Set(std::move(value)); break;
        case kData: NewData(value.isNull() ? DataNull : DataOther); break;
        case kCount: m_count.Set(std::move(value)); break;
        case kList: NewList(false); break;
        case kEntry:
            if (value.isNull()) return AddEntry();  // a record of defaults
            m_list->Fail();
            break;
        case kField:
            m_fields[m_fieldKey].Set(std::move(value));
            m_anyField = true;
            break;
        default: break;
        }
        return true;
    }

    bool Start(bool isObject) override {
        const PlaceKind place = Place();
        if (m_depth >= kNestingLimit) return false;
        PlaceKind inside = kSkip;
        switch (place) {
        case kRoot:
            m_rootIsObject = isObject;
            if (isObject) inside = kInRoot;
            break;
        case kRs: m_rs.SetComposite(); break;
        case kData:
            NewData(isObject ? DataObject : DataOther);
            if (isObject) inside = kInData;
            break;
        case kCount: m_count.SetComposite(); break;
        case kList:
            NewList(!isObject);
            if (!isObject) inside = kInList;
            break;
        case kEntry:
            if (isObject) {
                ClearFields();
                inside = kInEntry;
            } else {
                m_list->Fail();
            }
            break;
        case kField:
            m_fields[m_fieldKey].SetComposite();
            m_anyField = true;
            break;
        default: break;
        }
        m_stack[m_depth++] = inside;
        m_key = kNoKey;
        return true;
    }

    bool Key(const char* key, size_t length) override {
        const std::string name(key, length);
        m_key = kOtherKey;
        switch (m_stack[m_depth - 1]) {
        case kInRoot:
            if (name == "rs") m_key = kRs;
            else if (name == "data") m_key = kData;
            break;
        case kInData:
            if (name == "count") m_key = kCount;
            else if (name == "list") m_key = kList;
            break;
        case kInEntry:
            for (int k = 0; k < kEntryKeys; ++k)
                if (name == kEntryKeyNames[k]) {
                    m_key = kField;
                    m_fieldKey = k;
                }
            break;
        default: break;
        }
        return true;
    }

    bool End() override {
        const PlaceKind closed = m_stack[--m_depth];
        m_key = kNoKey;
        if (closed == kInEntry) return AddEntry();
        if (closed == kInList) return m_list->End();
        return true;
    }

private:
    static const int kNestingLimit = 64;
    enum PlaceKind { kRoot, kRs, kData, kCount, kList, kEntry, kField, kSkip, kInRoot, kInData, kInList, kInEntry };
    static const PlaceKind kNoKey = kSkip;
    static const PlaceKind kOtherKey = kSkip;
    enum DataKind { DataMissing, DataNull, DataObject, DataOther };

    // What the value that comes now is.
    PlaceKind Place() const {
        if (m_depth == 0) return kRoot;
        switch (m_stack[m_depth - 1]) {
        case kInRoot:
        case kInData:
        case kInEntry: return m_key;
        case kInList: return kEntry;
        default: return kSkip;
        }
    }

    void NewData(DataKind kind) {
        m_data = kind;
        m_count = HeldValue();
        m_list.reset();
        m_listIsArray = false;
    }

    void NewList(bool isArray) {
        m_listIsArray = isArray;
        m_list.reset(new CEntryCollector(m_start, m_max, m_convert));
    }

    bool AddEntry() {
        ApplicantRecord record;
        std::string rawId;
        const bool read = ReadEntry(m_fields, record, rawId);
        ClearFields();
        if (!read) {
            m_list->Fail();
            return true;
        }
        return m_list->Add(record, rawId);
    }

    void ClearFields() {
        if (!m_anyField) return;
        for (auto& f : m_fields) f = HeldValue();
        m_anyField = false;
    }

    const PassStart m_start;
    const size_t m_max;
    const ApplicantTextConversion m_convert;

    PlaceKind m_stack[kNestingLimit + 1] = {};
    int m_depth = 0;
    PlaceKind m_key = kNoKey;
    int m_fieldKey = 0;

    bool m_rootIsObject = false;
    HeldValue m_rs;
    DataKind m_data = DataMissing;
    HeldValue m_count;
    bool m_listIsArray = false;
    std::unique_ptr<CEntryCollector> m_list;
    HeldValue m_fields[kEntryKeys];
    bool m_anyField = false;
};

}  // namespace

ApplyListOutcome ReadApplyListAnswer(const char* text, size_t length, ApplicantTextConversion convert,
                                     ApplyListCursor& cursor, ApplicantList& out, size_t maxRecords) {
    try {
        if (!text || maxRecords == 0) return ApplyListOutcome::NotJson;
        PassStart start;
        if (cursor.withinStamp) {
            start.resume = true;
            start.stamp = cursor.stamp;
            start.skip = cursor.taken;
            start.verify = true;
            start.lastId = cursor.lastId;
        }
        // A second pass only when the entries passed over have changed places.
        for (int pass = 0; pass < 2; ++pass) {
            CListAnswerHandler handler(start, maxRecords, convert);
            if (!ParseJsonEvents(text, length, handler)) {
                size_t skip = 0;
                if (pass == 0 && handler.Restart(skip)) {
                    start.skip = skip;
                    start.verify = false;
                    continue;
                }
                return ApplyListOutcome::NotJson;
            }
            CEntryCollector* list = nullptr;
            const ApplyListOutcome outcome = handler.Outcome(list);
            if (outcome != ApplyListOutcome::Read || !list) return outcome;
            ApplicantList& records = list->Records();
            out.reserve(out.size() + records.size());
            for (auto& record : records) out.push_back(std::move(record));
            if (list->HadEntries()) cursor = list->NextCursor();
            return outcome;
        }
        return ApplyListOutcome::NotJson;
    } catch (...) {
        return ApplyListOutcome::NotJson;
    }
}
