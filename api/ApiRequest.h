// The steps every request to the web service shares: identity and base address
// from the helper, the address of the endpoint, sending the body and reading
// the answer's envelope, and the boundary every request runs inside. Used only
// by the request functions of this folder.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <string>

#include "ApiResult.h"

class CRuvoNTHelp;

class CApiRequest {
public:
    // `endpoint` is the file name under "pcapi/", e.g. "getvideoinfo.php".
    explicit CApiRequest(const char* endpoint);

    // Asks the helper for the identity and the base address. False when the
    // helper has not been set up; nothing can be sent then.
    bool Begin();

    // The identity texts, percent-encoded for a form body.
    const char* TavrelId() const { return m_tavrelId.c_str(); }
    const char* VideoId() const { return m_videoId.c_str(); }

    // Sends `body` and reads the envelope. Done only when the exchange worked,
    // the answer parsed and its "rs" is 1; `data` then holds the payload.
    ApiResult Send(const std::string& body, Json::Value& data);

    // Sends `body` and hands the answer's bytes, where the helper holds them,
    // to `read`; a false from it is a bad answer.
    ApiResult SendAndRead(const std::string& body, const std::function<bool(const char* text, size_t length)>& read);

    // "pcapi/<file>", as the failure line names it.
    std::string Endpoint() const;

private:
    const char* m_endpoint;
    CRuvoNTHelp* m_helper;
    std::string m_tavrelId;
    std::string m_videoId;
    std::string m_apiBase;
};

// The boundary of one request of `endpoint` (the file name under "pcapi/"):
// runs `steps` with a fresh request, turns an exception into a failure (the one
// place the requests catch one) and logs a failure once, naming the endpoint
// and what failed. The request has begun (Begin) when `steps` runs; without
// the helper its identity is empty and sending it fails as NoHelper.
ApiResult RunApiRequest(const char* endpoint, const std::function<ApiResult(CApiRequest&)>& steps);
