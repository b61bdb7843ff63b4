// What every route of the service shares: decoding of the request's fields,
// the answer envelope {"rs":..., "data":...}, and the record of the request
// in the request log. Exceptions never leave a handler.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <httplib.h>
#include <json/value.h>

#include "FormFields.h"
#include "RequestLog.h"

struct RequestFields {
    FormFields fields;
    std::string error;  // set when the body (or query) could not be decoded

    // A required text field; false with `why` set when it is missing.
    bool Text(const std::string& key, std::string& value, std::string& why) const;
    // An optional text field; `value` keeps its default when missing.
    void OptionalText(const std::string& key, std::string& value) const;
    // A required (or, with `optional`, defaulted) 32-bit decimal number.
    bool Int(const std::string& key, int32_t& value, std::string& why, bool optional = false) const;
};

// Returns the answer's rs for the record (-1 when the answer has none).
using RouteHandler = std::function<int(const httplib::Request&, httplib::Response&, const RequestFields&)>;

// Wraps `handler`: decodes the body (and, with `withQuery`, the query string)
// into fields, runs it, and records the request and its outcome in `log`
// unless `record` is false (the read-back requests, which would only
// clutter what they read).
httplib::Server::Handler Recorded(CRequestLog& log, bool withQuery, RouteHandler handler, bool record = true);

// Writes {"rs": rs, "data": data} (plus "msg" when given) as the body.
int Answer(httplib::Response& res, int httpStatus, int rs, const Json::Value& data,
           const std::string& msg = std::string());
int ErrorAnswer(httplib::Response& res, int httpStatus, const std::string& msg);

std::string JsonText(const Json::Value& value, bool pretty = false);
