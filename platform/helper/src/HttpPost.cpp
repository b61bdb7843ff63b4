#include "HttpPost.h"

#include "win32/HttpUrl.h"
#include "win32/Utf.h"

#include <windows.h>
#include <winhttp.h>

#include <new>
#include <vector>

namespace {

// One exchange, made on a thread of the helper's own for the thread that
// asked for it, so that it can be cut short from a third thread: the caller
// stops waiting at once, and the request handle is closed, which on the
// platform ends the blocked call (some implementations end it only at their
// time-out; the exchange's thread then finishes by itself). Guarded by the
// registry's lock; the caller and the exchange's thread each hold a reference.
struct CExchange {
    DWORD caller = 0;
    HANDLE wake = nullptr;  // set when the exchange ends or is cut short
    HINTERNET request = nullptr;
    bool cut = false;
    bool closedByCut = false;  // the request handle was closed by the cut
    bool finished = false;
    int refs = 2;
    std::string url;
    std::string body;
    TavrelHelpTimeouts timeouts;
    std::string answer;
    int result = -2;
};

CRITICAL_SECTION* Registry() {
    // Never destroyed: an exchange may still end while the process exits.
    static CRITICAL_SECTION* section = [] {
        auto* s = new CRITICAL_SECTION;
        InitializeCriticalSection(s);
        return s;
    }();
    return section;
}

std::vector<CExchange*>& Exchanges() {
    static auto* list = new std::vector<CExchange*>;
    return *list;
}

void ReleaseExchange(CExchange* exchange) {
    EnterCriticalSection(Registry());
    const bool last = --exchange->refs == 0;
    if (last) {
        auto& list = Exchanges();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == exchange) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    LeaveCriticalSection(Registry());
    if (!last) return;
    if (exchange->wake) CloseHandle(exchange->wake);
    delete exchange;
}

// The request handle of one exchange, known to the registry while it lives.
class CRegisteredRequest {
public:
    CRegisteredRequest(CExchange* exchange, HINTERNET request) : m_exchange(exchange), m_request(request) {
        if (!request || !exchange) return;
        EnterCriticalSection(Registry());
        exchange->request = request;
        LeaveCriticalSection(Registry());
    }
    ~CRegisteredRequest() {
        if (!m_request) return;
        bool closed = false;
        if (m_exchange) {
            EnterCriticalSection(Registry());
            closed = m_exchange->closedByCut;
            m_exchange->request = nullptr;
            LeaveCriticalSection(Registry());
        }
        if (!closed) WinHttpCloseHandle(m_request);
    }
    HINTERNET get() const { return m_request; }
    explicit operator bool() const { return m_request != nullptr; }
    // True once another thread cut the exchange short: the handle is not used
    // again (its value may already name another exchange's handle) and nothing
    // read after that counts.
    bool Cut() const {
        if (!m_exchange) return false;
        EnterCriticalSection(Registry());
        const bool cut = m_exchange->cut;
        LeaveCriticalSection(Registry());
        return cut;
    }
    CRegisteredRequest(const CRegisteredRequest&) = delete;
    CRegisteredRequest& operator=(const CRegisteredRequest&) = delete;

private:
    CExchange* m_exchange;
    HINTERNET m_request;
};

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

bool ReadWholeAnswer(const CRegisteredRequest& request, ULONGLONG deadline, std::string& answer) {
    std::string bytes;
    std::vector<char> chunk;
    for (;;) {
        if (GetTickCount64() > deadline || request.Cut()) return false;
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) return false;
        if (available == 0) break;
        if (bytes.size() + available > kMaxAnswerBytes) return false;
        chunk.resize(available);
        DWORD read = 0;
        if (request.Cut() || !WinHttpReadData(request.get(), chunk.data(), available, &read)) return false;
        if (read == 0) break;
        bytes.append(chunk.data(), read);
    }
    answer.swap(bytes);
    return true;
}

int PostOnce(const std::string& url, const std::string& body, const TavrelHelpTimeouts& timeouts, std::string& answer,
             CExchange* exchange) {
    try {
        // The address arrives as UTF-8.
        win32::HttpUrl address;
        if (!win32::SplitHttpUrl(win32::Utf8ToWide(url), address)) return kPostBadRequest;
        if (body.size() > 0x7FFFFFFF) return kPostBadRequest;
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeouts.totalMs);

        // A session per exchange: nothing is shared between the calling threads,
        // and one stuck exchange cannot hold up the others.
        CInternetHandle session(WinHttpOpen(L"TavrelHelp/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                            WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session) return kPostFailed;
        if (!WinHttpSetTimeouts(session.get(), timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs,
                                timeouts.receiveMs))
            return kPostFailed;
        CInternetHandle connection(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0));
        if (!connection) return kPostFailed;
        CRegisteredRequest request(
            exchange, WinHttpOpenRequest(connection.get(), L"POST", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0));
        if (!request) return kPostFailed;
        // Set on the request too: some implementations copy the session's values
        // only at connect time. The wait for the status line has a time-out of its
        // own, unbounded by default in some implementations: a silent server would
        // hold the caller for ever.
        WinHttpSetTimeouts(request.get(), timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs, timeouts.receiveMs);
        DWORD responseTimeout = static_cast<DWORD>(timeouts.receiveMs);
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                              sizeof(responseTimeout)))
            return kPostFailed;

        // No connection outlives its exchange. A kept-alive connection would be
        // picked up again by the next poll about when common servers time idle
        // connections out (5 s); a request written into a connection the server
        // is closing is lost, and it is not retried.
        DWORD noKeepAlive = WINHTTP_DISABLE_KEEP_ALIVE;
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noKeepAlive, sizeof(noKeepAlive)))
            return kPostFailed;

        static const wchar_t kHeaders[] = L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n";
        const DWORD length = static_cast<DWORD>(body.size());
        if (request.Cut()) return kPostFailed;
        if (!WinHttpSendRequest(request.get(), kHeaders, static_cast<DWORD>(-1),
                                length ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA, length, length, 0))
            return kPostFailed;
        if (request.Cut() || !WinHttpReceiveResponse(request.get(), nullptr)) return kPostFailed;
        if (request.Cut()) return kPostFailed;

        DWORD status = 0;
        DWORD statusSize = sizeof(status);
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
            return kPostFailed;
        if (request.Cut()) return kPostFailed;
        if (status < 200 || status > 299) return static_cast<int>(status);

        if (!ReadWholeAnswer(request, deadline, answer) || request.Cut()) return kPostFailed;
        return 0;
    } catch (...) {
        return kPostFailed;
    }
}

DWORD WINAPI ExchangeProc(LPVOID param) {
    CExchange* exchange = static_cast<CExchange*>(param);
    std::string answer;
    const int result = PostOnce(exchange->url, exchange->body, exchange->timeouts, answer, exchange);
    EnterCriticalSection(Registry());
    exchange->result = result;
    exchange->answer.swap(answer);
    exchange->finished = true;
    SetEvent(exchange->wake);
    LeaveCriticalSection(Registry());
    ReleaseExchange(exchange);
    return 0;
}

// Keeps the library loaded while an exchange's thread runs its code: the host
// may unload it while an exchange that was cut short still finishes.
HMODULE HoldLibrary() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ExchangeProc), &module);
    return module;
}

struct ThreadStart {
    CExchange* exchange;
    HMODULE module;
};

DWORD WINAPI ExchangeThread(LPVOID param) {
    const ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    ExchangeProc(start.exchange);
    if (start.module) FreeLibraryAndExitThread(start.module, 0);
    return 0;
}

}  // namespace

int HttpPost(const std::string& url, const std::string& body, const TavrelHelpTimeouts& timeouts, std::string& answer) {
    CExchange* exchange = nullptr;
    try {
        exchange = new CExchange;
        exchange->caller = GetCurrentThreadId();
        exchange->url = url;
        exchange->body = body;
        exchange->timeouts = timeouts;
        exchange->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } catch (...) {
        delete exchange;
        return kPostFailed;
    }
    if (!exchange->wake) {
        delete exchange;
        return kPostFailed;
    }
    EnterCriticalSection(Registry());
    try {
        Exchanges().push_back(exchange);
    } catch (...) {
        LeaveCriticalSection(Registry());
        CloseHandle(exchange->wake);
        delete exchange;
        return kPostFailed;
    }
    LeaveCriticalSection(Registry());

    ThreadStart* start = new (std::nothrow) ThreadStart{exchange, HoldLibrary()};
    HANDLE thread = start ? CreateThread(nullptr, 0, &ExchangeThread, start, 0, nullptr) : nullptr;
    if (thread) {
        CloseHandle(thread);
    } else {
        // No thread to spare: the exchange runs here and cannot be cut short.
        if (start) {
            if (start->module) FreeLibrary(start->module);
            delete start;
        }
        ExchangeProc(exchange);
    }
    WaitForSingleObject(exchange->wake, INFINITE);

    EnterCriticalSection(Registry());
    // An exchange cut short fails, even when its answer came in meanwhile.
    const bool ok = exchange->finished && !exchange->cut;
    int result = ok ? exchange->result : kPostFailed;
    if (ok) answer.swap(exchange->answer);
    // The caller is done with it: a later cut of this thread's exchanges must
    // not find it.
    exchange->caller = 0;
    LeaveCriticalSection(Registry());
    ReleaseExchange(exchange);
    return result;
}

int CutExchangesOfThread(unsigned long threadId) {
    int cut = 0;
    EnterCriticalSection(Registry());
    for (CExchange* exchange : Exchanges()) {
        if (exchange->caller != threadId || exchange->cut || exchange->finished) continue;
        exchange->cut = true;
        if (exchange->request) {
            WinHttpCloseHandle(exchange->request);
            exchange->closedByCut = true;
        }
        SetEvent(exchange->wake);
        ++cut;
    }
    LeaveCriticalSection(Registry());
    return cut;
}
