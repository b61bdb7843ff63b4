// The steps every request to the web service shares: identity and base address
// from the helper, the address of the endpoint, sending the body and reading
// the answer's envelope. Used only by the request functions of this folder.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <string>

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

    // Sends `body` and reads the envelope. True only when the exchange worked,
    // the answer parsed and its "rs" is 1; `data` then holds the payload.
    bool Send(const std::string& body, Json::Value& data);

    // Sends `body` and hands the answer's bytes, where the helper holds them,
    // to `read`, whose result it returns. False when the exchange failed.
    bool SendAndRead(const std::string& body, const std::function<bool(const char* text, size_t length)>& read);

private:
    const char* m_endpoint;
    CRuvoNTHelp* m_helper;
    std::string m_tavrelId;
    std::string m_videoId;
    std::string m_apiBase;
};
