#include "ApiFixture.h"

#include <windows.h>

#include <OBSApiControl.h>
#include <TavrelHelpControl.h>

#include <fstream>

CLoopbackServer& Server() {
    static CLoopbackServer* server = new CLoopbackServer;
    return *server;
}

std::wstring WriteTempFile(const std::string& text) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vth", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

std::vector<std::wstring> LogLines() {
    return OBSControl::GetLogLines();
}

void ApiTest::SetUp() {
    const std::wstring settings = WriteTempFile(
        "{ \"tavrel_id\": \"10001\", \"video_id\": \"20002\", \"api_base\": \"" + Server().base() +
        "\", \"timeouts_ms\": { \"connect\": 1000, \"send\": 1000, \"receive\": 1000 } }");
    ASSERT_TRUE(TavrelHelpInstall(settings.c_str()));
    DeleteFileW(settings.c_str());
    Server().ClearRequests();
    OBSControl::ClearLogLines();
}

void ApiTest::TearDown() {
    TavrelHelpUninstall();
}

void ApiTest::Serve(const std::string& file, const std::string& body, int status) {
    Server().Answer("/pcapi/" + file, body, status);
}

RecordedRequest ApiTest::OnlyRequest() {
    const std::vector<RecordedRequest> requests = Server().Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest() : requests.front();
}
