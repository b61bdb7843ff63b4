// What became of one request to the web service: done, or the way it failed,
// with the helper's own code where the helper answered one. Portable: no
// Windows header.
#pragma once

#include <string>

enum class ApiFailure {
    None,         // the exchange worked, the answer parsed, its "rs" was 1 and its fields were read
    NoHelper,     // the helper has not set up its network object: nothing was sent
    Unreachable,  // the helper's exchange failed below HTTP (refused, cut short, timed out): a negative code
    HttpStatus,   // the service answered with an HTTP status other than 2xx: the code is that status
    BadAnswer,    // the answer was empty, not JSON, too large, or a field could not be read
    Refused,      // the service's "rs" was not 1: it refused the request
};

struct ApiResult {
    ApiFailure failure = ApiFailure::None;
    // SendRequest's return value when it was not 0 (an HTTP status, or the
    // helper's own negative code), else 0.
    int helperCode = 0;

    static ApiResult Done() { return ApiResult(); }
    static ApiResult Failed(ApiFailure failure, int helperCode = 0) {
        ApiResult result;
        result.failure = failure;
        result.helperCode = helperCode;
        return result;
    }

    bool Ok() const { return failure == ApiFailure::None; }
    // The request functions' plain code: 0 done, -1 failed.
    int Code() const { return Ok() ? 0 : -1; }
};

// The failure as the log names it: "HTTP 500", "unreachable (helper code -2)",
// "bad answer", "refused by the service", "no helper"; "done" for none.
std::string DescribeApiResult(const ApiResult& result);

// The one line logged for a failed request of `endpoint` ("pcapi/<file>"):
// "request pcapi/getvideoinfo.php failed: HTTP 500".
std::string ApiFailureLine(const char* endpoint, const ApiResult& result);
