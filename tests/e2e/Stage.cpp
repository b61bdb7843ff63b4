/*
 * Brings up the service process and then the host process, talks to both while a test runs, and
 * ends them again. The service comes first because the port it reports goes into the host's helper
 * configuration. The host is driven by lines appended to its control file and answers with files
 * in the stage's folder, numbered by one shared counter; the service is asked over HTTP and its
 * JSON becomes a ServiceReply. Start has to succeed before the other calls are useful, and the
 * destructor calls Stop.
 */
#include "Stage.h"

#include "TestPaths.h"
#include "TestText.h"

#include <httplib.h>
#include <json/reader.h>

#include <cstdio>
#include <sstream>

namespace e2e {
namespace {

using testing_support::FromUtf8;
using testing_support::ReadFileBytes;
using testing_support::Utf8;

// Under a loaded machine Wine programs start slowly; nothing here waits for
// longer than these.
const DWORD kStartLimitMs = 60000;
const DWORD kFileLimitMs = 20000;
const DWORD kExitLimitMs = 30000;

// Answers true only when every byte was written. FILE_APPEND_DATA puts each write at the end of
// the file, and the sharing flags let another process have the file open meanwhile.
bool WriteBytes(const std::wstring& path, const std::string& bytes, bool append) {
    HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Deletes the files directly inside `folder` and leaves subfolders alone. The name must end with a
// backslash. Without this an earlier run's port.txt could be taken for the new service's port.
void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Starts a program of the bin folder with its output going to `logPath`.
// Answers 0, or the last start's error code. Wine's CreateProcess failed once
// on a starved machine (beside a second suite, 14 ms into a case); a start
// that fails is tried again twice, and said.
DWORD Launch(const std::wstring& program, const std::wstring& arguments, const std::wstring& logPath,
             PROCESS_INFORMATION& process) {
    DWORD code = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            std::fprintf(stderr, "starting %ls failed (error %lu); trying again\n", program.c_str(),
                         static_cast<unsigned long>(code));
            Sleep(1000);
        }
        // The child can write to the log only through an inheritable handle. CREATE_ALWAYS empties
        // the log on each attempt.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE log = CreateFileW(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Rebuilt for each attempt because CreateProcessW may change the buffer it is given.
        std::wstring command = L"\"" + testing_support::BinFolder() + program + L"\" " + arguments;
        STARTUPINFOW startup = {sizeof(startup)};
        if (log != INVALID_HANDLE_VALUE) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = nullptr;
            startup.hStdOutput = log;
            startup.hStdError = log;
        }
        const bool ok = CreateProcessW(nullptr, &command[0], nullptr, nullptr, log != INVALID_HANDLE_VALUE, 0,
                                       nullptr, testing_support::BinFolder().c_str(), &startup, &process) != 0;
        // Read before CloseHandle, which could replace the error code.
        code = ok ? 0 : GetLastError();
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
        if (ok) return 0;
    }
    // Callers take 0 as success, so a failure without an error code gets a general one.
    return code == 0 ? ERROR_GEN_FAILURE : code;
}

// A process handle is signalled once the process has ended, so a zero wait that times out means it
// still runs.
bool Running(const PROCESS_INFORMATION& process) {
    return process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

// TerminateProcess returns before the process is gone, hence the second wait of up to 5 seconds.
// Clearing the structure makes another call do nothing and keeps closed handles out of use.
void EndProcess(PROCESS_INFORMATION& process, DWORD limitMs) {
    if (!process.hProcess) return;
    if (WaitForSingleObject(process.hProcess, limitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = PROCESS_INFORMATION();
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Splits each line at its first equals sign: `a=b=c` gives `a` the value `b=c`. A key said twice
// keeps its last value.
HostState ParseState(const std::string& bytes) {
    HostState state;
    std::wistringstream in(FromUtf8(bytes));
    for (std::wstring line; std::getline(in, line);) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) state[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return state;
}

}  // namespace

// Stops at the first word that is not a number: `10 20 x 30` gives 10 and 20.
std::vector<double> Numbers(const std::wstring& text) {
    std::vector<double> numbers;
    std::wistringstream in(text);
    for (double value; in >> value;) numbers.push_back(value);
    return numbers;
}

std::vector<double> NumbersOf(const HostState& state, const wchar_t* key) {
    auto found = state.find(key);
    return found == state.end() ? std::vector<double>() : Numbers(found->second);
}

// Box and native size are taken only when complete; otherwise those fields keep ItemView's initial
// values. Crop is filled as far as the numbers go.
ItemView ItemOf(const HostState& state) {
    ItemView item;
    std::vector<double> box = NumbersOf(state, L"item");
    std::vector<double> native = NumbersOf(state, L"item.native");
    std::vector<double> crop = NumbersOf(state, L"item.crop");
    if (box.size() == 4) {
        item.x = box[0];
        item.y = box[1];
        item.cx = box[2];
        item.cy = box[3];
    }
    if (native.size() == 2) {
        item.nativeWidth = native[0];
        item.nativeHeight = native[1];
    }
    for (size_t i = 0; i < 4 && i < crop.size(); ++i) item.crop[i] = crop[i];
    return item;
}

// The condition is tested before the clock, so `ready` is called at least once, even with a limit
// of 0.
bool WaitFor(const std::function<bool()>& ready, DWORD limitMs, DWORD stepMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        if (GetTickCount() - start >= limitMs) return false;
        Sleep(stepMs);
    }
}

// Gives -1 when the reply is no JSON object or has no `rs`, so a test can compare it without
// checking first.
int ServiceReply::Rs() const { return root.isObject() && root.isMember("rs") ? root["rs"].asInt() : -1; }

CStage::CStage() = default;

CStage::~CStage() { Stop(); }

// Fills `error` at the first step that fails. If that is the host's, the service keeps running
// until Stop or the destructor.
bool CStage::Start(const std::wstring& name, std::string& error, const std::string& transport) {
    std::wstring outputs = testing_support::BinFolder() + L"..\\e2e\\";
    CreateDirectoryW(outputs.c_str(), nullptr);
    m_folder = outputs + name + L"\\";
    CreateDirectoryW(m_folder.c_str(), nullptr);
    EmptyFolder(m_folder);
    return StartService(transport, error) && StartHost(error);
}

bool CStage::StartService(const std::string& transport, std::string& error) {
    std::wstring portFile = m_folder + L"port.txt";
    std::wstring arguments = L"--port 0 --port-file " + Quoted(portFile) + L" --video-id " + FromUtf8(kVideo) +
                             L" --state-dump " + Quoted(m_folder + L"service-state.json");
    if (transport != "mjpeg") {
        const std::string control = MediaAddress("VELARO_MEDIA_CONTROL");
        if (control.empty()) {
            error = "no media servers (VELARO_MEDIA_CONTROL): run the test through run-e2e";
            return false;
        }
        arguments += L" --media-control " + FromUtf8(control) + L" --media-rtmp " +
                     FromUtf8(MediaAddress("VELARO_MEDIA_RTMP")) + L" --media-http " +
                     FromUtf8(MediaAddress("VELARO_MEDIA_HTTP"));
    }
    arguments += L" --guest-transport " + FromUtf8(transport);
    if (const DWORD code = Launch(L"live-service.exe", arguments, m_folder + L"service.out", m_service)) {
        error = "live-service.exe cannot be started: error " + std::to_string(code);
        return false;
    }
    bool ready = WaitFor(
        [&]() {
            // Text that is not a number yet gives 0 and polling goes on. A service that has exited
            // ends the poll too, which is why the port is checked again below.
            m_port = std::atoi(ReadFileBytes(portFile).c_str());
            return m_port > 0 || !Running(m_service);
        },
        kStartLimitMs, 100);
    if (!ready || m_port <= 0) {
        error = "live-service.exe did not say its port";
        return false;
    }
    m_client.reset(new httplib::Client("127.0.0.1", m_port));
    m_client->set_connection_timeout(10, 0);
    m_client->set_read_timeout(20, 0);
    return true;
}

// Needs m_port from StartService. The host counts as up only once it has answered a state request
// that names a console.
bool CStage::StartHost(std::string& error) {
    Json::Value helper(Json::objectValue);
    helper["tavrel_id"] = kStreamer;
    helper["video_id"] = kVideo;
    helper["api_base"] = "http://127.0.0.1:" + std::to_string(m_port) + "/";
    std::wstring helperPath = m_folder + L"TavrelHelp.json";
    m_control = m_folder + L"control.txt";
    // The plug-in asks for the switch when the capture type changes; pushing
    // comes first, as the streamer does it.
    if (!WriteBytes(helperPath, helper.toStyledString(), false) || !WriteBytes(m_control, "capture 1 0\n", false)) {
        error = "the host's files cannot be written";
        return false;
    }
    std::wstring arguments = L"--helper-config " + Quoted(helperPath) + L" --scene " + Quoted(m_folder + L"scene.txt") +
                             L" --log " + Quoted(m_folder + L"host.log") + L" --control " + Quoted(m_control) +
                             L" --push --headless 900";
    if (const DWORD code = Launch(L"velaro-host.exe", arguments, m_folder + L"host.out", m_host)) {
        error = "velaro-host.exe cannot be started: error " + std::to_string(code);
        return false;
    }
    HostState state;
    // operator[] adds a missing key with an empty value, so the last test catches a state without
    // `console`.
    if (!State(state) || state[L"console"] == L"none" || state[L"console"].empty()) {
        error = "the host did not come up with the plug-in's console: " + Utf8(HostLogTail(20));
        return false;
    }
    return true;
}

// The host goes first, so the service can still answer while the host shuts down. The client is
// dropped last because the shutdown request needs it. A second call finds nothing left to end.
void CStage::Stop() {
    if (m_host.hProcess) {
        if (Running(m_host)) Command(L"quit");
        EndProcess(m_host, kExitLimitMs);
    }
    if (m_service.hProcess) {
        if (m_client && Running(m_service))
            m_client->Post("/control/shutdown", "", "application/x-www-form-urlencoded");
        EndProcess(m_service, kExitLimitMs);
    }
    m_client.reset();
}

// ------------------------------------------------------------------ host

void CStage::Command(const std::wstring& line) { WriteBytes(m_control, Utf8(line) + "\n", true); }

// States, screenshots and frames share the counter, so names do not repeat within a stage:
// state-001.txt may be followed by window-002.png.
std::wstring CStage::NextPath(const wchar_t* stem, const wchar_t* extension) {
    wchar_t name[64];
    swprintf(name, 64, L"%ls-%03u.%ls", stem, ++m_fileNumber, extension);
    return m_folder + name;
}

// Gives up early when the host has exited. The file is looked for again afterwards, since a host
// that died without writing it ends the poll as well.
bool CStage::WaitForFile(const std::wstring& path, DWORD limitMs) const {
    return WaitFor([&]() { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || !Running(m_host); },
                   limitMs, 50) &&
           GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Number 1 goes to the state that StartHost asks for, so that request alone gets the longer limit.
bool CStage::State(HostState& state) {
    std::wstring path = NextPath(L"state", L"txt");
    Command(L"state " + Quoted(path));
    // The first state also waits for the host to start.
    if (!WaitForFile(path, m_fileNumber == 1 ? kStartLimitMs : kFileLimitMs)) return false;
    state = ParseState(ReadFileBytes(path));
    return !state.empty();
}

// Both commands are appended before anything is waited for, which keeps the state close to the
// moment of the picture.
bool CStage::Screenshot(Picture& picture, HostState& state) {
    std::wstring path = NextPath(L"window", L"png");
    Command(L"screenshot " + Quoted(path));
    return State(state) && WaitForFile(path, kFileLimitMs) && ReadPng(path, picture);
}

bool CStage::Frame(Picture& picture, HostState& state) {
    std::wstring path = NextPath(L"frame", L"png");
    Command(L"frame " + Quoted(path));
    return State(state) && WaitForFile(path, kFileLimitMs) && ReadPng(path, picture);
}

// With 5 lines and a `count` of 2 it starts at index 3; the comparison keeps the unsigned
// subtraction from wrapping when there are fewer lines.
std::wstring CStage::HostLogTail(size_t count) const {
    std::wistringstream in(FromUtf8(ReadFileBytes(m_folder + L"host.log")));
    std::vector<std::wstring> lines;
    for (std::wstring line; std::getline(in, line);) lines.push_back(line);
    std::wstring tail;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += lines[i] + L"\n";
    return tail;
}

// ------------------------------------------------------------------ service

namespace {

// A request without an answer gives the default reply, status 0. Otherwise the HTTP status is kept
// whatever the body holds.
ServiceReply Parse(const httplib::Result& result) {
    ServiceReply reply;
    if (!result) return reply;
    reply.status = result->status;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const std::string& body = result->body;
    reader->parse(body.data(), body.data() + body.size(), &reply.root, &errors);
    return reply;
}

}  // namespace

ServiceReply CStage::Post(const std::string& path, const std::string& body) {
    if (!m_client) return ServiceReply();
    return Parse(m_client->Post(path.c_str(), body, "application/x-www-form-urlencoded"));
}

ServiceReply CStage::Get(const std::string& path) {
    if (!m_client) return ServiceReply();
    return Parse(m_client->Get(path.c_str()));
}

// `path` goes into the query unescaped. The list is copied out before the temporary reply ends.
Json::Value CStage::Requests(long long since, const std::string& path) {
    std::string query = "/control/requests?since=" + std::to_string(since);
    if (!path.empty()) query += "&path=" + path;
    return Get(query).Data()["requests"];
}

// Taken before an action and handed to Requests, it leaves out what came earlier. No answer reads
// as 0.
long long CStage::LastSeq() { return Get("/control/requests?path=/none").Data()["last_seq"].asInt64(); }

std::string CStage::MediaAddress(const char* name) {
    char value[512];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    // For a buffer that is too small the call returns the size needed, so a value of 512
    // characters or more reads as unset.
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

Json::Value CStage::Phones() {
    const std::string control = MediaAddress("VELARO_MEDIA_CONTROL");
    if (control.empty()) return Json::Value();
    std::string rest = control.substr(control.find("//") + 2);
    rest = rest.substr(0, rest.find('/'));
    const size_t colon = rest.rfind(':');
    httplib::Client client(rest.substr(0, colon), std::atoi(rest.c_str() + colon + 1));
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    // Only this service's phones: their names end with its port.
    const std::string tag = "_p" + std::to_string(m_port);
    // A controller that does not answer thus gives an empty array, while null is kept for the case
    // without media servers.
    Json::Value mine(Json::arrayValue);
    const ServiceReply reply = Parse(client.Get("/pushers"));
    for (const Json::Value& phone : reply.root["pushers"]) {
        const std::string name = phone["name"].asString();
        // With port 5000 the tag is `_p5000`: `guest_p5000` matches and `guest_p15000` does not.
        if (name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0)
            mine.append(phone);
    }
    return mine;
}

Json::Value CStage::Video() {
    // Held in a variable because Data() returns a reference into the reply, which has to live as
    // long as the loop.
    ServiceReply reply = Get("/control/state");
    for (const Json::Value& video : reply.Data()["videos"])
        if (video["video_id"].asString() == kVideo) return video;
    return Json::Value();
}

}  // namespace e2e
