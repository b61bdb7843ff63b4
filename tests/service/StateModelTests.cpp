// The streamer's five requests against the service's state model, over real
// HTTP on loopback.
#include <set>
#include <thread>
#include <vector>

#include "ServiceFixture.h"

namespace {

using StateModel = ServiceFixture;

// The switch takes 1 for on and 2 for off, and the answer repeats the new state as text. Switching
// off is a success like switching on, so "rs" is 1 both times.
TEST_F(StateModel, SwitchAnswersTheStateAfterTheChange) {
    Reply on = Switch(1);
    EXPECT_EQ(200, on.status);
    EXPECT_EQ(1, on.Rs());
    EXPECT_EQ("1", on.Field("result"));
    EXPECT_EQ("1", on.Field("switch"));
    Reply off = Switch(2);
    EXPECT_EQ(1, off.Rs());
    EXPECT_EQ("2", off.Field("switch"));
}

// The whole road of one guest: apply, connect, linked, stream address,
// disconnect with the token.
TEST_F(StateModel, ApplyConnectLinkAndDisconnect) {
    ASSERT_EQ(1, Switch(1).Rs());
    // "小明", percent-encoded UTF-8
    ASSERT_EQ(1, ApplyViewer("30001", "%E5%B0%8F%E6%98%8E", 50).Rs());

    Reply first = Refresh(0);
    ASSERT_EQ(1, first.Rs()) << first.body;
    EXPECT_EQ("1", first.Field("count"));
    ASSERT_EQ(1u, first.Data()["list"].size());
    Json::Value applicant = first.Data()["list"][0];
    EXPECT_EQ("30001", applicant["tavrel_id"].asString());
    EXPECT_EQ("\xE5\xB0\x8F\xE6\x98\x8E", applicant["user_nickname"].asString());
    EXPECT_EQ(0, applicant["status"].asInt());
    EXPECT_EQ(50, applicant["speed"].asInt());
    EXPECT_FALSE(applicant["push_url"].asString().empty());
    // The token is handed out in the answer to the connect and must not show up in the list.
    EXPECT_FALSE(applicant.isMember("token"));
    // The entry's stamp serves as the cursor of the next refresh.
    int cursor = applicant["update_time"].asInt();
    EXPECT_GT(cursor, 0);

    // With a viewer waiting but nobody on air the state is "1"; it becomes "2" once a guest is
    // linked.
    EXPECT_EQ("1", VideoInfo().Field("child_video"));

    Reply connect = Modify(1, "30001", "");
    ASSERT_EQ(1, connect.Rs()) << connect.body;
    EXPECT_EQ("1", connect.Field("result"));
    std::string token = connect.Field("token");
    EXPECT_EQ(32u, token.size());

    Reply linked = Refresh(cursor);
    ASSERT_EQ(1u, linked.Data()["list"].size());
    EXPECT_EQ(1, linked.Data()["list"][0]["status"].asInt());
    // The connect gives the entry a new, higher stamp, which is why the refresh from the old
    // cursor shows it again. A refresh from the new stamp is empty: an entry whose stamp equals
    // the cursor is not sent twice.
    int linkedCursor = linked.Data()["list"][0]["update_time"].asInt();
    EXPECT_GT(linkedCursor, cursor);
    EXPECT_EQ(0u, Refresh(linkedCursor).Data()["list"].size()) << "nothing changed since";

    Reply info = VideoInfo();
    EXPECT_EQ("2", info.Field("child_video"));
    EXPECT_EQ("30001", info.Field("child_owner"));
    EXPECT_EQ(m_service.BaseUrl() + "stream/20002/30001.mjpg", info.Field("child_video_url"));

    // The wrong token has the 32 characters of a real one, so it is its value that gets it refused
    // and not its length.
    Reply wrong = Modify(3, "30001", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(0, wrong.Rs());
    EXPECT_NE(std::string::npos, wrong.Msg().find("token"));
    EXPECT_EQ(0, Modify(3, "30001", "").Rs()) << "an empty token is refused too";
    EXPECT_EQ("2", VideoInfo().Field("child_video")) << "a refused disconnect changes nothing";

    Reply right = Modify(3, "30001", token);
    EXPECT_EQ(1, right.Rs()) << right.body;
    EXPECT_EQ("1", right.Field("result"));
    // The refused disconnects left no new stamp, so the one entry after linkedCursor is the
    // accepted disconnect. Status 6 is a guest who left while on air.
    Reply left = Refresh(linkedCursor);
    ASSERT_EQ(1u, left.Data()["list"].size());
    EXPECT_EQ(6, left.Data()["list"][0]["status"].asInt());
    EXPECT_EQ("1", VideoInfo().Field("child_video"));
    EXPECT_EQ("", VideoInfo().Field("child_owner"));
    EXPECT_EQ("0", Modify(3, "30001", token).Field("result")) << "no longer linked";
}

// What a simulated viewer's action makes of him, waiting or on air.
struct ViewerCase {
    // Last part of the /control/ path.
    const char* action;
    // Whether he is connected before the action, or still waiting.
    bool linkedFirst;
    // The status the next refresh must show for him.
    int status;
};

// ServiceFixture already derives from Test, so the parameter comes in through WithParamInterface
// and not TestWithParam.
class ViewerActions : public ServiceFixture, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(ViewerActions, GiveTheStatusAndEndTheLink) {
    const ViewerCase& c = GetParam();
    Switch(1);
    ASSERT_EQ(1, ApplyViewer("30001").Rs());
    if (c.linkedFirst) {
        ASSERT_EQ("1", Modify(1, "30001", "").Field("result"));
    }
    // Read after the optional connect, so the refresh below holds the action's change alone and
    // not the connect's.
    int cursor = Refresh(0).Data()["list"][0]["update_time"].asInt();

    Reply act = Control(c.action, "video_id=20002&tavrel_id=30001");
    ASSERT_EQ(200, act.status) << act.body;
    Reply changed = Refresh(cursor);
    ASSERT_EQ(1u, changed.Data()["list"].size());
    EXPECT_EQ(c.status, changed.Data()["list"][0]["status"].asInt());
    // Holds for both kinds of case: the waiting viewer was never on air, and the linked one must
    // have been taken off.
    EXPECT_EQ("1", VideoInfo().Field("child_video"));
    EXPECT_EQ(409, Control(c.action, "video_id=20002&tavrel_id=30001").status) << "he is gone already";
}

// Leaving gives 7 to a waiting viewer and 6 to a linked one, while a timeout gives 4 to either.
INSTANTIATE_TEST_SUITE_P(Statuses, ViewerActions,
                         ::testing::Values(ViewerCase{"leave", false, 7}, ViewerCase{"leave", true, 6},
                                           ViewerCase{"timeout", false, 4}, ViewerCase{"timeout", true, 4}));

TEST_F(StateModel, RefusingViewersAndRefusedConnects) {
    Switch(1);
    ApplyViewer("30001");
    ApplyViewer("30002");
    ApplyViewer("30003");

    // Declines: the service takes the connect, the viewer then shows as rejected.
    ASSERT_EQ(200, Control("refuse", "video_id=20002&tavrel_id=30001&mode=decline").status);
    // The refusal was set beforehand and takes effect here: the answer still grants the connect,
    // and just the list, with status 2, tells that the viewer said no.
    Reply declined = Modify(1, "30001", "");
    EXPECT_EQ("1", declined.Field("result"));
    EXPECT_EQ(2, EntryOf(Refresh(0), "30001")["status"].asInt());
    EXPECT_EQ("1", VideoInfo().Field("child_video"));

    // The service itself says no, once.
    ASSERT_EQ(200, Control("refuse", "video_id=20002&tavrel_id=30002&mode=service").status);
    Reply refused = Modify(1, "30002", "");
    EXPECT_EQ(1, refused.Rs());
    EXPECT_EQ("0", refused.Field("result"));
    EXPECT_EQ("", refused.Field("token"));
    // The same request now goes through, since the service's refusal was used up by the first try.
    // It also puts 30002 on air, which the next check relies on.
    EXPECT_EQ("1", Modify(1, "30002", "").Field("result"));

    // One guest at a time; a rejected or unknown applicant cannot be connected.
    EXPECT_EQ("0", Modify(1, "30003", "").Field("result"));
    EXPECT_EQ("0", Modify(1, "30001", "").Field("result"));
    EXPECT_EQ("0", Modify(1, "39999", "").Field("result"));

    // With mode "now" the viewer turns to rejected without any connect being sent; a mode the
    // service does not know is answered with 400.
    ASSERT_EQ(200, Control("refuse", "video_id=20002&tavrel_id=30003&mode=now").status);
    EXPECT_EQ(2, EntryOf(Refresh(0), "30003")["status"].asInt());
    EXPECT_EQ(400, Control("refuse", "video_id=20002&tavrel_id=30003&mode=later").status);
}

TEST_F(StateModel, SwitchingOffEndsLinksAndWaitsAndRefusesConnects) {
    LinkViewer("30001");
    ApplyViewer("30002");
    // Entries come in stamp order. 30002 applied after 30001 was connected, so he stands second
    // with the highest stamp, and a refresh from there shows just what switching off changed.
    int cursor = Refresh(0).Data()["list"][1]["update_time"].asInt();
    ASSERT_EQ(1, Switch(2).Rs());
    Reply after = Refresh(cursor);
    // One switch-off ends two kinds of entry differently: the linked guest gets 6, the waiting
    // viewer 7.
    EXPECT_EQ(6, EntryOf(after, "30001")["status"].asInt());
    EXPECT_EQ(7, EntryOf(after, "30002")["status"].asInt());
    EXPECT_EQ("1", VideoInfo().Field("child_video"));
    // With the switch off, what matters is that the connect is not granted, whatever became of the
    // application.
    ApplyViewer("30003");
    EXPECT_EQ("0", Modify(1, "30003", "").Field("result"));
}

TEST_F(StateModel, FirstPollShowsOnlyCurrentApplicantsInStampOrder) {
    Switch(1);
    ApplyViewer("30001");
    ApplyViewer("30002");
    ApplyViewer("30003");
    Control("leave", "video_id=20002&tavrel_id=30002");
    // The connect renews his stamp, so 30001 applied first but is listed after 30003.
    Modify(1, "30001", "");  // 30001 changes last

    Reply all = Refresh(0);
    // 30002 left and is missing here: a poll from 0 omits those who are gone, while a poll from a
    // later cursor reports the leaving.
    ASSERT_EQ(2u, all.Data()["list"].size()) << all.body;
    EXPECT_EQ("30003", all.Data()["list"][0]["tavrel_id"].asString());
    EXPECT_EQ("30001", all.Data()["list"][1]["tavrel_id"].asString());
    EXPECT_LT(all.Data()["list"][0]["update_time"].asInt(), all.Data()["list"][1]["update_time"].asInt());

    // A viewer who left may apply again and is waiting once more.
    ASSERT_EQ(1, ApplyViewer("30002").Rs());
    EXPECT_EQ(0, EntryOf(Refresh(0), "30002")["status"].asInt());
    EXPECT_EQ(409, ApplyViewer("30002").status) << "already waiting";
}

TEST_F(StateModel, ConcurrentViewersGetDistinctIncreasingStamps) {
    Switch(1);
    const int kThreads = 4, kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // A client for each thread lets the requests overlap on connections of their own.
            httplib::Client client("127.0.0.1", m_service.Port());
            for (int i = 0; i < kEach; ++i) {
                // Thread t uses the ids from 40000 + t * 100 on, so thread 3 sends 40300 to 40314.
                // The ranges stay apart as long as kEach is at most 100.
                std::string body = "video_id=20002&nickname=v&tavrel_id=" + std::to_string(40000 + t * 100 + i);
                client.Post("/control/apply", body, "application/x-www-form-urlencoded");
                // The poll has the list read while the other threads are adding to it.
                client.Post("/pcapi/refreshapplylist.php",
                            "tavrel_id=10001&video_id=20002&last_request_updatetime=0&platform=pc",
                            "application/x-www-form-urlencoded");
            }
        });
    // The count below is complete only after every thread has finished.
    for (auto& t : threads) t.join();
    Reply all = Refresh(0);
    // 4 threads with 15 viewers make 60 entries.
    ASSERT_EQ(static_cast<unsigned>(kThreads * kEach), all.Data()["list"].size());
    std::set<std::string> ids;
    int last = 0;
    for (const auto& e : all.Data()["list"]) {
        ids.insert(e["tavrel_id"].asString());
        // Strictly greater than the entry before proves two things at once: the list is sorted and
        // no stamp was given twice.
        EXPECT_GT(e["update_time"].asInt(), last);
        last = e["update_time"].asInt();
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), ids.size());
}

TEST_F(StateModel, VideoBelongsToItsFirstStreamer) {
    // This first request ties video 20002 to streamer 10001; the requests under 10009 come after
    // it.
    Switch(1);
    Reply other = Api("getvideoinfo.php", "", "10009");
    EXPECT_EQ(0, other.Rs());
    EXPECT_NE(std::string::npos, other.Msg().find("another streamer"));
    LinkViewer("30001");
    EXPECT_EQ(0, Api("refreshapplylist.php", "last_request_updatetime=0", "10009").Rs());
}

TEST_F(StateModel, PlacementReportsAreStored) {
    Switch(1);
    Reply report = Api("childvideowindowinfo.php",
                       "location_in_parent_x=-20&location_in_parent_y=30&window_width=320&window_height=180&"
                       "shear_origin_x=4&shear_origin_y=6&shear_width=300&shear_height=170&base_width=1280&"
                       "base_height=720");
    ASSERT_EQ(1, report.Rs()) << report.body;
    EXPECT_EQ("1", report.Field("result"));
    Reply state = Get("/control/state");
    // The references point into state, which has to stay alive while they are read.
    const Json::Value& video = state.Data()["videos"][0];
    EXPECT_EQ(1, video["placement_count"].asInt());
    const Json::Value& p = video["placements"][0];
    // A window may lie partly outside its parent, so a negative position is stored as sent.
    EXPECT_EQ(-20, p["location_in_parent_x"].asInt());
    EXPECT_EQ(320, p["window_width"].asInt());
    EXPECT_EQ(170, p["shear_height"].asInt());
    EXPECT_EQ(720, p["base_height"].asInt());

    // The negative width makes this report impossible. It is turned down through "result", and the
    // stored count stays at 1.
    Reply impossible = Api("childvideowindowinfo.php",
                           "location_in_parent_x=0&location_in_parent_y=0&window_width=-2&window_height=180&"
                           "shear_origin_x=0&shear_origin_y=0&shear_width=0&shear_height=0&base_width=1280&"
                           "base_height=720");
    EXPECT_EQ("0", impossible.Field("result"));
    EXPECT_EQ(1, Get("/control/state").Data()["videos"][0]["placement_count"].asInt());
}

}  // namespace
