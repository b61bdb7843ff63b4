#include "HttpStream.h"

#include "win32/HttpUrl.h"

bool IsPlayableAddress(const std::wstring& url) {
    win32::HttpUrl address;
    return win32::SplitHttpUrl(url, address);
}

CHttpStream::~CHttpStream() { Close(); }

void CHttpStream::Close() {
    if (m_request) WinHttpCloseHandle(m_request);
    if (m_connection) WinHttpCloseHandle(m_connection);
    if (m_session) WinHttpCloseHandle(m_session);
    m_request = m_connection = m_session = nullptr;
}

bool CHttpStream::Open(const std::wstring& url, DWORD timeoutMs) {
    Close();
    win32::HttpUrl address;
    if (!win32::SplitHttpUrl(url, address)) return false;
    const int timeout = static_cast<int>(timeoutMs);
    // A session per stream: nothing is shared with other players, and closing it
    // closes the connection instead of parking it in a pool.
    m_session = WinHttpOpen(L"RVPlayer/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!m_session) return false;
    if (!WinHttpSetTimeouts(m_session, timeout, timeout, timeout, timeout)) return false;
    m_connection = WinHttpConnect(m_session, address.host.c_str(), address.port, 0);
    if (!m_connection) return false;
    m_request = WinHttpOpenRequest(m_connection, L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0);
    if (!m_request) return false;
    // Set on the request too: some implementations take the session's values
    // only when they connect.
    WinHttpSetTimeouts(m_request, timeout, timeout, timeout, timeout);
    if (!WinHttpSendRequest(m_request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return false;
    if (!WinHttpReceiveResponse(m_request, nullptr)) return false;

    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(m_request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    m_status = status;

    m_contentType.clear();
    wchar_t type[512];
    DWORD typeBytes = sizeof(type);
    if (WinHttpQueryHeaders(m_request, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, type, &typeBytes,
                            WINHTTP_NO_HEADER_INDEX)) {
        const DWORD length = typeBytes / sizeof(wchar_t);
        for (DWORD i = 0; i < length && type[i]; ++i) {
            m_contentType.push_back(type[i] < 0x80 ? static_cast<char>(type[i]) : '?');
        }
    }
    return true;
}

int CHttpStream::Read(uint8_t* into, DWORD capacity) {
    if (!m_request || capacity == 0) return -1;
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(m_request, &available)) return -1;
    if (available == 0) return 0;
    // Reading the last byte of a chunk of a chunked body makes some WinHTTP
    // implementations wait for the next chunk's header before they return, which
    // would hold each picture back until the next one is sent. Leaving one byte
    // for the next call costs nothing; that byte is mostly the line break after a
    // picture, which the part reader does not need.
    if (available > 1) --available;
    if (available > capacity) available = capacity;
    DWORD read = 0;
    if (!WinHttpReadData(m_request, into, available, &read)) return -1;
    return static_cast<int>(read);
}
