/*
 * Keeps the latest requests in memory and, when a file is open, also appends each as a JSON line.
 * Add masks the token in the body and in the decoded fields, numbers the entry, writes it out and
 * queues it. Read returns the queued entries after a given number, so a client can poll with the
 * last_seq it got before. One mutex guards the queue, the counter and the file.
 */
#include "RequestLog.h"

#include <chrono>

#include <json/writer.h>

#include "Utf8Files.h"

namespace {

int64_t NowMs(bool steady) {
    using namespace std::chrono;
    // The steady clock is immune to clock changes, so it serves for elapsed time; the system clock
    // gives the wall time.
    if (steady) return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const char kMask[] = "***";

}  // namespace

CRequestLog::CRequestLog() : m_startMs(NowMs(true)) {}

CRequestLog::~CRequestLog() {
    if (m_file) fclose(m_file);
}

bool CRequestLog::OpenFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second call replaces the file. If the new one cannot be opened, m_file is null and Add
    // records in memory only.
    if (m_file) fclose(m_file);
    m_file = OpenUtf8File(path, L"ab");
    return m_file != nullptr;
}

// Turns "a=1&token=abc&b=2" into "a=1&token=***&b=2". Keys are decoded before the comparison, so
// "t%6Fken" is masked as well, while an empty "token=" stays visible as empty.
std::string CRequestLog::MaskTokenInBody(const std::string& body) {
    std::string out;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(pos, end - pos);
        size_t eq = pair.find('=');
        std::string key;
        if (eq != std::string::npos && eq + 1 < pair.size() && PercentDecode(pair.substr(0, eq), key) && key == "token")
            pair = pair.substr(0, eq + 1) + kMask;
        out += pair;
        if (end < body.size()) out += '&';
        pos = end + 1;
    }
    return out;
}

void CRequestLog::Add(LoggedRequest request) {
    request.body = MaskTokenInBody(request.body);
    auto token = request.fields.find("token");
    if (token != request.fields.end() && !token->second.empty()) token->second = kMask;

    std::lock_guard<std::mutex> lock(m_mutex);
    // Numbered under the lock, so queue and file both follow the order of seq.
    Entry e{m_nextSeq++, NowMs(false), NowMs(true) - m_startMs, std::move(request)};
    if (m_file) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        std::string line = Json::writeString(builder, ToJson(e)) + "\n";
        fwrite(line.data(), 1, line.size(), m_file);
        // Flushed per entry, so the file can be followed while the service runs.
        fflush(m_file);
    }
    // Moved only after the line was written from it. At 10001 entries the oldest leaves the queue;
    // its line stays in the file.
    m_entries.push_back(std::move(e));
    if (m_entries.size() > kCapacity) m_entries.pop_front();
}

Json::Value CRequestLog::ToJson(const Entry& e) {
    Json::Value j(Json::objectValue);
    j["seq"] = static_cast<Json::Int64>(e.seq);
    j["unix_ms"] = static_cast<Json::Int64>(e.unixMs);
    j["elapsed_ms"] = static_cast<Json::Int64>(e.elapsedMs);
    j["method"] = e.request.method;
    j["path"] = e.request.path;
    j["query"] = e.request.query;
    j["body"] = e.request.body;
    Json::Value fields(Json::objectValue);
    for (const auto& f : e.request.fields) fields[f.first] = f.second;
    j["fields"] = fields;
    if (!e.request.parseError.empty()) j["parse_error"] = e.request.parseError;
    j["status"] = e.request.httpStatus;
    j["rs"] = e.request.rs;
    return j;
}

Json::Value CRequestLog::Read(int64_t since, const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root(Json::objectValue);
    Json::Value& list = root["requests"] = Json::Value(Json::arrayValue);
    for (const auto& e : m_entries)
        if (e.seq > since && (path.empty() || e.request.path == path)) list.append(ToJson(e));
    // Counts entries that the path filter left out too; 0 before the first Add.
    root["last_seq"] = static_cast<Json::Int64>(m_nextSeq - 1);
    return root;
}

void CRequestLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_nextSeq runs on, so a reader's `since` stays valid after a clear.
    m_entries.clear();
}
