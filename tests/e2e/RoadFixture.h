// The fixture of the end-to-end tests: a stage per test (service and host,
// the plug-in's switch on), the streamer's mouse on the console, and the
// readings of what the console, the scene and the service show.
#pragma once

#include "ConsoleLayout.h"
#include "PlacementReport.h"
#include "Stage.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Things the plug-in does within a poll period or two (5 s each); generous
// for a loaded machine, but bounded.
const DWORD kSeenLimitMs = 45000;

const DWORD kNameColour = 0x323232;
const DWORD kGrey = 0x969696;
const DWORD kGreen = 0x1E9E49;

// A cell shows a text when its ink has the reference's shape this closely;
// the statuses "[申请中]" and "[连线中]" share their brackets and last sign and
// stay well below it.
const double kSameText = 0.9;

using testing_support::Utf8;

// The console as the window picture shows it.
struct ConsoleShot {
    Picture window;
    HostState state;
    POINT origin = {0, 0};  // the console's top-left corner in the picture
    CConsoleLayout layout{0, 0};

    RECT InPicture(const RECT& r) const {
        return RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }
};

struct RowText {
    std::wstring text;
    DWORD colour;
};

PlacementInputs InputsOf(const HostState& state);

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // How the service hands out the guest's stream (see CStage::Start).
    virtual std::string Transport() const { return "mjpeg"; }

    // A simulated viewer applies.
    void Apply(const char* id, const std::wstring& nickname, int speed);
    // The host's caption counts `rows` applicant rows.
    bool WaitForCaption(int rows);
    bool Shoot(ConsoleShot& shot);

    static double Likeness(const ConsoleShot& shot, const RECT& cell, const RowText& want, DWORD* strongest = nullptr);
    static bool RowShows(const ConsoleShot& shot, int row, const RowText& name, const RowText& status);
    // Name, bandwidth and status of one row, each in its cell and colour.
    static void ExpectRow(const ConsoleShot& shot, int row, const RowText& name, const RowText& speed,
                          const RowText& status);

    void Click(const POINT& consolePoint);
    // The pointer leaves the rows for the empty foot of the list, so that
    // every row shows its status rather than its button.
    void ParkPointer(const ConsoleShot& shot);
    // As a person does it: the pointer comes onto the row from elsewhere, the
    // row shows its button under it, and the button is clicked. (A row that
    // appears under a resting pointer has not seen it enter.)
    void ClickOperateButton(const ConsoleShot& shot, int row);

    // The first request to `path` after `since` whose decoded fields include
    // `fields`; null when none came in time.
    Json::Value WaitForRequest(long long since, const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& fields);

    bool WaitForFrame(const std::function<bool(const Picture&, const ItemView&)>& shows, Picture& frame,
                      ItemView& item);
    static bool ShowsPattern(const Picture& frame, const ItemView& item);
    // Pictures keep coming: the pattern's moving block is seen at more than one place.
    bool WaitForMovingPattern();
    // The last window-info report after `since` carries what the settings in
    // `state` give; `last` describes it.
    bool WaitForPlacementReport(long long since, const HostState& state, std::string& last);

    CStage m_stage;
};

}  // namespace e2e
