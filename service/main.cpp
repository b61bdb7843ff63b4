// live-service.exe: the platform's web service for local use (demo, tests).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "HttpRouting.h"
#include "LiveService.h"
#include "ServiceOptions.h"
#include "Utf8Files.h"
#include "VelaroVersion.h"

namespace {

CLiveService* g_service = nullptr;

BOOL WINAPI OnConsoleCtrl(DWORD) {
    if (g_service) g_service->RequestShutdown();
    return TRUE;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return args;
    for (int i = 1; i < argc; ++i) args.push_back(Utf16ToUtf8(argv[i]));
    LocalFree(argv);
    return args;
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
        schedule.insert(schedule.end(), fromFile.begin(), fromFile.end());
    }

    CLiveService service(options.stream);
    if (!options.videoId.empty()) service.State().SetDefaultVideo(options.videoId);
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
    if (!options.portFile.empty() && !WriteUtf8File(options.portFile, std::to_string(service.Port()) + "\n"))
        fprintf(stderr, "live-service: cannot write %s\n", options.portFile.c_str());
    printf("live-service listening on %s\n", service.BaseUrl().c_str());
    fflush(stdout);
    if (!schedule.empty()) service.Schedule().Start(schedule, options.videoId);

    service.WaitForShutdownRequest(options.exitAfterSeconds > 0 ? options.exitAfterSeconds * 1000 : -1);
    service.Stop();
    g_service = nullptr;
    if (!options.stateDump.empty() && !WriteUtf8File(options.stateDump, JsonText(service.State().Dump(), true) + "\n"))
        fprintf(stderr, "live-service: cannot write %s\n", options.stateDump.c_str());
    printf("live-service stopped\n");
    fflush(stdout);
    return 0;
}
