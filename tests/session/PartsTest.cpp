// The guest stream watch and the child-video switch, driven directly on a
// clock that moves only when the test says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChildVideoSwitch.h"
#include "GuestStreamWatch.h"

namespace {

class CStillClock : public ILinkClock {
public:
    DWORD Tick() override { return now; }
    void Sleep(DWORD) override {}
    // Starts far above 0, so a test can also set it back to a small value to play a wrapped
    // counter.
    DWORD now = 1000000;
};

using Change = CGuestStreamWatch::StreamChange;

// ------------------------------------------------ the guest stream watch

TEST(GuestStreamWatchTest, FollowsTheChildVideoStateAsItsTableSays) {
    CStillClock clock;
    CGuestStreamWatch watch(&clock);
    EXPECT_EQ(watch.State(), kChildVideoUnknown);
    struct Row {
        int childVideo;
        const char* url;
        const char* owner;
        Change change;
        const char* urlAfter;
        const char* ownerAfter;
    } rows[] = {
        {kChildVideoNone, "", "", Change::Closed, "", ""},                    // unknown -> 1
        {kChildVideoLive, "rtmp://a", "A", Change::Opened, "rtmp://a", "A"},  // 1 -> 2
        {kChildVideoLive, "rtmp://b", "B", Change::None, "rtmp://a", "A"},    // stays 2: not taken over
        {9, "", "", Change::Closed, "rtmp://a", ""},                          // 2 -> another value
        {kChildVideoNone, "", "", Change::Closed, "rtmp://a", ""},            // a different one, not 2
        {kChildVideoNone, "", "", Change::None, "rtmp://a", ""},              // the same
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.childVideo);
        EXPECT_EQ(watch.Apply(row.childVideo, row.url, row.owner), row.change);
        EXPECT_EQ(watch.State(), row.childVideo);
        EXPECT_EQ(watch.PlayUrl(), row.urlAfter);
        EXPECT_EQ(watch.OwnerId(), row.ownerAfter);
    }

    // Going live first gives Reset a state and an owner to clear. Reset leads back to unknown, not
    // to none.
    watch.Apply(kChildVideoLive, "rtmp://c", "C");
    watch.Reset();
    EXPECT_EQ(watch.State(), kChildVideoUnknown);
    EXPECT_EQ(watch.OwnerId(), "");
}

TEST(GuestStreamWatchTest, ALostStreamIsNoneAndPolledAgainAtOnceKeepingItsGuest) {
    CStillClock clock;
    CGuestStreamWatch watch(&clock);
    // Uses up the first poll. The clock stands still in this test, so the later due poll can only
    // come from Lost.
    ASSERT_TRUE(watch.PollDue(true));
    watch.Apply(kChildVideoLive, "rtmp://a", "A");
    EXPECT_FALSE(watch.PollDue(true));
    watch.Lost();
    EXPECT_EQ(watch.State(), kChildVideoNone);
    // Unlike a close reported through Apply, which empties the owner.
    EXPECT_EQ(watch.OwnerId(), "A");
    EXPECT_TRUE(watch.PollDue(true));
    EXPECT_EQ(watch.Apply(kChildVideoLive, "rtmp://a", "A"), Change::Opened) << "still live: the console reopens";
}

TEST(GuestStreamWatchTest, PollsEveryPeriodWhilePushing) {
    CStillClock clock;
    CGuestStreamWatch watch(&clock);
    // Refusing while not pushing does not use up the first poll: the next call, at the same tick,
    // is due.
    EXPECT_FALSE(watch.PollDue(false));
    EXPECT_TRUE(watch.PollDue(true));
    // The period is inclusive and runs from the last due poll: not yet at 4999 ms, due at exactly
    // 5000. The refused call in between does not restart it.
    clock.now += 4999;
    EXPECT_FALSE(watch.PollDue(true));
    clock.now += 1;
    EXPECT_TRUE(watch.PollDue(true));
}

TEST(GuestStreamWatchTest, FollowsALinkChangeQuicklyUntilItShowsOrTimeIsUp) {
    CStillClock clock;
    CGuestStreamWatch watch(&clock);
    // Takes the regular poll and refresh out of the way, so what is due next at this same tick
    // comes from the follows.
    ASSERT_TRUE(watch.PollDue(true));
    ASSERT_TRUE(watch.RefreshDue(true));
    watch.StartFollows("A", true);
    // The poll goes out in the change's own pass, the refresh in the next.
    EXPECT_TRUE(watch.PollDue(true));
    // The clock does not move between these two calls. The first call itself counts as the
    // change's pass, so one more RefreshDue before it would alter both results.
    EXPECT_FALSE(watch.RefreshDue(true));
    EXPECT_TRUE(watch.RefreshDue(true));
    clock.now += CGuestStreamWatch::kFollowPeriodMs;
    EXPECT_TRUE(watch.PollDue(true));
    EXPECT_TRUE(watch.RefreshDue(true));

    // The two follows end separately: the live stream ends the first, while the list follow waits
    // for A's own row.
    watch.Apply(kChildVideoLive, "rtmp://a", "A");
    EXPECT_FALSE(watch.IsFollowingStream()) << "the stream is live";
    watch.OnListed("B", kLinked);
    EXPECT_TRUE(watch.IsFollowingList()) << "another applicant's listing";
    watch.OnListed("A", kLinked);
    EXPECT_FALSE(watch.IsFollowingList());

    // A disconnect is shown by a status that is not linked; the follow ends at its limit anyway.
    watch.StartFollows("A", false);
    // The alternative linked status counts as linked too, so it does not show the disconnect.
    watch.OnListed("A", kLinkedAlt);
    EXPECT_TRUE(watch.IsFollowingList());
    clock.now += CGuestStreamWatch::kFollowLimitMs;
    // Passing false checks that the time limit ends both follows even when nothing is pushed.
    watch.PollDue(false);
    watch.RefreshDue(false);
    EXPECT_FALSE(watch.IsFollowingStream());
    EXPECT_FALSE(watch.IsFollowingList());
}

// ------------------------------------------------ the child-video switch

TEST(ChildVideoSwitchTest, QueuesOnlyWhatIsNeededWhilePushing) {
    CStillClock clock;
    CChildVideoSwitch sw(&clock);
    // The arguments are the wanted state and whether the stream is being pushed.
    EXPECT_EQ(sw.Request(true, false), CChildVideoSwitch::Asked::Reset);
    EXPECT_FALSE(sw.IsPending());
    EXPECT_EQ(sw.Request(false, true), CChildVideoSwitch::Asked::Dropped) << "already off";
    EXPECT_EQ(sw.Request(true, true), CChildVideoSwitch::Asked::Queued);
    // The dropped request neither replaces nor cancels the queued one, so Wanted stays true.
    EXPECT_EQ(sw.Request(false, true), CChildVideoSwitch::Asked::Dropped) << "another is pending";
    EXPECT_TRUE(sw.Wanted());
    EXPECT_EQ(sw.Request(false, false), CChildVideoSwitch::Asked::Reset);
    EXPECT_TRUE(sw.IsPending()) << "a Reset keeps the pending switch";
}

TEST(ChildVideoSwitchTest, RetriesAfterThePeriodAndTakesTheServicesAnswer) {
    CStillClock clock;
    CChildVideoSwitch sw(&clock);
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::No) << "nothing pending";
    ASSERT_EQ(sw.Request(true, true), CChildVideoSwitch::Asked::Queued);
    EXPECT_EQ(sw.Next(true, true), CChildVideoSwitch::Due::No) << "a switch-off of another source goes first";
    // The first attempt needs no wait, and the held-back call before it started none: both calls
    // are at the same tick.
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::Send);
    sw.AttemptFailed();
    clock.now += CChildVideoSwitch::kRetryPeriodMs - 1;
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::No);
    clock.now += 1;
    // The retry is due at this tick, but the Reset answer starts a new wait, so even a pushing
    // call right after it gets No until another full period has passed.
    EXPECT_EQ(sw.Next(false, false), CChildVideoSwitch::Due::Reset) << "not pushing: reset, and wait again";
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::No);
    clock.now += CChildVideoSwitch::kRetryPeriodMs;
    ASSERT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::Send);
    // IsOn follows the service's answer, not the request, and after Done nothing is left to retry.
    sw.Confirm(kSwitchOff);  // asked for on, answered off
    sw.Done();
    EXPECT_FALSE(sw.IsOn());
    EXPECT_FALSE(sw.IsPending());
}

TEST(ChildVideoSwitchTest, AWrappedCounterDelaysByOnePass) {
    CStillClock clock;
    CChildVideoSwitch sw(&clock);
    ASSERT_EQ(sw.Request(true, true), CChildVideoSwitch::Asked::Queued);
    sw.AttemptFailed();
    // The failed attempt was at tick 1000000, so the clock is now behind it. The first Next
    // answers No and the second, still at tick 10, answers Send.
    clock.now = 10;  // wrapped
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::No);
    EXPECT_EQ(sw.Next(true, false), CChildVideoSwitch::Due::Send);
    EXPECT_TRUE(sw.BeginAttempt());
    EXPECT_FALSE(sw.BeginAttempt()) << "one attempt at a time";
    sw.EndAttempt();
    // The switch to on is still pending, as Done was not called. Request(false, true) would be
    // dropped in this state; PendOff changes the wanted value anyway.
    sw.PendOff();
    EXPECT_FALSE(sw.Wanted());
    EXPECT_TRUE(sw.IsPending());
}

}  // namespace
