// The record of every request the service answered, for tests and the demo
// to read back. Token values are masked before they are kept.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include <json/value.h>

#include "FormFields.h"

struct LoggedRequest {
    std::string method;
    std::string path;
    std::string query;       // raw, as received
    std::string body;        // raw, token value masked
    FormFields fields;       // decoded, token value masked
    std::string parseError;  // why the body could not be decoded, else empty
    int httpStatus = 0;
    int rs = -1;  // the answer's rs; -1 when the answer has none (streams)
};

class CRequestLog {
public:
    static const size_t kCapacity = 10000;

    CRequestLog();
    ~CRequestLog();

    // Also appends every entry as one JSON line to `path` (UTF-8). False when
    // the file cannot be opened.
    bool OpenFile(const std::string& path);

    void Add(LoggedRequest entry);

    // Entries with a sequence number above `since`, optionally only those of
    // one path; with the sequence number of the latest entry.
    Json::Value Read(int64_t since, const std::string& path);
    void Clear();

    static std::string MaskTokenInBody(const std::string& body);

private:
    struct Entry {
        int64_t seq;
        int64_t unixMs;
        int64_t elapsedMs;
        LoggedRequest request;
    };
    static Json::Value ToJson(const Entry& e);

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
    int64_t m_nextSeq = 1;
    int64_t m_startMs;
    FILE* m_file = nullptr;
};
