// The road of one connect, run for real: live-service.exe with simulated
// viewers and velaro-host.exe with the plug-in, as two processes on loopback.
// The streamer's clicks are real mouse input through the host's control file;
// what the console and the scene show is read from the host's pictures.
#include "RoadFixture.h"

namespace e2e {
namespace {

// How long a click that must send nothing is watched.
const DWORD kQuietMs = 2000;

TEST_F(RoadTest, AViewerIsConnectedPlacedAndDisconnected) {
    // Nobody on air: the placeholder.
    Picture frame;
    HostState state;
    ASSERT_TRUE(m_stage.Frame(frame, state));
    const ItemView before = ItemOf(state);
    EXPECT_TRUE(ShowsPlaceholder(frame, before));
    EXPECT_EQ(CountPatternBars(frame, before).matching, 0);

    Apply("30001", L"小明", 64);
    Apply("30002", L"Alice", 128);
    ASSERT_TRUE(WaitForCaption(2)) << "the applicants' rows did not appear";
    ConsoleShot shot;
    ASSERT_TRUE(Shoot(shot));
    ExpectRow(shot, 0, {L"小明", kNameColour}, {L"512 kb/s", kGrey}, {L"[申请中]", kGrey});
    ExpectRow(shot, 1, {L"Alice", kNameColour}, {L"1024 kb/s", kGrey}, {L"[申请中]", kGrey});
    EXPECT_LT(Likeness(shot, shot.layout.StatusCell(0), {L"[连线中]", kGrey}), kSameText)
        << "the reading cannot tell the statuses apart";

    // The pointer goes onto the second row, which shows its "接入", and clicks it.
    long long mark = m_stage.LastSeq();
    ClickOperateButton(shot, 1);
    Json::Value connect = WaitForRequest(mark, "/pcapi/modifyapplystatus.php",
                                         {{"operation", "1"}, {"apply_tavrel_id", "30002"}});
    ASSERT_FALSE(connect.isNull()) << "the click sent no connect";
    EXPECT_EQ(connect["rs"].asInt(), 1);
    ParkPointer(shot);

    // Linked: his row goes to the top with the linked status in green.
    ASSERT_TRUE(WaitFor(
        [&]() {
            return Shoot(shot) && RowShows(shot, 0, {L"Alice", kNameColour}, {L"[连线中]", kGreen});
        },
        kSeenLimitMs, 500))
        << "the linked guest's row is not at the top";
    ExpectRow(shot, 0, {L"Alice", kNameColour}, {L"1024 kb/s", kGrey}, {L"[连线中]", kGreen});
    ExpectRow(shot, 1, {L"小明", kNameColour}, {L"512 kb/s", kGrey}, {L"[申请中]", kGrey});

    // His camera's pattern where the placeholder was.
    ItemView item;
    ASSERT_TRUE(WaitForFrame(ShowsPattern, frame, item)) << "the guest's picture did not appear in the scene";
    EXPECT_EQ(item.x, before.x);
    EXPECT_EQ(item.y, before.y);
    EXPECT_FALSE(ShowsPlaceholder(frame, item));
    EXPECT_EQ(m_stage.Video()["child_owner"].asString(), "30002");

    // The streamer drags the picture and Alt-drags its left edge: the service
    // hears of each change.
    const std::array<int, 10> linkedPlacement = ExpectedPlacement(InputsOf(state));
    mark = m_stage.LastSeq();
    RECT shown = item.Visible();
    POINT middle = {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    m_stage.Command(L"drag output " + std::to_wstring(middle.x) + L" " + std::to_wstring(middle.y) + L" " +
                    std::to_wstring(middle.x - 300) + L" " + std::to_wstring(middle.y - 200));
    m_stage.Command(L"wait 300");
    ASSERT_TRUE(m_stage.State(state));
    ItemView moved = ItemOf(state);
    EXPECT_NEAR(moved.x, item.x - 300, 3);
    EXPECT_NEAR(moved.y, item.y - 200, 3);
    shown = moved.Visible();
    int edgeY = (shown.top + shown.bottom) / 2;
    m_stage.Command(L"drag output " + std::to_wstring(shown.left + 1) + L" " + std::to_wstring(edgeY) + L" " +
                    std::to_wstring(shown.left + 61) + L" " + std::to_wstring(edgeY) + L" alt");
    m_stage.Command(L"wait 300");
    ASSERT_TRUE(m_stage.State(state));
    EXPECT_GT(ItemOf(state).crop[0], 0) << "the Alt-drag did not crop";
    // The drag's end is reported with nothing more from the streamer, also when
    // it came while an earlier report was on its way.
    std::string last;
    EXPECT_TRUE(WaitForPlacementReport(mark, state, last)) << last;
    Json::Value reports = m_stage.Requests(mark, "/pcapi/childvideowindowinfo.php");
    ASSERT_GE(reports.size(), 2u) << "each drag reports its placement";
    for (const Json::Value& report : reports) EXPECT_EQ(report["rs"].asInt(), 1);
    EXPECT_NE(reports[0]["fields"]["location_in_parent_x"].asString(), std::to_string(linkedPlacement[0]))
        << "the first report after the drag began still has the old place";

    // Exact placements, one change at a time: an odd size, fractions, all four margins.
    for (const wchar_t* change : {L"move 123.5 77.25", L"resize 403 227", L"crop 40 30 60 21"}) {
        SCOPED_TRACE(Utf8(change));
        mark = m_stage.LastSeq();
        m_stage.Command(change);
        m_stage.Command(L"wait 200");
        ASSERT_TRUE(m_stage.State(state));
        EXPECT_TRUE(WaitForPlacementReport(mark, state, last)) << last;
    }
    EXPECT_EQ(ExpectedPlacement(InputsOf(state)), (std::array<int, 10>{123, 77, 402, 226, 25, 18, 340, 194, 1280, 720}))
        << "the settings are not what the commands made them";

    // "断开" on the guest's row (the top one): he leaves the air and the
    // placeholder comes back where his picture was.
    mark = m_stage.LastSeq();
    ASSERT_TRUE(Shoot(shot));
    ClickOperateButton(shot, 0);
    Json::Value disconnect = WaitForRequest(mark, "/pcapi/modifyapplystatus.php",
                                            {{"operation", "3"}, {"apply_tavrel_id", "30002"}});
    ASSERT_FALSE(disconnect.isNull()) << "the click sent no disconnect";
    EXPECT_EQ(disconnect["rs"].asInt(), 1);
    EXPECT_TRUE(WaitForFrame(ShowsPlaceholder, frame, item)) << "the placeholder did not come back";
    EXPECT_EQ(CountPatternBars(frame, item).matching, 0);
    EXPECT_TRUE(WaitFor([&]() { return m_stage.Video()["child_video"].asInt() == 1; }, kSeenLimitMs));
    EXPECT_TRUE(WaitForCaption(1)) << "the disconnected guest's row stayed";
}

TEST_F(RoadTest, ASecondViewerReplacesTheFirstAndADroppedStreamComesBack) {
    Apply("30001", L"小明", 64);
    ASSERT_TRUE(WaitForCaption(1));
    ConsoleShot shot;
    ASSERT_TRUE(Shoot(shot));
    long long mark = m_stage.LastSeq();
    ClickOperateButton(shot, 0);
    ASSERT_FALSE(
        WaitForRequest(mark, "/pcapi/modifyapplystatus.php", {{"operation", "1"}, {"apply_tavrel_id", "30001"}})
            .isNull());
    Picture frame;
    ItemView item;
    ASSERT_TRUE(WaitForFrame(ShowsPattern, frame, item)) << "the first guest's picture did not appear";

    // "接入" on the second viewer while the first is on air asks first.
    Apply("30002", L"Alice", 128);
    ASSERT_TRUE(WaitForCaption(2));
    ASSERT_TRUE(Shoot(shot));
    ExpectRow(shot, 1, {L"Alice", kNameColour}, {L"1024 kb/s", kGrey}, {L"[申请中]", kGrey});
    mark = m_stage.LastSeq();
    ClickOperateButton(shot, 1);
    Sleep(kQuietMs);
    EXPECT_TRUE(m_stage.Requests(mark, "/pcapi/modifyapplystatus.php").empty())
        << "a request went out before the prompt";
    ASSERT_TRUE(Shoot(shot));
    POINT confirm = shot.layout.ConfirmButton();
    DWORD button = shot.window.At(shot.origin.x + confirm.x - 40, shot.origin.y + confirm.y);
    EXPECT_GT(static_cast<int>(button & 0xFF), static_cast<int>((button >> 16) & 0xFF) + 40)
        << "no prompt with its blue confirm button: " << std::hex << button;

    // Confirmed: the first guest is disconnected before the second is connected.
    Click(confirm);
    Json::Value connect = WaitForRequest(mark, "/pcapi/modifyapplystatus.php",
                                         {{"operation", "1"}, {"apply_tavrel_id", "30002"}});
    ASSERT_FALSE(connect.isNull()) << "the confirmed replacement sent no connect";
    ParkPointer(shot);
    Json::Value modifications = m_stage.Requests(mark, "/pcapi/modifyapplystatus.php");
    ASSERT_GE(modifications.size(), 2u);
    EXPECT_EQ(modifications[0]["fields"]["operation"].asString(), "3");
    EXPECT_EQ(modifications[0]["fields"]["apply_tavrel_id"].asString(), "30001");
    EXPECT_LT(modifications[0]["seq"].asInt64(), connect["seq"].asInt64());
    EXPECT_TRUE(WaitFor([&]() { return m_stage.Video()["child_owner"].asString() == "30002"; }, kSeenLimitMs));
    ASSERT_TRUE(WaitFor(
        [&]() {
            return Shoot(shot) && RowShows(shot, 0, {L"Alice", kNameColour}, {L"[连线中]", kGreen});
        },
        kSeenLimitMs, 500));
    EXPECT_TRUE(WaitForCaption(1)) << "the replaced guest's row stayed";
    EXPECT_FALSE(WaitForRequest(mark, "/stream/80001/30002.mjpg", {}).isNull())
        << "the new guest's stream was not played";
    EXPECT_TRUE(WaitForMovingPattern()) << "the new guest's picture did not appear";

    // The stream breaks off, or stops sending: the player gives up on it, the
    // next video-info poll hands the address again and the pictures return.
    for (const char* mode : {"break", "stall"}) {
        SCOPED_TRACE(mode);
        mark = m_stage.LastSeq();
        ServiceReply drop = m_stage.Post("/control/drop-stream", std::string("mode=") + mode);
        ASSERT_EQ(drop.Rs(), 1);
        Json::Value drops = m_stage.Requests(mark, "/control/drop-stream");
        ASSERT_EQ(drops.size(), 1u);
        long long dropped = drops[0]["seq"].asInt64();
        Json::Value replay = WaitForRequest(dropped, "/stream/80001/30002.mjpg", {});
        ASSERT_FALSE(replay.isNull()) << "the guest's stream was not played again";
        Json::Value polls = m_stage.Requests(dropped, "/pcapi/getvideoinfo.php");
        ASSERT_FALSE(polls.empty());
        EXPECT_LT(polls[0]["seq"].asInt64(), replay["seq"].asInt64()) << "played again before a video-info poll";
        EXPECT_TRUE(WaitForMovingPattern()) << "the pictures did not come back";
    }
}

// The keys go out as a person's through the system's input queue to whichever
// window has the keyboard; the host's state says which one that is.
TEST_F(RoadTest, TheStreamerWorksTheConsoleFromTheKeyboard) {
    Apply("30001", L"小明", 64);
    Apply("30002", L"Alice", 128);
    ASSERT_TRUE(WaitForCaption(2));
    ConsoleShot shot;
    ASSERT_TRUE(Shoot(shot));
    HostState state;
    auto focusIs = [&](const wchar_t* where) {
        return WaitFor([&]() { return m_stage.State(state) && state[L"focus"] == where; }, kSeenLimitMs, 200);
    };
    // A click on the console gives it the keyboard; Tab hands it to the host and back.
    ParkPointer(shot);
    ASSERT_TRUE(focusIs(L"console")) << Utf8(state[L"focus"]);
    m_stage.Command(L"key tab");
    ASSERT_TRUE(focusIs(L"host")) << Utf8(state[L"focus"]);
    m_stage.Command(L"key tab");
    ASSERT_TRUE(focusIs(L"console")) << Utf8(state[L"focus"]);

    // Down selects the first row, Enter connects him.
    long long mark = m_stage.LastSeq();
    m_stage.Command(L"key down enter");
    ASSERT_FALSE(
        WaitForRequest(mark, "/pcapi/modifyapplystatus.php", {{"operation", "1"}, {"apply_tavrel_id", "30001"}})
            .isNull())
        << "Enter on the selected row sent no connect";
    // The selection moves to Alice: 小明's row shows his status again, linked.
    m_stage.Command(L"key down");
    ASSERT_TRUE(WaitFor(
        [&]() {
            return Shoot(shot) && RowShows(shot, 0, {L"小明", kNameColour}, {L"[连线中]", kGreen});
        },
        kSeenLimitMs, 500));

    // Enter on Alice asks first; Escape is "取消" and sends nothing.
    const POINT confirm = shot.layout.ConfirmButton();
    auto promptShown = [&]() {
        if (!Shoot(shot)) return false;
        DWORD button = shot.window.At(shot.origin.x + confirm.x - 40, shot.origin.y + confirm.y);
        return static_cast<int>(button & 0xFF) > static_cast<int>((button >> 16) & 0xFF) + 40;  // its blue "确定"
    };
    mark = m_stage.LastSeq();
    m_stage.Command(L"key enter");
    ASSERT_TRUE(WaitFor(promptShown, kSeenLimitMs, 300)) << "no replace prompt";
    m_stage.Command(L"key escape");
    ASSERT_TRUE(WaitFor([&]() { return !promptShown(); }, kSeenLimitMs, 300)) << "Escape left the prompt open";
    Sleep(kQuietMs);
    EXPECT_TRUE(m_stage.Requests(mark, "/pcapi/modifyapplystatus.php").empty()) << "a cancelled prompt sent a request";

    // Enter again, and Enter in the prompt confirms: 小明 goes, Alice comes.
    m_stage.Command(L"key enter");
    ASSERT_TRUE(WaitFor(promptShown, kSeenLimitMs, 300));
    m_stage.Command(L"key enter");
    Json::Value connect = WaitForRequest(mark, "/pcapi/modifyapplystatus.php",
                                         {{"operation", "1"}, {"apply_tavrel_id", "30002"}});
    ASSERT_FALSE(connect.isNull()) << "the confirmed replacement sent no connect";
    Json::Value modifications = m_stage.Requests(mark, "/pcapi/modifyapplystatus.php");
    ASSERT_GE(modifications.size(), 2u);
    EXPECT_EQ(modifications[0]["fields"]["operation"].asString(), "3");
    EXPECT_EQ(modifications[0]["fields"]["apply_tavrel_id"].asString(), "30001");

    // Away from the console its selection is not drawn: Alice's row shows her linked.
    m_stage.Command(L"key tab");
    ASSERT_TRUE(focusIs(L"host"));
    ASSERT_TRUE(WaitFor(
        [&]() {
            return Shoot(shot) && RowShows(shot, 0, {L"Alice", kNameColour}, {L"[连线中]", kGreen});
        },
        kSeenLimitMs, 500));
    // Back in the console, Enter on her row disconnects her.
    mark = m_stage.LastSeq();
    m_stage.Command(L"key tab enter");
    ASSERT_FALSE(
        WaitForRequest(mark, "/pcapi/modifyapplystatus.php", {{"operation", "3"}, {"apply_tavrel_id", "30002"}})
            .isNull())
        << "Enter on the guest's row sent no disconnect";
    EXPECT_TRUE(WaitFor([&]() { return m_stage.Video()["child_video"].asInt() == 1; }, kSeenLimitMs));
}

}  // namespace
}  // namespace e2e
