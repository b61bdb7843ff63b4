#include "ApiResult.h"

std::string DescribeApiResult(const ApiResult& result) {
    switch (result.failure) {
    case ApiFailure::None: return "done";
    case ApiFailure::NoHelper: return "no helper";
    case ApiFailure::Unreachable: return "unreachable (helper code " + std::to_string(result.helperCode) + ")";
    case ApiFailure::HttpStatus: return "HTTP " + std::to_string(result.helperCode);
    case ApiFailure::BadAnswer: return "bad answer";
    case ApiFailure::Refused: return "refused by the service";
    }
    return "failed";
}

std::string ApiFailureLine(const char* endpoint, const ApiResult& result) {
    return std::string("request ") + (endpoint ? endpoint : "?") + " failed: " + DescribeApiResult(result);
}
