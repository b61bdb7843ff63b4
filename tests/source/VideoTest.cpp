// The guest picture: shown over the whole box from the player's event 6,
// blanked and hidden by events 3 and 8, and the lost stream handed to the session.
#include "SourceFixture.h"

#include "LinkMessages.h"

namespace {

const DWORD kGuestGreen = 0xFF10C020;
const DWORD kGuestBlue = 0xFF2040E0;

class GuestPicture : public SourceTest {
protected:
    CVelaroSource* MakeGuestSource() {
        CVelaroSource* source = MakeSource(NewItemData(8, 6));
        Deliver(source, 8, 6, kGuestGreen);
        return source;
    }
    // The centre of the box shows the guest picture (not the placeholder's red).
    DWORD CentreAfterDraw(CVelaroSource* source) {
        DrawFrame(source, 0, 0, 320, 240);
        return Pixel(160, 120);
    }
};

TEST_F(GuestPicture, Event6ShowsTheGuestPictureOverTheWholeBox) {
    CVelaroSource* source = MakeGuestSource();
    EXPECT_EQ(CentreAfterDraw(source), kRed) << "placeholder before the first picture is announced";

    source->OnPlayerEvent(6, 0, 0, 0);
    DrawFrame(source, 0, 0, 320, 240);
    for (unsigned x : {0u, 160u, 319u}) {
        for (unsigned y : {0u, 120u, 239u}) EXPECT_EQ(Pixel(x, y), kGuestGreen) << x << "," << y;
    }
    EXPECT_EQ(Pixel(320, 120), kCleared);

    // Again: nothing changes, later pictures keep showing.
    source->OnPlayerEvent(6, 0, 0, 0);
    Deliver(source, 8, 6, kGuestBlue);
    EXPECT_EQ(CentreAfterDraw(source), kGuestBlue);
}

class StopEvents : public GuestPicture, public ::testing::WithParamInterface<int> {};

TEST_P(StopEvents, BlankThePictureAndHideLaterOnesUntilEvent6) {
    CVelaroSource* source = MakeGuestSource();
    source->OnPlayerEvent(6, 0, 0, 0);
    ASSERT_EQ(CentreAfterDraw(source), kGuestGreen);

    source->OnPlayerEvent(GetParam(), 0, 0, 0);
    EXPECT_EQ(CentreAfterDraw(source), kRed) << "placeholder again";
    // Shown again without a new picture: the old one was blanked.
    source->OnPlayerEvent(6, 0, 0, 0);
    EXPECT_EQ(CentreAfterDraw(source), kCleared);

    source->OnPlayerEvent(GetParam(), 0, 0, 0);
    Deliver(source, 8, 6, kGuestBlue);
    EXPECT_EQ(CentreAfterDraw(source), kRed) << "pictures arrive but stay hidden";
    source->OnPlayerEvent(6, 0, 0, 0);
    EXPECT_EQ(CentreAfterDraw(source), kGuestBlue);
}

INSTANTIATE_TEST_SUITE_P(Codes, StopEvents, ::testing::Values(3, 8));

TEST_F(GuestPicture, OtherEventsChangeNothing) {
    CVelaroSource* source = MakeGuestSource();
    for (int type : {0, 1, 2, 4, 5, 7, 10, -1}) source->OnPlayerEvent(type, 0, 0, 0);
    EXPECT_EQ(CentreAfterDraw(source), kRed);
    source->OnPlayerEvent(6, 0, 0, 0);
    for (int type : {0, 1, 2, 4, 5, 7, 10, -1}) source->OnPlayerEvent(type, 0, 0, 0);
    EXPECT_EQ(CentreAfterDraw(source), kGuestGreen);
}

TEST_F(GuestPicture, APictureLargerThanAnnouncedIsDropped) {
    CVelaroSource* source = MakeGuestSource();
    source->OnPlayerEvent(6, 0, 0, 0);
    Deliver(source, 8, 7, kGuestBlue);  // one row more than the 8 x 6 announced
    EXPECT_EQ(CentreAfterDraw(source), kGuestGreen);
    Deliver(source, 8, 6, kGuestBlue);
    EXPECT_EQ(CentreAfterDraw(source), kGuestBlue);
}

TEST_F(GuestPicture, Event9TellsTheSessionTheStreamIsLost) {
    CVelaroSource* source = MakeGuestSource();
    source->SetConsoleWindow(m_console->Handle());
    m_console->Pump();
    m_console->Clear();
    source->OnPlayerEvent(9, 0, 0, 0);
    // The session has the console close the guest's stream.
    EXPECT_TRUE(WaitUntil([&] {
        for (const ReceivedMessage& m : m_console->Messages())
            if (m.message == WM_LINK_GUEST_STREAM && m.wParam == 0) return true;
        return false;
    }));
    EXPECT_EQ(CentreAfterDraw(source), kRed) << "the picture itself follows the player's events";
}

}  // namespace
