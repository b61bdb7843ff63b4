// How long the console takes to add a row and to handle a status change with
// 1,000 applicant rows in its list, measured on the console's own thread: the
// message handler alone, and the handler plus the repaint it causes. The goal is
// one frame (16 ms). A benchmark, not a test: run it by hand under Wine
// (build/bin/console_bench.exe) and read its report.
#include <OBSApi.h>
#include <UIlib.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ConsoleWindow.h"
#include "LinkMessages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

ApplicantRecord* Record(int id, int status) {
    ApplicantRecord* record = NewLinkPayload();
    record->tavrel_id = std::to_string(100000 + id);
    record->user_nickname = "viewer " + std::to_string(id);
    record->status = status;
    record->speed = 100 + id % 50;
    return record;
}

struct Timing {
    std::vector<double> handler, withPaint;
};

void Report(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    const double p95 = samples[samples.size() * 95 / 100];
    std::printf("  %-34s median %6.3f ms   95%% %6.3f ms   max %6.3f ms\n", what, median, p95, samples.back());
}

// Sends one message (handled synchronously), then repaints what it invalidated.
void Measure(HWND window, UINT message, WPARAM wParam, ApplicantRecord* record, Timing& timing) {
    const double start = NowMs();
    SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(record));
    const double handled = NowMs();
    UpdateWindow(window);
    const double painted = NowMs();
    timing.handler.push_back(handled - start);
    timing.withPaint.push_back(painted - start);
}

}  // namespace

int main() {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));

    auto* console = new CConsoleWindow(nullptr);  // no source: only the messages matter here
    HWND window = console->Create(nullptr, L"", WS_POPUP, 0, 100, 100, 300, 622);
    if (!window) {
        std::printf("the console window could not be made\n");
        return 1;
    }
    console->ShowWindow(true, false);
    UpdateWindow(window);
    Drain();

    const int kRows = 1000;
    for (int i = 0; i < kRows; ++i)
        SendMessageW(window, WM_LINK_APPLICANT_CHANGED, 0, reinterpret_cast<LPARAM>(Record(i, kApplying)));
    UpdateWindow(window);
    Drain();
    std::printf("console with %d applicant rows (%d in the list)\n", console->CountApplicantRows(),
                console->ApplicantList() ? console->ApplicantList()->GetCount() : 0);

    Timing add, linked, quit, result;
    const int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        const int id = kRows + round;
        // A new applicant appears at the end...
        Measure(window, WM_LINK_APPLICANT_CHANGED, 0, Record(id, kApplying), add);
        // ...one deep in the list is linked and moves to the top...
        Measure(window, WM_LINK_APPLICANT_CHANGED, 0, Record(round * 4, kLinkedAlt), linked);
        // ...a request ends with a failure (tip, row update, buttons)...
        Measure(window, WM_LINK_REQUEST_RESULT, static_cast<WPARAM>(RequestOutcome::Failed),
                Record(round * 4, kApplying), result);
        // ...and the new one leaves again, so the list stays at 1,000 rows.
        Measure(window, WM_LINK_APPLICANT_CHANGED, 0, Record(id, kQuit), quit);
    }
    std::printf("%d rounds, each message handled on the window's thread:\n", kRounds);
    Report("add a row (handler)", add.handler);
    Report("add a row (handler + repaint)", add.withPaint);
    Report("status 5, row moved (handler)", linked.handler);
    Report("status 5, row moved (+ repaint)", linked.withPaint);
    Report("request failed (handler)", result.handler);
    Report("request failed (+ repaint)", result.withPaint);
    Report("status 7, row removed (handler)", quit.handler);
    Report("status 7, row removed (+ repaint)", quit.withPaint);

    DestroyWindow(window);  // the window object deletes itself
    Drain();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
