/*
 * Installs the helper library from a temporary settings file that points at one loopback server
 * shared by the process, uninstalls it after the test, and gives tests scripted answers, recorded
 * requests and the host log split by prefix.
 */
#include "ApiFixture.h"

#include <windows.h>

#include <OBSApiControl.h>

#include "ModuleLog.h"

#include "TestPaths.h"
#include <TavrelHelpControl.h>

#include <fstream>

CLoopbackServer& Server() {
    // Allocated once and never deleted, so no destructor runs for it at process exit.
    static CLoopbackServer* server = new CLoopbackServer;
    return *server;
}

std::vector<std::wstring> LogLines() { return OBSControl::GetLogLines(); }

namespace {

std::vector<std::wstring> LinesThatAreTheModules(bool modules) {
    std::vector<std::wstring> out;
    const std::wstring prefix = kModuleLogPrefix;
    for (const std::wstring& line : LogLines())
        if ((line.compare(0, prefix.size(), prefix) == 0) == modules) out.push_back(line);
    return out;
}

}  // namespace

std::vector<std::wstring> FixedLines() { return LinesThatAreTheModules(false); }

std::vector<std::wstring> ModuleLines() { return LinesThatAreTheModules(true); }

void ApiTest::SetUp() {
    const std::wstring settings = testing_support::WriteTempFile(
        "{ \"tavrel_id\": \"10001\", \"video_id\": \"20002\", \"api_base\": \"" + Server().base() + "\" }");
    ASSERT_TRUE(TavrelHelpInstall(settings.c_str()));
    DeleteFileW(settings.c_str());
    // Cleared after the install, so a test sees neither an earlier test's traffic nor a line the
    // install wrote.
    Server().ClearRequests();
    OBSControl::ClearLogLines();
}

void ApiTest::TearDown() { TavrelHelpUninstall(); }

void ApiTest::Serve(const std::string& file, const std::string& body, int status) {
    Server().Answer("/pcapi/" + file, body, status);
}

RecordedRequest ApiTest::OnlyRequest() {
    const std::vector<RecordedRequest> requests = Server().Requests();
    EXPECT_EQ(requests.size(), 1u);
    // front() on an empty vector is undefined, so a missing request yields an empty record.
    return requests.empty() ? RecordedRequest() : requests.front();
}
