// The source's settings: a new picture size rescales the margins and is saved,
// ReloadSettings tells the console about the platform and asks for a placement
// report while the child video is on.
#include "SourceFixture.h"

#include "LinkMessages.h"

namespace {

std::vector<WPARAM> PlatformMessages(const CMessageRecorder& console) {
    std::vector<WPARAM> found;
    for (const ReceivedMessage& m : console.Messages())
        if (m.message == WM_LINK_PLATFORM_STATE) found.push_back(m.wParam);
    return found;
}

TEST_F(SourceTest, TheSamePictureSizeChangesNothing) {
    XElement* data = NewItemData(8, 6);
    CVelaroSource* source = MakeSource(data);
    Deliver(source, 8, 6, 0xFF10C020);
    source->OnPlayerEvent(6, 0, 0, 0);
    m_wndCallback.sizeChanges.clear();
    data->SetFloat(L"crop.left", 3.0f);  // the host's change, not yet reloaded

    const int same[2] = {8, 6};
    source->OnVideoSize(same);

    EXPECT_TRUE(m_wndCallback.sizeChanges.empty()) << "no host call";
    EXPECT_EQ(data->GetFloat(L"crop.left"), 3.0f) << "no settings written";
    DrawFrame(source, 0, 0, 80, 60);
    EXPECT_EQ(Pixel(40, 30), 0xFF10C020u) << "the texture and its picture stay";
}

TEST_F(SourceTest, ANewPictureSizeRescalesTheMarginsAndSavesThem) {
    XElement* data = NewItemData(640, 480, 10, 20, 0, 0);
    data->SetFloat(L"x", 5);
    data->SetFloat(L"cx", 700);
    CVelaroSource* source = MakeSource(data);
    source->SetConsoleWindow(m_console->Handle());
    m_wndCallback.sizeChanges.clear();

    const int hd[2] = {1280, 720};
    source->OnVideoSize(hd);

    EXPECT_EQ(data->GetInt(L"width"), 1280);
    EXPECT_EQ(data->GetInt(L"height"), 720);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.left"), 20.0f);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.top"), 30.0f);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.right"), 0.0f);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.bottom"), 0.0f);
    // Position and item size are the host's.
    EXPECT_EQ(data->GetFloat(L"x"), 5.0f);
    EXPECT_EQ(data->GetFloat(L"cx"), 700.0f);
    EXPECT_FALSE(data->HasItem(L"y"));
    EXPECT_FALSE(data->HasItem(L"cy"));
    ASSERT_EQ(m_wndCallback.sizeChanges.size(), 1u);
    EXPECT_EQ(m_wndCallback.sizeChanges[0], m_console->Handle());
    // The native size follows at the next reload.
    EXPECT_EQ(SourceSizeOf(*source).x, 640.0f);
    source->ReloadSettings();
    EXPECT_EQ(SourceSizeOf(*source).x, 1280.0f);
    EXPECT_EQ(SourceSizeOf(*source).y, 720.0f);
}

TEST_F(SourceTest, FromNoSizeTheMarginsStay) {
    XElement* data = NewItemData(0, 0, 10, 20, 30, 40);
    CVelaroSource* source = MakeSource(data);
    const int size[2] = {640, 480};
    source->OnVideoSize(size);
    EXPECT_EQ(data->GetInt(L"width"), 640);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.left"), 10.0f);
    EXPECT_FLOAT_EQ(data->GetFloat(L"crop.bottom"), 40.0f);
}

TEST_F(SourceTest, ImpossiblePictureSizesAreIgnored) {
    XElement* data = NewItemData(320, 240);
    CVelaroSource* source = MakeSource(data);
    for (auto size : {std::pair<int, int>{0, 240}, {-320, 240}, {320, -1}, {100000, 100000}}) {
        const int wh[2] = {size.first, size.second};
        source->OnVideoSize(wh);
        EXPECT_EQ(data->GetInt(L"width"), 320);
    }
    source->OnVideoSize(nullptr);
    DrawFrame(source, 0, 0, 320, 240);
    EXPECT_EQ(Pixel(160, 120), kRed);
}

TEST_F(SourceTest, ReloadSettingsTellsTheConsoleWhenThePlatformChanges) {
    CVelaroSource* source = MakeSource(NewItemData(320, 240));
    source->SetConsoleWindow(m_console->Handle());

    OBSControl::SetStreamPlatform(ePlatform_Other);
    source->ReloadSettings();
    source->ReloadSettings();
    OBSControl::SetStreamPlatform(ePlatform_Custom);
    source->ReloadSettings();  // another platform than the maker's still
    m_console->Pump();
    EXPECT_EQ(PlatformMessages(*m_console), std::vector<WPARAM>{1});

    OBSControl::SetStreamPlatform(ePlatform_Velaro);
    source->ReloadSettings();
    m_console->Pump();
    EXPECT_EQ(PlatformMessages(*m_console), (std::vector<WPARAM>{1, 0}));
}

TEST_F(SourceTest, ReloadSettingsAsksForAPlacementReportOnlyWhileTheChildVideoIsOn) {
    XElement* data = NewItemData(640, 360);
    CVelaroSource* source = MakeSource(data);  // not pushing: the feature stays off
    source->ReloadSettings();
    Sleep(400);  // several passes of the worker
    EXPECT_EQ(Service().Count("childvideowindowinfo.php"), 0u);

    OBSControl::SetPushing(true);
    source->Session()->RequestSwitch(true);
    // The switch-on reports the placement of its own accord, with the old place.
    ASSERT_TRUE(WaitUntil([&] { return Service().Count("childvideowindowinfo.php") == 1; }));
    EXPECT_EQ(Service().Requests("childvideowindowinfo.php")[0].Field("location_in_parent_x"), "0");

    // The host moves the item: only the reload can tell the service. A reload
    // made while that first report is still on its way merges into it, so it is
    // made again until a report carries the new place.
    data->SetFloat(L"x", 100);
    const auto reportedAtTheNewPlace = [&] {
        for (const ServiceRequest& report : Service().Requests("childvideowindowinfo.php"))
            if (report.Field("location_in_parent_x") == "100") return true;
        return false;
    };
    bool reported = false;
    for (int attempt = 0; attempt < 20 && !reported; ++attempt) {
        source->ReloadSettings();
        reported = WaitUntil(reportedAtTheNewPlace, 500);
    }
    EXPECT_TRUE(reported) << "no placement report after the reload";
}

}  // namespace
