#include "ApiRequest.h"

#include <windows.h>

#include <TavrelHelp.h>

#include "ApiAnswer.h"
#include "ApiRequests.h"
#include "FormBody.h"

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

bool CApiRequest::SendAndRead(const std::string& body,
                              const std::function<bool(const char* text, size_t length)>& read) {
    if (!m_helper || body.empty()) return false;
    const std::string address = m_apiBase + "pcapi/" + m_endpoint;
    CRuvoBuff url, request, answer;
    url.SetValue(address.data(), static_cast<int>(address.size()));
    request.SetValue(body.data(), static_cast<int>(body.size()));
    if (m_helper->SendRequest(url, request, answer, 1, 1) != 0) return false;
    const int length = answer.GetLen();
    const char* text = answer.GetBuff();
    if (length > 0 && !text) return false;
    return read(length > 0 ? text : "", length > 0 ? static_cast<size_t>(length) : 0);
}

bool CApiRequest::Send(const std::string& body, Json::Value& data) {
    return SendAndRead(body, [&data](const char* text, size_t length) {
        // Refused before it is copied: it would not be read anyway.
        if (length > kMaxAnswerBytes) return false;
        ApiAnswer envelope;
        if (ParseApiAnswer(std::string(text, length), envelope) != 0 || envelope.rs != 1) return false;
        data.swap(envelope.data);
        return true;
    });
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
