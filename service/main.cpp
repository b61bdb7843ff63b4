// live-service.exe: the platform's web service for local use (demo, tests).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include <json/reader.h>

#include "HttpRouting.h"
#include "LiveService.h"
#include "ServiceOptions.h"
#include "Utf8Files.h"
#include "win32/Utf.h"
#include "VelaroVersion.h"

namespace {

// Lets the console handler, which gets no context argument, reach the service. Set only after a
// successful start and cleared before the service is destroyed.
CLiveService* g_service = nullptr;

BOOL WINAPI OnConsoleCtrl(DWORD) {
    if (g_service) g_service->RequestShutdown();
    // TRUE marks the event as handled, so for Ctrl+C the default handler does not end the process
    // and main can go on to stop the service and write its state files.
    return TRUE;
}

// Read from the UTF-16 command line instead of main's argv, so names outside the ANSI code page
// survive. The program name at index 0 is left out.
std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return args;
    for (int i = 1; i < argc; ++i) args.push_back(win32::WideToUtf8(argv[i], std::wcslen(argv[i])));
    // CommandLineToArgvW returns the pointers and texts in one block, so a single LocalFree
    // releases both.
    LocalFree(argv);
    return args;
}

// A missing file is a first start; a file that cannot be read is an error.
bool RestoreState(CServiceState& state, const std::string& path) {
    std::string text, error;
    if (!ReadUtf8File(path, text)) return true;
    Json::Value saved;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parser and Restore report through the same text, and Restore runs only on a document that
    // parsed.
    if (!reader->parse(text.data(), text.data() + text.size(), &saved, &error) || !state.Restore(saved, error)) {
        fprintf(stderr, "live-service: state file %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    ServiceOptions options;
    std::string error;
    if (!ParseServiceOptions(Arguments(), options, error)) {
        fprintf(stderr, "live-service: %s\n%s", error.c_str(), ServiceUsage());
        return 2;
    }
    if (options.help) {
        printf("%s", ServiceUsage());
        return 0;
    }
    if (options.version) {
        printf("live-service %s\n", VELARO_VERSION_NARROW);
        return 0;
    }

    // The schedule is loaded before the service exists, so a bad file ends the program before any
    // port is opened.
    std::vector<ScheduledEvent> schedule;
    if (options.demoSchedule) schedule = DemoSchedule();
    if (!options.scheduleFile.empty()) {
        std::string text;
        std::vector<ScheduledEvent> fromFile;
        if (!ReadUtf8File(options.scheduleFile, text) || !LoadSchedule(text, fromFile, error)) {
            fprintf(stderr, "live-service: schedule %s: %s\n", options.scheduleFile.c_str(),
                    error.empty() ? "cannot read the file" : error.c_str());
            return 2;
        }
        // Demo and file events may be combined; Start sorts them later, and at equal times the
        // demo's run first.
        schedule.insert(schedule.end(), fromFile.begin(), fromFile.end());
    }

    CLiveService service(options.stream, options.media);
    // Default video, saved state and request log are set up before Start, so they are in place for
    // the first request. Bad input up to here exits with 2, a failed start with 1.
    if (!options.videoId.empty()) service.State().SetDefaultVideo(options.videoId);
    if (!options.stateFile.empty() && !RestoreState(service.State(), options.stateFile)) return 2;
    if (!options.requestLog.empty() && !service.Requests().OpenFile(options.requestLog)) {
        fprintf(stderr, "live-service: cannot open %s\n", options.requestLog.c_str());
        return 2;
    }
    if (!service.Start(options.port, error)) {
        fprintf(stderr, "live-service: %s\n", error.c_str());
        return 1;
    }
    g_service = &service;
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
    // Written after Start, so whoever finds the file can already connect. A failed write is
    // reported but does not end the service.
    if (!options.portFile.empty() && !WriteUtf8File(options.portFile, std::to_string(service.Port()) + "\n"))
        fprintf(stderr, "live-service: cannot write %s\n", options.portFile.c_str());
    printf("live-service listening on %s\n", service.BaseUrl().c_str());
    printf("live-service: the guests' streams play by %s\n", GuestTransportName(options.media.transport));
    fflush(stdout);
    if (!schedule.empty()) service.Schedule().Start(schedule, options.videoId);

    // Seconds become milliseconds, so 30 gives 30000; zero or less passes -1.
    service.WaitForShutdownRequest(options.exitAfterSeconds > 0 ? options.exitAfterSeconds * 1000 : -1);
    service.Stop();
    g_service = nullptr;
    // Saved after Stop, so the file holds the state as the stopped service left it. A failed write
    // here does not change the exit code.
    if (!options.stateFile.empty() && !WriteUtf8File(options.stateFile, JsonText(service.State().Save(), true) + "\n"))
        fprintf(stderr, "live-service: cannot write %s\n", options.stateFile.c_str());
    if (!options.stateDump.empty() && !WriteUtf8File(options.stateDump, JsonText(service.State().Dump(), true) + "\n"))
        fprintf(stderr, "live-service: cannot write %s\n", options.stateDump.c_str());
    printf("live-service stopped\n");
    fflush(stdout);
    return 0;
}
