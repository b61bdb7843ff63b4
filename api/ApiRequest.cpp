#include "ApiRequest.h"

#include <windows.h>

#include <TavrelHelp.h>

#include "ApiAnswer.h"
#include "ApiRequests.h"
#include "FormBody.h"
#include "ModuleLog.h"

CApiRequest::CApiRequest(const char* endpoint) : m_endpoint(endpoint), m_helper(nullptr) {}

bool CApiRequest::Begin() {
    // Read once: the host may take the helper away while a request is on its way.
    m_helper = gm_RuvoNTHelp;
    if (!m_helper) return false;
    CRuvoBuff tavrelId, videoId, apiBase;
    m_helper->GetLiveIdentity(tavrelId, videoId);
    m_helper->GetApiBase(apiBase);
    m_tavrelId = PercentEncode(tavrelId.GetBuff());
    m_videoId = PercentEncode(videoId.GetBuff());
    m_apiBase = apiBase.GetBuff();
    return true;
}

std::string CApiRequest::Endpoint() const { return std::string("pcapi/") + m_endpoint; }

ApiResult CApiRequest::SendAndRead(const std::string& body,
                                   const std::function<bool(const char* text, size_t length)>& read) {
    if (!m_helper) return ApiResult::Failed(ApiFailure::NoHelper);
    // Only a body that FormatString could not make is empty.
    if (body.empty()) return ApiResult::Failed(ApiFailure::BadAnswer);
    const std::string address = m_apiBase + Endpoint();
    CRuvoBuff url, request, answer;
    url.SetValue(address.data(), static_cast<int>(address.size()));
    request.SetValue(body.data(), static_cast<int>(body.size()));
    const int code = m_helper->SendRequest(url, request, answer, 1, 1);
    // The helper's codes: an HTTP status the service answered with, or one
    // of its own below zero (the exchange itself failed).
    if (code != 0) return ApiResult::Failed(code >= 100 ? ApiFailure::HttpStatus : ApiFailure::Unreachable, code);
    const int length = answer.GetLen();
    const char* text = answer.GetBuff();
    if (length > 0 && !text) return ApiResult::Failed(ApiFailure::BadAnswer);
    if (!read(length > 0 ? text : "", length > 0 ? static_cast<size_t>(length) : 0))
        return ApiResult::Failed(ApiFailure::BadAnswer);
    return ApiResult::Done();
}

ApiResult CApiRequest::Send(const std::string& body, Json::Value& data) {
    int rs = 1;
    const ApiResult sent = SendAndRead(body, [&](const char* text, size_t length) {
        // Refused before it is copied: it would not be read anyway.
        if (length > kMaxAnswerBytes) return false;
        ApiAnswer envelope;
        if (ParseApiAnswer(std::string(text, length), envelope) != 0) return false;
        rs = envelope.rs;
        data.swap(envelope.data);
        return true;
    });
    if (sent.Ok() && rs != 1) {
        data = Json::Value();
        return ApiResult::Failed(ApiFailure::Refused);
    }
    return sent;
}

ApiResult RunApiRequest(const char* endpoint, const std::function<ApiResult(CApiRequest&)>& steps) {
    ApiResult result;
    try {
        CApiRequest request(endpoint);
        request.Begin();
        result = steps(request);
    } catch (...) {
        // Out of memory while building the body or reading the answer: what
        // was read is gone with the request, the caller sees a failure.
        result = ApiResult::Failed(ApiFailure::BadAnswer);
    }
    if (!result.Ok()) LogError(ApiFailureLine(("pcapi/" + std::string(endpoint)).c_str(), result));
    return result;
}

namespace {

using CancelFn = int (*)(unsigned long);

// Looked up in the module that holds the helper's object, by name: the
// helper's table has no slot for it, and a helper without it still works.
CancelFn FindCancel() {
    CRuvoNTHelp* helper = gm_RuvoNTHelp;
    if (!helper) return nullptr;
    const void* table = *reinterpret_cast<void* const*>(helper);
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(table), &module))
        return nullptr;
    return reinterpret_cast<CancelFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "TavrelHelpCancelThreadRequests")));
}

}  // namespace

bool CancelRequestsOfThread(unsigned long threadId) {
    const CancelFn cancel = FindCancel();
    if (!cancel) return false;
    cancel(threadId);
    return true;
}
