// What reading a refresh answer costs, in time and in heap bytes at the peak,
// for answers up to the helper's cap of 16 MB: "streamed" is the refresh's
// reader (one pass, records up to the cap); "tree" is the reading the other
// answers still use (a jsoncpp tree within 1 MB and 32,768 values, then the
// entries), which the list went through before. With --unbounded the same
// answers also go through the tree without those bounds, as answers were read
// before there were any (the 16 MB list needs about 1.6 GB).
// A benchmark, not a test: run it and read its report.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/reader.h>

#include "AnswerFields.h"
#include "ApiAnswer.h"
#include "ApplicantReader.h"
#include "HeapMeter.h"
#include "TreeListModel.h"

namespace {

std::string Same(const std::string& text) { return text; }

std::string Entry(int i) {
    char entry[512];
    std::snprintf(entry, sizeof(entry),
                  "{\"tavrel_id\":\"%d\",\"user_nickname\":\"\xe8\xa7\x82\xe4\xbc\x97%d\","
                  "\"heartbeat_time\":\"2026-12-31 09:%02d:%02d\",\"status\":0,\"update_time\":%d,"
                  "\"push_url\":\"rtmp://push.example.com/live/%d?sign=0123456789abcdef\",\"speed\":%d}",
                  100000 + i, i, i / 60 % 60, i % 60, 1767171600 + i, 100000 + i, 100 + i % 900);
    return entry;
}

// A list answer of `entries` elements made by `element`.
std::string ListAnswer(size_t entries, const std::function<std::string(size_t)>& element) {
    std::string text = "{\"rs\":1,\"data\":{\"count\":\"" + std::to_string(entries) + "\",\"list\":[";
    for (size_t i = 0; i < entries; ++i) {
        if (i) text += ',';
        text += element(i);
    }
    return text + "]}}";
}

// A list of zeros that fills `bytes`.
std::string ZerosOfSize(size_t bytes) {
    const std::string head = "{\"rs\":1,\"data\":{\"count\":\"1\",\"list\":[0";
    std::string text = head;
    text.reserve(bytes);
    while (text.size() + 2 + 3 <= bytes) text += ",0";
    return text + "]}}";
}

struct Reading {
    bool accepted = false;
    size_t records = 0;
    double ms = 0;
    size_t peakBytes = 0;
};

Reading Streamed(const std::string& text) {
    Reading r;
    HeapMeter::Start();
    const auto start = std::chrono::steady_clock::now();
    {
        ApplyListCursor cursor;
        ApplicantList records;
        r.accepted = ReadApplyListAnswer(text.data(), text.size(), Same, cursor, records) == ApplyListOutcome::Read;
        r.records = records.size();
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peakBytes = HeapMeter::PeakAboveStart();
    return r;
}

Reading Tree(const std::string& text) {
    Reading r;
    HeapMeter::Start();
    const auto start = std::chrono::steady_clock::now();
    {
        ApiAnswer answer;
        ApplicantList records;
        r.accepted = ParseApiAnswer(text, answer) == 0 && answer.rs == 1 && TreeReadApplicants(answer.data, records);
        r.records = records.size();
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peakBytes = HeapMeter::PeakAboveStart();
    return r;
}

// The reader with the same settings and no bounds, every entry read.
Reading Unbounded(const std::string& text) {
    Reading r;
    HeapMeter::Start();
    const auto start = std::chrono::steady_clock::now();
    {
        Json::CharReaderBuilder builder;
        builder.settings_["collectComments"] = false;
        builder.settings_["stackLimit"] = 64;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        if (reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) {
            const Json::Value& list = root["data"]["list"];
            std::vector<std::unique_ptr<ApplicantRecord>> records;
            r.accepted = true;
            for (Json::ArrayIndex i = 0; list.isArray() && i < list.size() && r.accepted; ++i) {
                std::unique_ptr<ApplicantRecord> record(new ApplicantRecord);
                CFieldReader fields(list[i]);
                record->tavrel_id = fields.Text("tavrel_id", "");
                record->user_nickname = fields.Text("user_nickname", "");
                record->heartbeat_time = fields.Text("heartbeat_time", "");
                record->status = fields.Int("status", 0);
                record->update_time = fields.Int("update_time", 0);
                record->push_url = fields.Text("push_url", "");
                record->speed = fields.Int("speed", 0);
                r.accepted = fields.Ok();
                records.push_back(std::move(record));
            }
            r.records = r.accepted ? records.size() : 0;
        }
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peakBytes = HeapMeter::PeakAboveStart();
    return r;
}

void Print(const char* reader, const char* name, size_t size, const Reading& r) {
    std::printf("%-10s %-44s %10zu B  %-8s %5zu records  %9.1f ms  peak %8.1f MB (%.1f x the answer)\n", reader, name,
                size, r.accepted ? "accepted" : "refused", r.records, r.ms, r.peakBytes / 1048576.0,
                static_cast<double>(r.peakBytes) / static_cast<double>(size));
}

// Entries made by `element` until the answer holds `bytes`.
std::string ListOfSize(size_t bytes, const std::function<std::string(size_t)>& element) {
    std::string text = "{\"rs\":1,\"data\":{\"count\":\"1\",\"list\":[";
    text.reserve(bytes);
    for (size_t i = 0;; ++i) {
        const std::string next = element(i);
        if (text.size() + next.size() + 1 + 3 > bytes) break;
        if (i) text += ',';
        text += next;
    }
    return text + "]}}";
}

}  // namespace

int main(int argc, char** argv) {
    const bool unbounded = argc > 1 && std::strcmp(argv[1], "--unbounded") == 0;
    const size_t kHelperCap = 16u << 20;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"2,340 entries (the most the tree took)",
         ListAnswer(2340, [](size_t i) { return Entry(static_cast<int>(i)); })},
        {"2,341 entries", ListAnswer(2341, [](size_t i) { return Entry(static_cast<int>(i)); })},
        {"16 MB of entries (the helper's cap)",
         ListOfSize(kHelperCap, [](size_t i) { return Entry(static_cast<int>(i)); })},
        {"16 MB of entries {} (defaults)", ListOfSize(kHelperCap, [](size_t) { return std::string("{}"); })},
        {"16 MB of null entries", ListOfSize(kHelperCap, [](size_t) { return std::string("null"); })},
        {"one nickname of almost 16 MB",
         ListAnswer(1, [&](size_t) { return "{\"user_nickname\":\"" + std::string(kHelperCap - 100, 'x') + "\"}"; })},
        {"16 MB of zeros (entries that cannot be read)", ZerosOfSize(kHelperCap)},
    };
    std::printf("records a refresh hands out: %zu; tree bounds: %zu bytes, %zu values\n", kMaxApplicantEntries,
                kMaxAnswerBytes, kMaxAnswerValues);
    for (const Case& c : cases) {
        Print("streamed", c.name, c.text.size(), Streamed(c.text));
        Print("tree", c.name, c.text.size(), Tree(c.text));
        if (unbounded) Print("unbounded", c.name, c.text.size(), Unbounded(c.text));
    }
    return 0;
}
