// The helper library, built the way the platform builds it (names by
// attribute, so MSVC's). Its network object is a scripted web service: it
// answers the plug-in's five requests from a little state (the switch, one
// applicant who becomes the guest once connected) and keeps every request.
#define TAVRELHELP_API __declspec(dllexport)
#define MSVCHOST_HELPER __declspec(dllexport)
#include <TavrelHelp.h>

#include "Freestanding.h"
#include "MsvcHostControl.h"

// Null until MsvcHostStartHelper() runs and again after MsvcHostStopHelper().
CRuvoNTHelp* gm_RuvoNTHelp;

// The buffer's bytes live on this library's heap whoever holds the buffer.
CRuvoBuff::CRuvoBuff() : m_data(nullptr), m_len(0) {}
CRuvoBuff::~CRuvoBuff() { delete[] m_data; }

// Replaces the content with a copy. Null data or a length of 0 or less leaves the buffer empty.
// The old bytes go first, so `data` must not point into this same buffer.
void CRuvoBuff::SetValue(const char* data, int len) {
    delete[] m_data;
    m_data = nullptr;
    m_len = 0;
    if (!data || len <= 0) return;
    // One byte more than the length, for the null that lets GetBuff() be read as a C string.
    m_data = new char[len + 1];
    memcpy(m_data, data, len);
    m_data[len] = 0;
    m_len = len;
}

// An empty buffer answers "", never null, so the string functions here can take the result
// unchecked.
const char* CRuvoBuff::GetBuff() const { return m_data ? m_data : ""; }
int CRuvoBuff::GetLen() const { return m_len; }

namespace {

const char kApiBase[] = "http://127.0.0.1:9/";
const char kGuestUrl[] = "http://127.0.0.1:9/live/guest7.mjpg";
const int kRequests = 256;
const int kText = 512;

// Fixed-size copies of one request; longer text is cut to fit and still ends in a null.
struct Request {
    char endpoint[64];
    char url[kText];
    char body[kText];
    int method, contentType;
};

Request g_requests[kRequests];
// Stops at kRequests. Later requests are still answered but leave no record.
int g_requestCount;
// One counter for each method slot, raised by interlocked calls and so outside g_lock.
volatile LONG g_slotCalls[5];
// Guards the request record and the two flags below.
CRITICAL_SECTION g_lock;
bool g_applied;  // the viewer has applied
bool g_guestLinked;

void SetText(CRuvoBuff& buffer, const char* text) { buffer.SetValue(text, lstrlenA(text)); }

// The value of `key` in a form body, as a number; `fallback` when absent.
int FormInt(const char* body, const char* key, int fallback) {
    const int keyLength = lstrlenA(key);
    for (const char* p = body; *p; ++p) {
        // CompareStringA answers 2 (CSTR_EQUAL) for equal text.
        if ((p == body || p[-1] == '&') && CompareStringA(LOCALE_INVARIANT, 0, p, keyLength, key, keyLength) == 2 &&
            p[keyLength] == '=') {
            int value = 0, sign = 1;
            p += keyLength + 1;
            if (*p == '-') sign = -1, ++p;
            while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
            return sign * value;
        }
    }
    return fallback;
}

// Answers the part after the last '/', or the whole text when there is none. The result points
// into `url` and lives no longer than it does.
const char* Endpoint(const char* url) {
    const char* last = url;
    for (const char* p = url; *p; ++p)
        if (*p == '/') last = p + 1;
    return last;
}

// The answer of the scripted service; called under g_lock.
void Answer(const char* endpoint, const char* body, char* answer) {
    if (lstrcmpA(endpoint, "childvideocontrol.php") == 0) {
        const int on = FormInt(body, "switch", 0) == 1;
        // Switching off drops the link but not the application, so the guest shows up as an
        // applicant again.
        if (!on) g_guestLinked = false;
        wsprintfA(answer, "{\"rs\":1,\"data\":{\"result\":\"1\",\"switch\":\"%d\"}}", on ? 1 : 2);
    } else if (lstrcmpA(endpoint, "refreshapplylist.php") == 0) {
        // One applicant once he applied: applying (update_time 100), then linked (101).
        const int cursor = FormInt(body, "last_request_updatetime", 0);
        const int stamp = g_guestLinked ? 101 : 100;
        // The applicant is listed only when his stamp is newer than the caller's. Cursor 0 gets
        // stamp 100 with status 0; cursor 100 then gets an empty list until the link raises the
        // stamp to 101; cursor 101 gets nothing more.
        if (!g_applied || cursor >= stamp) {
            lstrcpyA(answer, "{\"rs\":1,\"data\":{\"count\":\"0\",\"list\":[]}}");
        } else {
            wsprintfA(answer,
                      "{\"rs\":1,\"data\":{\"count\":\"1\",\"list\":[{\"tavrel_id\":\"guest7\","
                      "\"user_nickname\":\"Guest Seven\",\"heartbeat_time\":\"1\",\"status\":\"%d\","
                      "\"update_time\":\"%d\",\"push_url\":\"\",\"speed\":\"40\"}]}}",
                      g_guestLinked ? 1 : 0, stamp);
        }
    } else if (lstrcmpA(endpoint, "modifyapplystatus.php") == 0) {
        // Any operation other than 1 takes the link away.
        g_guestLinked = FormInt(body, "operation", 0) == 1;
        lstrcpyA(answer,
                 "{\"rs\":1,\"data\":{\"result\":\"1\",\"token\":\"tok-7\",\"push_url\":\"\","
                 "\"apply_tavrel_id\":\"guest7\"}}");
    } else if (lstrcmpA(endpoint, "getvideoinfo.php") == 0) {
        if (g_guestLinked)
            wsprintfA(answer,
                      "{\"rs\":1,\"data\":{\"child_video\":\"2\",\"child_video_url\":\"%s\","
                      "\"child_owner\":\"guest7\"}}",
                      kGuestUrl);
        else lstrcpyA(answer, "{\"rs\":1,\"data\":{\"child_video\":\"1\"}}");
    } else if (lstrcmpA(endpoint, "childvideowindowinfo.php") == 0) {
        lstrcpyA(answer, "{\"rs\":1,\"data\":{\"result\":\"1\"}}");
    } else {
        // An empty answer marks an unknown endpoint; SendRequest() turns it into 404.
        answer[0] = 0;
    }
}

struct ScriptedHelp final : CRuvoNTHelp {};

}  // namespace

CRuvoNTHelp::CRuvoNTHelp() {}
CRuvoNTHelp::~CRuvoNTHelp() {}

int CRuvoNTHelp::ReservedSlot0() {
    InterlockedIncrement(&g_slotCalls[0]);
    return 0;
}

int CRuvoNTHelp::SendRequest(CRuvoBuff& url, CRuvoBuff& body, CRuvoBuff& answer, int method, int contentType) {
    InterlockedIncrement(&g_slotCalls[1]);
    char text[kText * 2];
    // Recording and answering share one hold of the lock, so the record's order is the order in
    // which the flags changed.
    EnterCriticalSection(&g_lock);
    const char* endpoint = Endpoint(url.GetBuff());
    if (g_requestCount < kRequests) {
        Request& r = g_requests[g_requestCount++];
        lstrcpynA(r.endpoint, endpoint, sizeof r.endpoint);
        lstrcpynA(r.url, url.GetBuff(), kText);
        lstrcpynA(r.body, body.GetBuff(), kText);
        r.method = method;
        r.contentType = contentType;
    }
    Answer(endpoint, body.GetBuff(), text);
    LeaveCriticalSection(&g_lock);
    // The caller's answer buffer is left as it was. `text` is local, so it can be read after the
    // lock is released.
    if (!text[0]) return 404;
    SetText(answer, text);
    return 0;
}

void CRuvoNTHelp::GetLiveIdentity(CRuvoBuff& tavrelId, CRuvoBuff& videoId) {
    InterlockedIncrement(&g_slotCalls[2]);
    SetText(tavrelId, "host1");
    SetText(videoId, "video1");
}

void CRuvoNTHelp::GetApiBase(CRuvoBuff& apiBase) {
    InterlockedIncrement(&g_slotCalls[3]);
    SetText(apiBase, kApiBase);
}

void CRuvoNTHelp::GetPluginConfig(CRuvoBuff& key, CRuvoBuff& json) {
    InterlockedIncrement(&g_slotCalls[4]);
    // The length is tested first, so exactly these 16 characters match. For another key `json` is
    // not touched.
    if (key.GetLen() == 16 && CompareStringA(LOCALE_INVARIANT, 0, key.GetBuff(), 16, "videoPluginClass", 16) == 2)
        SetText(json, "{\"helpUrl\":\"velaro-test:help\"}");
}

extern "C" {

void MsvcHostStartHelper() {
    // A second start keeps the object already there.
    if (!gm_RuvoNTHelp) gm_RuvoNTHelp = new ScriptedHelp;
}

void MsvcHostStopHelper() {
    // The cast names the type that was created, and deleting null does nothing, so a stop without
    // a start is harmless.
    delete static_cast<ScriptedHelp*>(gm_RuvoNTHelp);
    gm_RuvoNTHelp = nullptr;
}

void MsvcHostViewerApplies() {
    EnterCriticalSection(&g_lock);
    g_applied = true;
    LeaveCriticalSection(&g_lock);
}

const char* MsvcHostApiBase() { return kApiBase; }

int MsvcHostRequestCount(const char* endpoint) {
    EnterCriticalSection(&g_lock);
    int count = 0;
    for (int i = 0; i < g_requestCount; ++i)
        if (lstrcmpA(g_requests[i].endpoint, endpoint) == 0) ++count;
    LeaveCriticalSection(&g_lock);
    return count;
}

// `index` counts from 0 among the requests to this endpoint. On FALSE the output parameters are
// left unwritten.
BOOL MsvcHostRequest(const char* endpoint, int index, char* url, char* body, int capacity, int* method,
                     int* contentType) {
    BOOL found = FALSE;
    EnterCriticalSection(&g_lock);
    for (int i = 0; i < g_requestCount && !found; ++i) {
        const Request& r = g_requests[i];
        // The index goes down only on a matching endpoint, because || stops at the first true
        // part. With index 1 and requests A, B, A, the first A lowers it to 0, B is passed over,
        // and the second A is copied.
        if (lstrcmpA(r.endpoint, endpoint) != 0 || index-- != 0) continue;
        lstrcpynA(url, r.url, capacity);
        lstrcpynA(body, r.body, capacity);
        *method = r.method;
        *contentType = r.contentType;
        found = TRUE;
    }
    LeaveCriticalSection(&g_lock);
    return found;
}

int MsvcHostHelperSlotCalls(int slot) { return slot >= 0 && slot < 5 ? g_slotCalls[slot] : -1; }

BOOL WINAPI MsvcHostHelperEntry(HINSTANCE, DWORD reason, LPVOID) {
    // Has to come before the first exported call, as most of them enter the lock.
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_lock);
    return TRUE;
}

}  // extern "C"
