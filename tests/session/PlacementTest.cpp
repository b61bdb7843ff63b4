// The placement report: its ten values, when it is due and its log line.
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include <cmath>
#include <limits>

#include "LinkPlacement.h"

namespace {

const char kWindowInfo[] = "childvideowindowinfo.php";

PlacementRecord Record(int width, int height, float x, float y, float cx, float cy, float l = 0, float t = 0,
                       float r = 0, float b = 0) {
    PlacementRecord record;
    record.width = width;
    record.height = height;
    record.x = x;
    record.y = y;
    record.cx = cx;
    record.cy = cy;
    record.cropLeft = l;
    record.cropTop = t;
    record.cropRight = r;
    record.cropBottom = b;
    return record;
}

std::vector<int> Values(const PlacementReport& r) {
    return {r.locationX, r.locationY,  r.windowWidth, r.windowHeight, r.shearX,
            r.shearY,    r.shearWidth, r.shearHeight, r.baseWidth,    r.baseHeight};
}

}  // namespace

struct PlacementCase {
    const char* name;
    PlacementRecord record;
    float scale;
    std::vector<int> expected;  // lx ly ww wh ox oy sw sh W H
};

class PlacementComputationTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementComputationTest, GivesTheTenReportValues) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(Values(ComputePlacementReport(c.record, c.scale, 1920, 1080)), c.expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementComputationTest,
    ::testing::Values(
        PlacementCase{"NoCrop", Record(640, 480, 100, 50, 320, 240), 1.0f, {100, 50, 320, 240, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"RightAndBottomZero",
                      Record(640, 480, 100, 50, 320, 240, 64, 48),
                      1.0f,
                      {100, 50, 320, 240, 32, 24, 288, 216, 1920, 1080}},
        PlacementCase{"AllFourMargins",
                      Record(640, 480, 0, 0, 320, 240, 64, 48, 64, 48),
                      1.0f,
                      {0, 0, 320, 240, 32, 24, 256, 192, 1920, 1080}},
        PlacementCase{
            "OddSizesMadeEven", Record(640, 480, 0, 0, 101.6f, 51.0f), 1.0f, {0, 0, 100, 50, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"ScaleDividesAndTruncates",
                      Record(640, 480, 150, 76, 303, 241),
                      1.5f,
                      {100, 50, 202, 160, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"CropLargerThanSource",
                      Record(640, 480, 0, 0, 320, 240, 400, 0, 400, 0),
                      1.0f,
                      {0, 0, 320, 240, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"NegativePosition",
                      Record(640, 480, -100, -20.5f, 320, 240),
                      1.0f,
                      {-100, -20, 320, 240, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"NegativeMarginClampedToThePicture",
                      Record(640, 480, 0, 0, 320, 240, -10, 0, 0, 0),
                      1.0f,
                      {0, 0, 320, 240, 0, 0, 320, 240, 1920, 1080}},
        PlacementCase{"NoCropWithNegativeSizeHasNoShear",
                      Record(640, 480, 0, 0, -320, -240),
                      1.0f,
                      {0, 0, -320, -240, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"ZeroSourceSize",
                      Record(0, 0, 10, 10, 320, 240, 10, 10, 10, 10),
                      1.0f,
                      {10, 10, 320, 240, 0, 0, 0, 0, 1920, 1080}},
        // -1 is 4294967295 pixels wide: the margin of 2^25 shows as 2 output pixels.
        PlacementCase{"NativeSizeReadAsUnsigned",
                      Record(-1, 480, 0, 0, 320, 240, 33554432),
                      1.0f,
                      {0, 0, 320, 240, 2, 0, 318, 240, 1920, 1080}},
        PlacementCase{
            "ZeroScale", Record(640, 480, 10, 10, 320, 240, 10, 10), 0.0f, {0, 0, 0, 0, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{
            "NotANumberScale", Record(640, 480, 10, 10, 320, 240), kNaN, {0, 0, 0, 0, 0, 0, 0, 0, 1920, 1080}},
        PlacementCase{"OutsideThe32BitRange",
                      Record(640, 480, 3e9f, -3e9f, 1e10f, 240),
                      1.0f,
                      {0, 0, 0, 240, 0, 0, 0, 0, 1920, 1080}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(PlacementLogLine, ShowsTheRawInputsTruncated) {
    EXPECT_EQ(FormatPlacementLogLine(Record(640, 480, -12.7f, 50, 320.9f, 240, 1.5f, 2, 3, 4), 1.5f),
              "Vbasex:640,Vbasey:480,Vposx:-12,Vposy:50,Vw:320,Vh:240,Vcropx:1,Vcropy:2,"
              "Vcropz:3,Vcropw:4,scale:1 \r\n");
}

TEST_F(SessionTest, MarksWithinOnePassGiveOneReportWithItsLogLineFirst) {
    PlacementRecord inputs;
    inputs.width = 640;
    inputs.height = 480;
    inputs.x = 150;
    inputs.y = 75;
    inputs.cx = 480;
    inputs.cy = 360;
    inputs.cropLeft = 64;
    inputs.cropTop = 48;
    m_source.Set(inputs);
    OBSControl::SetOutputScale(1.5f);
    OBSControl::SetOutputSize(1280.9f, 720.2f);

    MakeSession();
    EXPECT_EQ(m_session->MarkPlacementDirty(), -1) << "feature off";
    SwitchOn();                                      // marks the report
    EXPECT_EQ(m_session->MarkPlacementDirty(), -1);  // merged into it
    LinkSessionPasses::PlacementTask(*m_session);

    auto reports = Service().Requests(kWindowInfo);
    ASSERT_EQ(reports.size(), 1u);
    const std::map<std::string, std::string> expected = {
        {"location_in_parent_x", "100"}, {"location_in_parent_y", "50"}, {"window_width", "320"},
        {"window_height", "240"},        {"shear_origin_x", "32"},       {"shear_origin_y", "24"},
        {"shear_width", "288"},          {"shear_height", "216"},        {"base_width", "1280"},
        {"base_height", "720"}};
    for (const auto& field : expected) EXPECT_EQ(reports[0].Field(field.first), field.second) << field.first;

    const std::vector<std::wstring> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              L"Vbasex:640,Vbasey:480,Vposx:150,Vposy:75,Vw:480,Vh:360,Vcropx:64,Vcropy:48,"
              L"Vcropz:0,Vcropw:0,scale:1 \r\n");
    EXPECT_EQ(lines[1].find(L"tavrel_id="), 0u) << "the request's body line follows";

    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(Service().Count(kWindowInfo), 1u) << "one report per mark";
    EXPECT_EQ(m_session->MarkPlacementDirty(), 0);
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(Service().Count(kWindowInfo), 2u);
}

TEST_F(SessionTest, MoveMadeWhileTheReportIsUnderWayIsReportedNext) {
    PlacementRecord inputs;
    inputs.width = 640;
    inputs.height = 480;
    inputs.x = 100;
    inputs.cx = 320;
    inputs.cy = 240;
    m_source.Set(inputs);
    MakeSession();
    SwitchOn();
    int markDuringReport = 1;
    Service().AnswerWith(kWindowInfo, [&](const ServiceRequest&) {
        // The end of a drag, after the report under way read its inputs.
        if (markDuringReport == 1) {
            PlacementRecord moved = inputs;
            moved.x = 200;
            m_source.Set(moved);
            markDuringReport = m_session->MarkPlacementDirty();
        }
        return ServiceAnswer{200, answers::WindowInfo(1)};
    });
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(markDuringReport, 0) << "the move is a new report, not part of the one under way";
    LinkSessionPasses::PlacementTask(*m_session);
    const auto reports = Service().Requests(kWindowInfo);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Field("location_in_parent_x"), "100");
    EXPECT_EQ(reports[1].Field("location_in_parent_x"), "200");
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(Service().Count(kWindowInfo), 2u) << "one report per mark";
}

TEST_F(SessionTest, FailedReportIsNotRepeated) {
    MakeSession();
    SwitchOn();
    Service().Answer(kWindowInfo, "{}", 500);
    LinkSessionPasses::PlacementTask(*m_session);
    m_clock.Advance(5000);
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(Service().Count(kWindowInfo), 1u);
    EXPECT_EQ(m_session->MarkPlacementDirty(), 0);
}

// A worker still inside its pass when Stop let the source go has nothing true
// to report: it sends nothing rather than a placement of zeros.
TEST_F(SessionTest, NoReportOnceTheSourceIsGone) {
    MakeSession();
    SwitchOn();  // marks the report
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return Service().Count(kWindowInfo) == 1; }));
    EXPECT_EQ(m_session->Stop(), 0);
    OBSControl::ClearLogLines();

    EXPECT_EQ(m_session->MarkPlacementDirty(), 0);
    LinkSessionPasses::PlacementTask(*m_session);
    EXPECT_EQ(Service().Count(kWindowInfo), 1u);
    EXPECT_TRUE(LogLines().empty());
}
