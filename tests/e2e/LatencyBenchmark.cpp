// How long the streamer waits: from his click on "接入" to the guest's first
// picture in the host's output, and from his click on "断开" to the
// placeholder being back; and how long his row takes to follow: from the click on
// "接入" to the row's "[连线中]", from the click on "断开" to the row gone. The
// real programs as in the end-to-end tests:
// live-service.exe (which makes the guest's stream playable the moment it
// confirms) and velaro-host.exe with the plug-in, driven by real mouse input.
//
// The host times both ends itself: it logs the tick of every click it sends,
// and with "watch on" the tick of the first output frame in which the item's
// box stops looking as it did (the placeholder) and of the first in which it
// looks so again. Each round checks with a picture that it really was the
// guest's pattern and then the placeholder.
//
// The rows are timed by the host's log file, whose lines carry the time they
// were written: the row shows "[连线中]" with the plug-in's line of the linked
// status it hands the console ("stateChange ID:<id> state:1"), and it is gone
// with the host's line of the caption that counts no row any more. The round
// checks on a screenshot that the row did show "[连线中]".
//
//   latency_bench.exe [ROUNDS]      (default 10; scripts/bench-latency runs it)
//
// With --transport rtmp, http-flv or hls the guest's phone pushes H.264 to the
// media servers that run-e2e starts, and the host plays it from there; mjpeg
// (the default) is the service's own camera. For a phone's stream it then
// also measures how far behind live the host's output runs: the phone's
// picture carries the wall clock (the white block's place is the time modulo
// 4 s), read back from output frames whose capture time the host logs.
//
// Prints every round, then median and worst of each; exit code 1 when a round
// could not be completed.
#include "ConsoleLayout.h"
#include "FormBody.h"
#include "Pictures.h"
#include "Stage.h"
#include "TestText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using namespace e2e;
using testing_support::Utf8;

const DWORD kStepLimitMs = 45000;
const char kViewer[] = "30001";
const DWORD kGreen = 0x1E9E49;
const double kSameText = 0.9;
// The service's guest camera is 16:9.
const int kBoxWidth = 480;

bool ShowsPattern(const Picture& frame, const ItemView& item) {
    BarCount bars = CountPatternBars(frame, item);
    return bars.visible >= 8 && bars.matching == bars.visible;
}

class CLatencyBench {
public:
    bool Start(const std::string& transport, std::string& error) {
        if (!m_stage.Start(L"latency-bench-" + std::wstring(transport.begin(), transport.end()), error, transport))
            return false;
        if (!WaitFor([&]() { return m_stage.Video()["switch"].asInt() == 1; }, kStepLimitMs)) {
            error = "the service never saw the switch on";
            return false;
        }
        // The box in the guest's shape from the start (the host gives it his
        // picture's shape when it comes), so that the placeholder is drawn in
        // the same box before and after him and looks the same again.
        m_stage.Command(L"resize " + std::to_wstring(kBoxWidth) + L" " + std::to_wstring(kBoxWidth * 9 / 16));
        HostState state;
        if (!m_stage.State(state)) {
            error = "the host did not answer";
            return false;
        }
        return true;
    }

    // One connect and one disconnect; false (with the reason) when a step
    // did not happen in time.
    // `pauseMs` passes between the row's appearance and the click: the row
    // comes with a list refresh, which shares its pass with a video-info poll,
    // so without it every round would click at the same point of the poll's
    // period.
    bool Round(DWORD pauseMs, double& connectMs, double& disconnectMs, double& linkedRowMs, double& goneRowMs,
               std::string& error) {
        ServiceReply apply = m_stage.Post("/control/apply", std::string("tavrel_id=") + kViewer + "&nickname=" +
                                                                PercentEncode(Utf8(L"小明")) + "&speed=64");
        if (apply.Rs() != 1) return Fail(error, "the service refused the viewer");
        if (!WaitForCaption(1)) return Fail(error, "the applicant's row did not appear");
        if (!WaitForFrame(ShowsPlaceholder)) return Fail(error, "the placeholder is not shown before the connect");

        m_stage.Command(L"watch on");
        if (!WaitForLog(L"host: watch on", LogLines())) return Fail(error, "the host did not start watching");
        Sleep(pauseMs);
        size_t clickLine = 0;
        if (!ClickOperateButton(L"host: watch changed", connectMs, &clickLine))
            return Fail(error, "the guest's picture did not come after the click on \"接入\"");
        if (!WaitForFrame(ShowsPattern)) return Fail(error, "the changed picture is not the guest's pattern");

        // "断开" shows once a refresh has reported him linked.
        if (!WaitForLinkedRow()) return Fail(error, "the guest's row did not show him linked");
        const std::wstring linked = std::wstring(L"stateChange ID:") + testing_support::FromUtf8(kViewer) + L" state:1";
        if (!MsFromLineTo(clickLine, linked.c_str(), linkedRowMs))
            return Fail(error, "the plug-in's log has no line of the linked status after the click on \"接入\"");
        if (!ClickOperateButton(L"host: watch back", disconnectMs, &clickLine))
            return Fail(error, "the placeholder did not come back after the click on \"断开\"");
        if (!WaitForFrame(ShowsPlaceholder)) return Fail(error, "the picture that came back is not the placeholder");
        m_stage.Command(L"watch off");
        if (!WaitForCaption(0)) return Fail(error, "the disconnected guest's row stayed");
        if (!MsFromLineTo(clickLine, L"host: caption \"连线申请人(0)\"", goneRowMs))
            return Fail(error, "the host's log has no caption without rows after the click on \"断开\"");
        return true;
    }

    // The guest linked and his pictures coming: `samples` output frames, each
    // compared with the clock his phone stamped into it.
    bool BehindLive(int samples, std::vector<double>& behindMs, std::string& error) {
        ServiceReply apply = m_stage.Post("/control/apply", std::string("tavrel_id=") + kViewer + "&nickname=" +
                                                                PercentEncode(Utf8(L"小明")) + "&speed=64");
        if (apply.Rs() != 1) return Fail(error, "the service refused the viewer");
        if (!WaitForCaption(1)) return Fail(error, "the applicant's row did not appear");
        double ms = 0;
        m_stage.Command(L"watch on");
        if (!WaitForLog(L"host: watch on", LogLines())) return Fail(error, "the host did not start watching");
        if (!ClickOperateButton(L"host: watch changed", ms)) return Fail(error, "the guest's picture did not come");
        m_stage.Command(L"watch off");
        if (!WaitForFrame(ShowsPattern)) return Fail(error, "the guest's pattern is not shown");
        Sleep(2000);  // past the start, where the player may still catch up
        for (int i = 0; i < samples; ++i) {
            Picture frame;
            HostState state;
            if (!m_stage.Frame(frame, state)) return Fail(error, "the host gave no frame");
            // The frame is rendered right after the host logs the command.
            long long capturedMs = -1;
            std::vector<std::wstring> lines = ReadLog();
            for (size_t l = lines.size(); l-- > 0;)
                if (lines[l].find(L"host: command frame") != std::wstring::npos) {
                    capturedMs = ClockMs(lines[l]);
                    break;
                }
            const double centre = PatternBlockPosition(frame, ItemOf(state));
            if (capturedMs < 0 || centre < 0 || !ShowsPattern(frame, ItemOf(state))) continue;
            // The block is an eighth of the width; its left edge crosses the
            // other seven eighths once every 4 s of the phone's clock.
            const double stampMs = (centre - 1.0 / 16) / (7.0 / 8) * kClockPeriodMs;
            double behind = std::fmod(static_cast<double>(capturedMs % kClockPeriodMs) - stampMs, kClockPeriodMs);
            if (behind < 0) behind += kClockPeriodMs;
            behindMs.push_back(behind);
            Sleep(137);  // off the pictures' 33 ms beat
        }
        if (behindMs.size() < static_cast<size_t>(samples) / 2) return Fail(error, "too few frames could be read");
        // "断开": the rounds begin with nobody on air.
        if (!WaitForLinkedRow() || !ClickOperateButton(nullptr, ms)) return Fail(error, "\"断开\" was not clicked");
        if (!WaitForCaption(0) || !WaitForFrame(ShowsPlaceholder)) return Fail(error, "the guest did not go");
        return true;
    }

    void Stop() { m_stage.Stop(); }
    std::wstring Folder() const { return m_stage.Folder(); }
    std::wstring LogTail() const { return m_stage.HostLogTail(30); }

private:
    static const long long kClockPeriodMs = 4000;

    // "HH:MM:SS.mmm host: ..." -> milliseconds of the day; -1 when unreadable.
    static long long ClockMs(const std::wstring& line) {
        unsigned h = 0, m = 0, sec = 0, ms = 0;
        if (swscanf(line.c_str(), L"%u:%u:%u.%u", &h, &m, &sec, &ms) != 4) return -1;
        return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
    }

    static bool Fail(std::string& error, const char* why) {
        error = why;
        return false;
    }

    std::vector<std::wstring> ReadLog() const {
        std::vector<std::wstring> lines;
        std::wistringstream in(m_stage.HostLogTail(1000000));
        for (std::wstring line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    size_t LogLines() const { return ReadLog().size(); }

    // The time of day a log file line was written, in ms ("hh:mm:ss.mmm " in front).
    static bool StampOf(const std::wstring& line, double& ms) {
        unsigned h = 0, m = 0, sec = 0, milli = 0;
        if (swscanf(line.c_str(), L"%2u:%2u:%2u.%3u ", &h, &m, &sec, &milli) != 4) return false;
        ms = ((h * 60.0 + m) * 60.0 + sec) * 1000.0 + milli;
        return true;
    }

    // The time from log line `from` to the first later one that contains `what`.
    bool MsFromLineTo(size_t from, const wchar_t* what, double& ms) {
        const std::vector<std::wstring> lines = ReadLog();
        double start = 0, end = 0;
        if (from >= lines.size() || !StampOf(lines[from], start)) return false;
        for (size_t i = from + 1; i < lines.size(); ++i) {
            if (lines[i].find(what) == std::wstring::npos || !StampOf(lines[i], end)) continue;
            if (end < start) end += 24 * 3600 * 1000.0;  // past midnight
            ms = end - start;
            return true;
        }
        return false;
    }

    // The tick at the end of the first line after `from` that contains `what`.
    bool WaitForLog(const wchar_t* what, size_t from, DWORD* tick = nullptr, size_t* at = nullptr) {
        return WaitFor(
            [&]() {
                std::vector<std::wstring> lines = ReadLog();
                for (size_t i = from; i < lines.size(); ++i) {
                    if (lines[i].find(what) == std::wstring::npos) continue;
                    size_t mark = lines[i].find(L"tick ");
                    if (tick && mark != std::wstring::npos)
                        *tick = std::wcstoul(lines[i].c_str() + mark + 5, nullptr, 10);
                    if (at) *at = i;
                    return true;
                }
                return false;
            },
            kStepLimitMs, 20);
    }

    // The pointer comes onto the first row from the foot of the list, as a
    // person's does, and clicks its button; `ms` is the time from that click
    // to the host's log line `outcome`; `at` gets the click's line.
    bool ClickOperateButton(const wchar_t* outcome, double& ms, size_t* at = nullptr) {
        HostState state;
        if (!m_stage.State(state)) return false;
        std::vector<double> console = NumbersOf(state, L"console");
        if (console.size() != 4) return false;
        CConsoleLayout layout(static_cast<int>(console[2] - console[0]), static_cast<int>(console[3] - console[1]));
        size_t from = LogLines();
        Click(POINT{layout.Width() / 2, layout.Height() - 12});
        size_t parked = 0;
        if (!WaitForLog(L"host: input click", from, nullptr, &parked)) return false;
        Click(layout.OperateButton(0));
        DWORD clicked = 0, seen = 0;
        size_t clickLine = 0;
        if (!WaitForLog(L"host: input click", parked + 1, &clicked, &clickLine)) return false;
        if (!outcome) return true;  // the click alone
        if (!WaitForLog(outcome, clickLine + 1, &seen)) return false;
        ms = static_cast<double>(static_cast<DWORD>(seen - clicked));
        if (at) *at = clickLine;
        return true;
    }

    void Click(const POINT& at) {
        m_stage.Command(L"click console " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y));
    }

    bool WaitForCaption(int rows) {
        std::wstring wanted = L"连线申请人(" + std::to_wstring(rows) + L")";
        HostState state;
        return WaitFor([&]() { return m_stage.State(state) && state[L"caption"] == wanted; }, kStepLimitMs, 200);
    }

    bool WaitForFrame(bool (*shows)(const Picture&, const ItemView&)) {
        Picture frame;
        HostState state;
        return WaitFor([&]() { return m_stage.Frame(frame, state) && shows(frame, ItemOf(state)); }, kStepLimitMs, 200);
    }

    bool WaitForLinkedRow() {
        return WaitFor(
            [&]() {
                Picture window;
                HostState state;
                if (!m_stage.Screenshot(window, state)) return false;
                std::vector<double> frame = NumbersOf(state, L"window");
                std::vector<double> console = NumbersOf(state, L"console");
                if (frame.size() != 4 || console.size() != 4) return false;
                CConsoleLayout layout(static_cast<int>(console[2] - console[0]),
                                      static_cast<int>(console[3] - console[1]));
                RECT cell = layout.StatusCell(0);
                OffsetRect(&cell, static_cast<int>(console[0] - frame[0]), static_cast<int>(console[1] - frame[1]));
                return InkLikeness(CellInk(window, cell, kGreen), ReferenceInk(L"[连线中]")) >= kSameText;
            },
            kStepLimitMs, 200);
    }

    CStage m_stage;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    std::string transport = "mjpeg";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--transport" && i + 1 < argc) transport = argv[++i];
        else rounds = std::atoi(argv[i]);
    }
    if (rounds < 1 || (transport != "mjpeg" && transport != "rtmp" && transport != "http-flv" && transport != "hls")) {
        std::fprintf(stderr, "usage: latency_bench.exe [ROUNDS] [--transport mjpeg|rtmp|http-flv|hls]\n");
        return 2;
    }
    CLatencyBench bench;
    std::string error;
    std::printf("latency: the guest's stream by %s\n", transport.c_str());
    if (!bench.Start(transport, error)) {
        std::printf("latency: cannot start: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    // First how far behind live the phone's pictures run, then the rounds.
    if (transport != "mjpeg") {
        std::vector<double> behind;
        if (!bench.BehindLive(30, behind, error)) {
            std::printf("latency: behind live could not be measured: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf(
                "latency: behind live (phone's clock -> host's output), %u frames   median %6.0f ms   "
                "worst %6.0f ms\n",
                static_cast<unsigned>(behind.size()), Median(behind), *std::max_element(behind.begin(), behind.end()));
        }
        std::fflush(stdout);
    }
    std::vector<double> connects, disconnects, linkedRows, goneRows;
    // The same pauses in every run, spread evenly over the poll's 5000 ms
    // period (steps of the golden ratio).
    for (int i = 1; i <= rounds && status == 0; ++i) {
        const double step = i * 0.6180339887;
        const DWORD pauseMs = static_cast<DWORD>((step - static_cast<int>(step)) * 5000);
        double connectMs = 0, disconnectMs = 0, linkedRowMs = 0, goneRowMs = 0;
        if (!bench.Round(pauseMs, connectMs, disconnectMs, linkedRowMs, goneRowMs, error)) {
            std::printf("latency: round %d failed: %s\nhost log (last lines):\n%s", i, error.c_str(),
                        Utf8(bench.LogTail()).c_str());
            status = 1;
            break;
        }
        connects.push_back(connectMs);
        disconnects.push_back(disconnectMs);
        linkedRows.push_back(linkedRowMs);
        goneRows.push_back(goneRowMs);
        std::printf(
            "latency: round %2d  (clicked %4lu ms after the row came)  接入 -> guest picture %6.0f ms   "
            "断开 -> placeholder %6.0f ms\n",
            i, static_cast<unsigned long>(pauseMs), connectMs, disconnectMs);
        std::printf("latency: round %2d  接入 -> row \"[连线中]\" %6.0f ms   断开 -> row gone %6.0f ms\n", i,
                    linkedRowMs, goneRowMs);
        std::fflush(stdout);
    }
    if (!connects.empty()) {
        std::printf("latency: %u rounds, frames every 33 ms\n", static_cast<unsigned>(connects.size()));
        std::printf("latency: 接入 -> first guest picture   median %6.0f ms   worst %6.0f ms\n", Median(connects),
                    *std::max_element(connects.begin(), connects.end()));
        std::printf("latency: 断开 -> placeholder back      median %6.0f ms   worst %6.0f ms\n", Median(disconnects),
                    *std::max_element(disconnects.begin(), disconnects.end()));
        std::printf("latency: 接入 -> row \"[连线中]\"          median %6.0f ms   worst %6.0f ms\n", Median(linkedRows),
                    *std::max_element(linkedRows.begin(), linkedRows.end()));
        std::printf("latency: 断开 -> row gone              median %6.0f ms   worst %6.0f ms\n", Median(goneRows),
                    *std::max_element(goneRows.begin(), goneRows.end()));
    }
    std::printf("latency: logs and pictures in %s\n", Utf8(bench.Folder()).c_str());
    bench.Stop();
    return status;
}
