/*
 * Drives a service and a host through the stage and turns what they show into answers a test can
 * assert on. Setup starts the stage and waits for the switch; the tests then apply viewers, click,
 * and poll host pictures, host state and the service's request log until a condition holds or time
 * runs out. A sequence number taken before an action separates the requests it caused from earlier
 * ones. Console points stay in console coordinates for clicks and are shifted by the shot's origin
 * only for reading pixels.
 */
#include "RoadFixture.h"

#include "FormBody.h"

#include <cstdio>

namespace e2e {
namespace {

// Uses the same order and "name=value " form as ExpectedText, so the two halves of a failure
// message can be compared by eye. A field absent from the report prints as an empty value.
std::string ReportText(const Json::Value& fields) {
    std::string text;
    for (const char* name : PlacementFields()) text += std::string(name) + "=" + fields[name].asString() + " ";
    return text;
}

std::string ExpectedText(const std::array<int, 10>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += std::string(PlacementFields()[i]) + "=" + std::to_string(values[i]) + " ";
    return text;
}

}  // namespace

// The doubles are narrowed to float here because ExpectedPlacement works in single precision;
// keeping doubles could truncate to a different whole number.
PlacementInputs InputsOf(const HostState& state) {
    ItemView item = ItemOf(state);
    std::vector<double> output = NumbersOf(state, L"output");
    PlacementInputs in;
    in.width = static_cast<float>(item.nativeWidth);
    in.height = static_cast<float>(item.nativeHeight);
    in.x = static_cast<float>(item.x);
    in.y = static_cast<float>(item.y);
    in.cx = static_cast<float>(item.cx);
    in.cy = static_cast<float>(item.cy);
    in.left = static_cast<float>(item.crop[0]);
    in.top = static_cast<float>(item.crop[1]);
    in.right = static_cast<float>(item.crop[2]);
    in.bottom = static_cast<float>(item.crop[3]);
    in.scale = 1;  // the host's output scale
    // Without exactly two numbers the output size stays 0 by 0.
    if (output.size() == 2) {
        in.outputWidth = static_cast<int>(output[0]);
        in.outputHeight = static_cast<int>(output[1]);
    }
    return in;
}

void RoadTest::SetUp() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '-';  // a test of a table: "Name/case"
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(m_stage.Start(std::wstring(name.begin(), name.end()), error, Transport())) << error;
    ASSERT_TRUE(WaitFor([&]() { return m_stage.Video()["switch"].asInt() == 1; }, kSeenLimitMs))
        << "the service never saw the switch on";
}

void RoadTest::TearDown() {
    if (HasFailure()) {
        std::printf("pictures and logs: %s\nhost log (last lines):\n%s\n", Utf8(m_stage.Folder()).c_str(),
                    Utf8(m_stage.HostLogTail(40)).c_str());
        // What reached the service, to tell a request never sent from one never answered.
        const Json::Value requests = m_stage.Requests(0, "");
        std::printf("service's last requests (%u in all):\n", requests.size());
        // The index is unsigned, so the size is tested before subtracting: 57 requests start at
        // 37, while 20 or fewer start at 0 instead of wrapping.
        for (Json::ArrayIndex i = requests.size() > 20 ? requests.size() - 20 : 0; i < requests.size(); ++i) {
            const Json::Value& r = requests[i];
            std::printf("  #%lld +%lld ms %s %s -> %d rs %d %s\n", r["seq"].asInt64(), r["elapsed_ms"].asInt64(),
                        r["method"].asString().c_str(), r["path"].asString().c_str(), r["status"].asInt(),
                        r["rs"].asInt(), r["parse_error"].asString().c_str());
        }
    }
    m_stage.Stop();
}

void RoadTest::Apply(const char* id, const std::wstring& nickname, int speed) {
    // The nickname is encoded because a raw "&" or "=" in it would split the form body.
    ServiceReply reply = m_stage.Post("/control/apply", std::string("tavrel_id=") + id +
                                                            "&nickname=" + PercentEncode(Utf8(nickname)) +
                                                            "&speed=" + std::to_string(speed));
    // This leaves Apply only; the calling test goes on.
    ASSERT_EQ(reply.Rs(), 1) << "the service refused the viewer " << id;
}

bool RoadTest::WaitForCaption(int rows) {
    std::wstring wanted = L"连线申请人(" + std::to_wstring(rows) + L")";
    HostState state;
    return WaitFor([&]() { return m_stage.State(state) && state[L"caption"] == wanted; }, kSeenLimitMs, 500);
}

// On false the shot may be half updated, so its contents are not to be used. With the window's
// corner at (100, 50) and a console of 900, 80, 1300, 680, the origin is (800, 30) and the layout
// 400 by 600.
bool RoadTest::Shoot(ConsoleShot& shot) {
    if (!m_stage.Screenshot(shot.window, shot.state)) return false;
    std::vector<double> window = NumbersOf(shot.state, L"window");
    std::vector<double> console = NumbersOf(shot.state, L"console");
    if (window.size() != 4 || console.size() != 4) return false;
    shot.origin = {static_cast<LONG>(console[0] - window[0]), static_cast<LONG>(console[1] - window[1])};
    shot.layout = CConsoleLayout(static_cast<int>(console[2] - console[0]), static_cast<int>(console[3] - console[1]));
    return true;
}

double RoadTest::Likeness(const ConsoleShot& shot, const RECT& cell, const RowText& want, DWORD* strongest) {
    Ink seen = CellInk(shot.window, shot.InPicture(cell), want.colour);
    if (strongest) *strongest = seen.strongest;
    return InkLikeness(seen, ReferenceInk(want.text));
}

// Asserts nothing, so it can be polled inside WaitFor; the bandwidth and the exact colour are left
// to ExpectRow.
bool RoadTest::RowShows(const ConsoleShot& shot, int row, const RowText& name, const RowText& status) {
    return Likeness(shot, shot.layout.NameCell(row), name) >= kSameText &&
           Likeness(shot, shot.layout.StatusCell(row), status) >= kSameText;
}

void RoadTest::ExpectRow(const ConsoleShot& shot, int row, const RowText& name, const RowText& speed,
                         const RowText& status) {
    SCOPED_TRACE("row " + std::to_string(row));
    const CConsoleLayout& l = shot.layout;
    EXPECT_GE(Likeness(shot, l.NameCell(row), name), kSameText) << Utf8(name.text);
    EXPECT_GE(Likeness(shot, l.SpeedCell(row), speed), kSameText) << Utf8(speed.text);
    DWORD strongest = 0;
    EXPECT_GE(Likeness(shot, l.StatusCell(row), status, &strongest), kSameText) << Utf8(status.text);
    // Shape likeness does not settle the colour, so the strongest pixel is checked too. For
    // kGreen, red 30 accepts 6 to 54, which rules out kGrey's 150.
    EXPECT_TRUE(Near(strongest, status.colour, 24))
        << Utf8(status.text) << " drawn in " << std::hex << strongest << " instead of " << status.colour;
}

void RoadTest::Click(const POINT& at) {
    m_stage.Command(L"click console " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y));
}

void RoadTest::ParkPointer(const ConsoleShot& shot) {
    // This is a real click, not just a move; a 400 by 600 console gets it at (200, 588).
    Click(POINT{shot.layout.Width() / 2, shot.layout.Height() - 12});
}

void RoadTest::ClickOperateButton(const ConsoleShot& shot, int row) {
    ParkPointer(shot);
    Click(shot.layout.OperateButton(row));
}

Json::Value RoadTest::WaitForRequest(long long since, const std::string& path,
                                     const std::vector<std::pair<std::string, std::string>>& fields) {
    Json::Value found;
    WaitFor(
        [&]() {
            for (const Json::Value& request : m_stage.Requests(since, path)) {
                bool all = true;
                // An empty list matches the first request to the path. A missing field reads as an
                // empty string, so it fails against any non-empty value.
                for (const auto& f : fields) all = all && request["fields"][f.first].asString() == f.second;
                if (all) {
                    found = request;
                    return true;
                }
            }
            return false;
        },
        kSeenLimitMs, 300);
    return found;
}

// The frame and item come from the same capture, and after a timeout they hold the last one taken.
bool RoadTest::WaitForFrame(const std::function<bool(const Picture&, const ItemView&)>& shows, Picture& frame,
                            ItemView& item) {
    HostState state;
    return WaitFor(
        [&]() {
            if (!m_stage.Frame(frame, state)) return false;
            item = ItemOf(state);
            return shows(frame, item);
        },
        kSeenLimitMs, 400);
}

bool RoadTest::ShowsPattern(const Picture& frame, const ItemView& item) {
    BarCount bars = CountPatternBars(frame, item);
    // The minimum of 8 keeps a picture with no visible bars from passing as 0 equal to 0.
    return bars.visible >= 8 && bars.matching == bars.visible;
}

bool RoadTest::WaitForMovingPattern() {
    double first = -1;
    return WaitFor(
        [&]() {
            Picture frame;
            HostState state;
            if (!m_stage.Frame(frame, state)) return false;
            ItemView item = ItemOf(state);
            double at = PatternBlockPosition(frame, item);
            if (!ShowsPattern(frame, item) || at < 0) return false;
            // The first full pattern only sets the reference, so success takes at least two
            // pictures: 0.25 is stored, another 0.25 keeps waiting, 0.31 succeeds.
            if (first < 0) first = at;
            return at != first;
        },
        kSeenLimitMs, 300);
}

bool RoadTest::WaitForPlacementReport(long long since, const HostState& state, std::string& last) {
    std::array<int, 10> expected = ExpectedPlacement(InputsOf(state));
    last = "none (expected " + ExpectedText(expected) + ")";
    return WaitFor(
        [&]() {
            Json::Value reports = m_stage.Requests(since, "/pcapi/childvideowindowinfo.php");
            if (reports.empty()) return false;
            // Only the newest report counts, so intermediate ones sent during a drag cannot fail
            // the wait.
            const Json::Value& fields = reports[reports.size() - 1]["fields"];
            // Refreshed before comparing, so a timeout leaves the latest mismatch for the caller's
            // message.
            last = ReportText(fields) + "(expected " + ExpectedText(expected) + ")";
            for (size_t i = 0; i < expected.size(); ++i)
                if (fields[PlacementFields()[i]].asString() != std::to_string(expected[i])) return false;
            return true;
        },
        20000, 300);
}

}  // namespace e2e
