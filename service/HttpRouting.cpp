/*
 * Wraps route handlers so that decoding, answering and logging happen the same way for all of
 * them. Recorded returns a closure that copies the request into a log entry, decodes body and
 * query into one field map, calls the handler and then stores status and rs. Handlers read the
 * fields through RequestFields and reply through Answer or ErrorAnswer, whose return value is the
 * rs they pass back.
 */
#include "HttpRouting.h"

#include <json/writer.h>

bool RequestFields::Text(const std::string& key, std::string& value, std::string& why) const {
    auto it = fields.find(key);
    if (it == fields.end()) {
        why = "missing field " + key;
        return false;
    }
    value = it->second;
    return true;
}

void RequestFields::OptionalText(const std::string& key, std::string& value) const {
    auto it = fields.find(key);
    if (it != fields.end()) value = it->second;
}

bool RequestFields::Int(const std::string& key, int32_t& value, std::string& why, bool optional) const {
    auto it = fields.find(key);
    if (it == fields.end()) {
        // Leaves `value` as the caller set it, so the default must be assigned before the call.
        if (optional) return true;
        why = "missing field " + key;
        return false;
    }
    if (!ParseInt32(it->second, value)) {
        why = "field " + key + " is not a number: " + it->second;
        return false;
    }
    return true;
}

std::string JsonText(const Json::Value& value, bool pretty) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = pretty ? "  " : "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

int Answer(httplib::Response& res, int httpStatus, int rs, const Json::Value& data, const std::string& msg) {
    Json::Value root(Json::objectValue);
    root["rs"] = rs;
    root["data"] = data;
    if (!msg.empty()) root["msg"] = msg;
    res.status = httpStatus;
    res.set_content(JsonText(root), "application/json; charset=utf-8");
    return rs;
}

int ErrorAnswer(httplib::Response& res, int httpStatus, const std::string& msg) {
    return Answer(res, httpStatus, 0, Json::Value(), msg);
}

httplib::Server::Handler Recorded(CRequestLog& log, bool withQuery, RouteHandler handler, bool record) {
    // The log is held by reference and must outlive the server that keeps this closure; the
    // handler is copied in.
    return [&log, withQuery, handler, record](const httplib::Request& req, httplib::Response& res) {
        LoggedRequest entry;
        entry.method = req.method;
        entry.path = req.path;
        size_t q = req.target.find('?');
        if (q != std::string::npos) entry.query = req.target.substr(q + 1);
        entry.body = req.body;

        RequestFields fields;
        if (!ParseFormBody(req.body, fields.fields, fields.error)) {
            fields.error = "body: " + fields.error;
        } else if (withQuery && !entry.query.empty()) {
            FormFields query;
            std::string why;
            if (!ParseFormBody(entry.query, query, why)) {
                fields.error = "query: " + why;
            } else {
                // emplace does not overwrite: with a=1 in the body and a=2 in the query, 1 stays
                // and the error is set.
                for (auto& f : query)
                    if (!fields.fields.emplace(f.first, f.second).second)
                        fields.error = "field \"" + f.first + "\" in both query and body";
            }
        }
        entry.fields = fields.fields;
        entry.parseError = fields.error;

        int rs = -1;
        try {
            // Runs even when fields.error is set, so the handler itself has to check it.
            rs = handler(req, res, fields);
        } catch (const std::exception& e) {
            rs = ErrorAnswer(res, 500, std::string("internal error: ") + e.what());
        } catch (...) {
            rs = ErrorAnswer(res, 500, "internal error");
        }
        entry.httpStatus = res.status;
        entry.rs = rs;
        if (record) log.Add(std::move(entry));
    };
}
