#include "HttpPost.h"

#include <windows.h>
#include <winhttp.h>

#include <vector>

namespace {

// Answers are small JSON texts; a server that streams without end is cut off.
const size_t kMaxAnswerBytes = 16u << 20;

class CInternetHandle {
public:
    explicit CInternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~CInternetHandle() {
        if (m_handle) WinHttpCloseHandle(m_handle);
    }
    HINTERNET get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;

private:
    HINTERNET m_handle;
};

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

struct Address {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query, if any
};

bool CrackAddress(const std::string& url, Address& address) {
    const std::wstring wide = Widen(url);
    if (wide.empty() || wide.find(L'\0') != std::wstring::npos) return false;
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    if (!parts.lpszHostName || parts.dwHostNameLength == 0) return false;
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    if (parts.lpszUrlPath) address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty()) address.path = L"/";
    return true;
}

bool ReadWholeAnswer(HINTERNET request, ULONGLONG deadline, std::string& answer) {
    std::string bytes;
    std::vector<char> chunk;
    for (;;) {
        if (GetTickCount64() > deadline) return false;
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) return false;
        if (available == 0) break;
        if (bytes.size() + available > kMaxAnswerBytes) return false;
        chunk.resize(available);
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk.data(), available, &read)) return false;
        if (read == 0) break;
        bytes.append(chunk.data(), read);
    }
    answer.swap(bytes);
    return true;
}

}  // namespace

int HttpPost(const std::string& url, const std::string& body,
             const TavrelHelpTimeouts& timeouts, std::string& answer) {
    try {
        Address address;
        if (!CrackAddress(url, address)) return kPostBadRequest;
        if (body.size() > 0x7FFFFFFF) return kPostBadRequest;
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeouts.totalMs);

        // A session per exchange: nothing is shared between the calling threads,
        // and one stuck exchange cannot hold up the others.
        CInternetHandle session(WinHttpOpen(L"TavrelHelp/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session) return kPostFailed;
        if (!WinHttpSetTimeouts(session.get(), timeouts.resolveMs, timeouts.connectMs,
                                timeouts.sendMs, timeouts.receiveMs))
            return kPostFailed;
        CInternetHandle connection(WinHttpConnect(session.get(), address.host.c_str(),
                                                  address.port, 0));
        if (!connection) return kPostFailed;
        CInternetHandle request(WinHttpOpenRequest(
            connection.get(), L"POST", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
            WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0));
        if (!request) return kPostFailed;
        // Set on the request too: some implementations copy the session's values
        // only at connect time. The wait for the status line has a time-out of its
        // own, unbounded by default in some implementations: a silent server would
        // hold the caller for ever.
        WinHttpSetTimeouts(request.get(), timeouts.resolveMs, timeouts.connectMs,
                           timeouts.sendMs, timeouts.receiveMs);
        DWORD responseTimeout = static_cast<DWORD>(timeouts.receiveMs);
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                              &responseTimeout, sizeof(responseTimeout)))
            return kPostFailed;

        // No connection outlives its exchange. A kept-alive connection would be
        // picked up again by the next poll about when common servers time idle
        // connections out (5 s); a request written into a connection the server
        // is closing is lost, and it is not retried.
        DWORD noKeepAlive = WINHTTP_DISABLE_KEEP_ALIVE;
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noKeepAlive,
                              sizeof(noKeepAlive)))
            return kPostFailed;

        static const wchar_t kHeaders[] =
            L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n";
        const DWORD length = static_cast<DWORD>(body.size());
        if (!WinHttpSendRequest(request.get(), kHeaders, static_cast<DWORD>(-1),
                                length ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA,
                                length, length, 0))
            return kPostFailed;
        if (!WinHttpReceiveResponse(request.get(), nullptr)) return kPostFailed;

        DWORD status = 0;
        DWORD statusSize = sizeof(status);
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                                 WINHTTP_NO_HEADER_INDEX))
            return kPostFailed;
        if (status < 200 || status > 299) return static_cast<int>(status);

        if (!ReadWholeAnswer(request.get(), deadline, answer)) return kPostFailed;
        return 0;
    } catch (...) {
        return kPostFailed;
    }
}
