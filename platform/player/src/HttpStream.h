// One HTTP GET through WinHTTP whose body is read as it arrives. Used by one
// thread; every wait is bounded by the time-out given to Open.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>

// Checks that `url` is an http or https address with a host.
bool IsPlayableAddress(const std::wstring& url);

class CHttpStream {
public:
    CHttpStream() = default;
    ~CHttpStream();
    CHttpStream(const CHttpStream&) = delete;
    CHttpStream& operator=(const CHttpStream&) = delete;

    // Connects, sends the request and reads the response headers. Connecting and
    // each wait for the server are limited to `timeoutMs`. False when the server
    // cannot be reached or does not answer.
    bool Open(const std::wstring& url, DWORD timeoutMs);

    DWORD Status() const { return m_status; }
    // The response's Content-Type as ASCII text; empty when absent.
    const std::string& ContentType() const { return m_contentType; }

    // Waits for body bytes: the number read into `into` (at most `capacity`), 0 at
    // the clean end of the body, -1 when the connection broke or the server sent
    // nothing within the time-out.
    int Read(uint8_t* into, DWORD capacity);

private:
    void Close();

    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_request = nullptr;
    DWORD m_status = 0;
    std::string m_contentType;
};
