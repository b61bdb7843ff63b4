// The applicant book's merge, driven directly; then, through the worker's
// tasks run on the test thread one call at a time against the scripted
// service, the refresh cursor, the one-slot status request (with the
// replacement of a live guest) and the guest stream poll.
#include "SessionFixture.h"

#include <OBSApiControl.h>

#include <thread>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const char kModify[] = "modifyapplystatus.php";
const char kRefresh[] = "refreshapplylist.php";
const char kVideoInfo[] = "getvideoinfo.php";

// Writes each record as id:status:nickname, so that a failed comparison prints readable lines in
// list order.
std::vector<std::string> ListOf(const std::vector<ApplicantRecord>& records) {
    std::vector<std::string> out;
    for (const ApplicantRecord& r : records)
        out.push_back(r.tavrel_id + ":" + StatusName(r.status) + ":" + r.user_nickname);
    return out;
}

std::vector<std::string> ListOf(CLinkSession& session) { return ListOf(session.CopyApplicants()); }

std::string Named(const ApplicantRecord& r) { return r.tavrel_id + ":" + StatusName(r.status); }

// A merge's changes as the console is told of them, in order, written as the
// session tests write the messages.
std::vector<std::string> Told(const MergeResult& merged) {
    std::vector<std::string> out;
    for (size_t i = 0; i < merged.changes.size(); ++i) {
        // The entry is a pointer into the list that was merged, so that list must still exist when
        // this function runs.
        const ApplicantChange& change = merged.changes[i];
        // Somebody who applies anew is first reported as having quit. That copy has the same id,
        // and kQuit stands in for the entry's own status.
        if (change.reapplied) out.push_back("applicant:" + change.entry->tavrel_id + ":" + StatusName(kQuit));
        // confirmedAt is the index of the change that settled an accepted connect, and the result
        // goes out just before that change. If it matches no index, no result is told.
        if (i == merged.confirmedAt)
            out.push_back(std::string(merged.outcome == RequestOutcome::Done ? "result(done):" : "result(declined):") +
                          Named(merged.confirmation));
        out.push_back("applicant:" + Named(*change.entry));
    }
    return out;
}

}  // namespace

// ------------------------------------------------ merge

struct MergeCase {
    const char* name;
    std::vector<answers::Entry> known;  // merged before, its messages dropped
    const char* accepted;               // applicant whose connect was accepted, or ""
    std::vector<answers::Entry> fetched;
    std::vector<std::string> messages;   // what the console receives, in order
    std::vector<std::string> listAfter;  // id:status:nickname, in list order
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, FoldsTheFetchedListIntoTheBook) {
    const MergeCase& c = GetParam();
    CApplicantBook book;
    CFetchedList known(c.known);
    // Builds the starting book; what this merge returns is not looked at.
    book.Merge(known.List(), "", "");
    // The changes point into the fetched list, which stays the caller's.
    CFetchedList fetched(c.fetched);
    // The applicant whose connect was accepted is also the slot's.
    const MergeResult merged = book.Merge(fetched.List(), c.accepted, c.accepted);

    // The messages and the list are checked apart because they can differ: a viewer first seen as
    // gone is announced but not kept.
    EXPECT_THAT(Told(merged), ElementsAreArray(c.messages));
    EXPECT_THAT(ListOf(book.Copy()), ElementsAreArray(c.listAfter));
}

// In DuplicatesInOneAnswer, "first" is new, "second" has the same status and is passed over with
// its nickname, and "third" changes the status and is taken whole. In
// AcceptedTimedOutIsRemovedFirst the record is gone before the confirmation is built, so the
// result says quit while the change says timed-out. In the last case B leaves and comes back
// behind D, which gives A, C, D, B.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(
        MergeCase{"New", {}, "", {{"A", kApplying, 1, "a"}}, {"applicant:A:applying"}, {"A:applying:a"}},
        MergeCase{"SameStatusUpdatesNothing",
                  {{"A", kApplying, 1, "old"}},
                  "",
                  {{"A", kApplying, 2, "new"}},
                  {},
                  {"A:applying:old"}},
        MergeCase{"BackToApplyingSendsQuitCopyFirst",
                  {{"A", kLinked, 1, "a"}},
                  "",
                  {{"A", kApplying, 2, "a"}},
                  {"applicant:A:quit", "applicant:A:applying"},
                  {"A:applying:a"}},
        MergeCase{"RemovedStatuses",
                  {{"A", kApplying, 1, "a"},
                   {"B", kApplying, 1, "b"},
                   {"C", kLinked, 1, "c"},
                   {"D", kLinkedAlt, 1, "d"},
                   {"E", kRejected, 1, "e"}},
                  "",
                  {{"A", kKicked, 2, "a"}, {"B", kTimedOut, 2, "b"}, {"C", kLeftLink, 2, "c"}, {"D", kQuit, 2, "d"}},
                  {"applicant:A:kicked", "applicant:B:timed-out", "applicant:C:left", "applicant:D:quit"},
                  {"E:rejected:e"}},
        MergeCase{"FirstSeenGoneIsAnnouncedNotKept", {}, "", {{"A", kLeftLink, 1, "a"}}, {"applicant:A:left"}, {}},
        MergeCase{
            "OtherStatusIsKept", {{"A", kApplying, 1, "a"}}, "", {{"A", 9, 2, "a"}}, {"applicant:A:9"}, {"A:9:a"}},
        MergeCase{"AcceptedShowsLinked",
                  {{"A", kApplying, 1, "a"}},
                  "A",
                  {{"A", kLinked, 2, "a"}},
                  {"result(done):A:linked", "applicant:A:linked"},
                  {"A:linked:a"}},
        MergeCase{"AcceptedShowsLinked5",
                  {},
                  "A",
                  {{"A", kLinkedAlt, 2, "a"}},
                  {"result(done):A:linked-alt", "applicant:A:linked-alt"},
                  {"A:linked-alt:a"}},
        MergeCase{"AcceptedShowsRejected",
                  {{"A", kApplying, 1, "a"}},
                  "A",
                  {{"A", kRejected, 2, "a"}},
                  {"result(declined):A:rejected", "applicant:A:rejected"},
                  {"A:rejected:a"}},
        MergeCase{"AcceptedTimedOutIsRemovedFirst",
                  {{"A", kApplying, 1, "a"}},
                  "A",
                  {{"A", kTimedOut, 2, "a"}},
                  {"result(declined):A:quit", "applicant:A:timed-out"},
                  {}},
        MergeCase{"AcceptedOnlyOnce",
                  {{"A", kApplying, 1, "a"}},
                  "A",
                  {{"A", kLinked, 2, "a"}, {"A", kRejected, 3, "a"}},
                  {"result(done):A:linked", "applicant:A:linked", "applicant:A:rejected"},
                  {"A:rejected:a"}},
        MergeCase{"EmptyIdIsIgnored", {}, "", {{"", kApplying, 77, "x"}}, {}, {}},
        MergeCase{"DuplicatesInOneAnswer",
                  {},
                  "",
                  {{"A", kApplying, 1, "first"}, {"A", kApplying, 2, "second"}, {"A", kLinked, 3, "third"}},
                  {"applicant:A:applying", "applicant:A:linked"},
                  {"A:linked:third"}},
        MergeCase{"OrderOfFirstAppearanceSurvivesRemoval",
                  {{"A", kApplying, 1, "a"}, {"B", kApplying, 1, "b"}, {"C", kApplying, 1, "c"}},
                  "",
                  {{"B", kLeftLink, 2, "b"}, {"D", kApplying, 2, "d"}, {"B", kApplying, 3, "b2"}},
                  {"applicant:B:left", "applicant:D:applying", "applicant:B:applying"},
                  {"A:applying:a", "C:applying:c", "D:applying:d", "B:applying:b2"}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// Merge takes the id whose connect awaits its listing and, after it, the id now in the request
// slot. The first decides when a confirmation is due, the second whom it names. B is not in the
// book, so he is shown as quit.
TEST(ApplicantBookTest, ConfirmationIsBuiltForTheNewerRequestInTheSlot) {
    // A's connect awaits his listing; B's disconnect is queued, not yet sent.
    CApplicantBook book;
    CFetchedList fetched({{"A", kLinked, 2, "a"}});
    EXPECT_THAT(Told(book.Merge(fetched.List(), "A", "B")), ElementsAre("result(done):B:quit", "applicant:A:linked"));
}

// The confirmation carries the slot's applicant as the book holds him at that
// point of the merge: a later entry of the same answer does not change it.
TEST(ApplicantBookTest, ConfirmationCarriesTheRecordAsItStandsThen) {
    CApplicantBook book;
    CFetchedList fetched({{"A", kLinked, 2, "a"}, {"B", kApplying, 2, "b"}});
    // A is handled first and sets off the confirmation while B, the next entry, is still unknown.
    // B is therefore confirmed as quit and announced as applying right after.
    EXPECT_THAT(Told(book.Merge(fetched.List(), "A", "B")),
                ElementsAre("result(done):B:quit", "applicant:A:linked", "applicant:B:applying"));
}

TEST(ApplicantBookTest, TokensGoWithTheirRecordsAndMergingPostsNothing) {
    CApplicantBook book;
    CFetchedList linked({{"A", kLinked, 1, "a"}, {"B", kLinked, 1, "b"}});
    book.Merge(linked.List(), "", "");
    book.StoreToken("A", "tok-A");
    book.StoreToken("B", "tok-B");
    // A second token for the same applicant replaces the first.
    book.StoreToken("A", "tok-A2");
    EXPECT_EQ(book.TokenOf("A"), "tok-A2");
    CFetchedList left({{"A", kLeftLink, 2, "a"}});
    // The record is removed because A left, and his token must go with it while B's stays.
    book.Merge(left.List(), "", "");
    EXPECT_EQ(book.TokenOf("A"), "");
    EXPECT_EQ(book.TokenOf("B"), "tok-B");
    EXPECT_EQ(book.Find("A"), nullptr);
    book.Remove("B");
    EXPECT_EQ(book.TokenOf("B"), "");
    EXPECT_EQ(book.Size(), 0u);
    // An applicant the book does not hold still gets a payload: his id with the status quit.
    EXPECT_EQ(Named(book.PayloadOf("B")), "B:quit");
}

// ------------------------------------------------ refresh

TEST_F(SessionTest, RefreshCursorIsTheLastEntrysStampAndPayloadsAreDeepCopies) {
    MakeSession();
    SwitchOn();
    // The last entry has no id, so the merge skips it, but its stamp is still the cursor. 77 is
    // neither the highest stamp nor that of a kept record, which shows that position in the answer
    // alone decides.
    Service().Answer(kRefresh, answers::ApplyList({{"A", kApplying, 99, "a"}, {"", kApplying, 77, ""}}));
    LinkSessionPasses::RefreshTask(*m_session);
    LinkSessionPasses::RefreshTask(*m_session);  // within the period: nothing

    auto refreshes = Service().Requests(kRefresh);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].Field("last_request_updatetime"), "0");
    // Messages wait in the window until they are pumped. By then the refresh task has returned, so
    // the payload cannot lean on the list that task fetched.
    m_window->Pump();
    ASSERT_EQ(m_window->Messages().size(), 1u);
    const ApplicantRecord& payload = m_window->Messages()[0].payload;
    EXPECT_EQ(payload.tavrel_id, "A");
    EXPECT_EQ(payload.user_nickname, "a");
    // The entry above sets just the id, status, stamp and nickname; the other fields are those the
    // scripted answer fills in.
    EXPECT_EQ(payload.heartbeat_time, "1700000000");
    EXPECT_EQ(payload.update_time, 99);
    EXPECT_EQ(payload.push_url, "rtmp://push/A");
    EXPECT_EQ(payload.speed, 16);

    // A failed refresh keeps the cursor.
    Service().Answer(kRefresh, "{}", 500);
    // 5000 on the test's clock makes the refresh due again.
    m_clock.Advance(5000);
    LinkSessionPasses::RefreshTask(*m_session);
    Service().Answer(kRefresh, answers::ApplyList({}));
    m_clock.Advance(5000);
    LinkSessionPasses::RefreshTask(*m_session);
    refreshes = Service().Requests(kRefresh);
    ASSERT_EQ(refreshes.size(), 3u);
    // The failed request was already sent with 77, and the one after it sends 77 again.
    EXPECT_EQ(refreshes[1].Field("last_request_updatetime"), "77");
    EXPECT_EQ(refreshes[2].Field("last_request_updatetime"), "77");
    // An empty answer means no changes, so A stays in the list.
    EXPECT_THAT(ListOf(*m_session), ElementsAre("A:applying:a"));
}

// The feature and the push are two separate conditions, opened one after the other. The last pass
// sends at once although the clock has not moved: a pass that was held back does not use up the
// period.
TEST_F(SessionTest, RefreshNeedsTheFeatureOnAndThePush) {
    MakeSession();
    LinkSessionPasses::RefreshTask(*m_session);
    EXPECT_EQ(Service().Count(kRefresh), 0u);
    SwitchOn();
    OBSControl::SetPushing(false);
    LinkSessionPasses::RefreshTask(*m_session);
    EXPECT_EQ(Service().Count(kRefresh), 0u);
    OBSControl::SetPushing(true);
    LinkSessionPasses::RefreshTask(*m_session);
    EXPECT_EQ(Service().Count(kRefresh), 1u);
}

// ------------------------------------------------ status requests

TEST_F(SessionTest, RequestsAreRefusedWhileOffOrWhileTheSlotIsFull) {
    MakeSession();
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "X"), -1);
    // A refused call returns -1 and still posts a failed result, so the console hears about it the
    // same way as about a request that was sent. X is unknown, hence quit.
    EXPECT_THAT(Received(), ElementsAre("result(failed):X:quit"));
    SwitchOn();
    CFetchedList known({{"A", kApplying, 1, "a"}});
    // Puts A in the book without going through the service; the message this causes is pumped and
    // cleared away.
    LinkSessionPasses::MergeApplicants(*m_session, known.List());
    m_window->Pump();
    m_window->Clear();

    // 0 means the request is in the slot. Nothing is sent until StatusRequestTask runs, which this
    // test leaves out on purpose so that the slot stays full.
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    // A full slot refuses a request for somebody else and, on the next line, a repetition of the
    // same one.
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "B"), -1);
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), -1);
    // Each refusal carries the applicant as the book knows him: B is unknown, A is applying. The
    // request in the slot has no result yet.
    EXPECT_THAT(Received(), ElementsAre("result(failed):B:quit", "result(failed):A:applying"));
    EXPECT_TRUE(m_session->IsStatusRequestPending());
    EXPECT_EQ(Service().Count(kModify), 0u) << "the refusals send nothing";
}

struct OutcomeCase {
    const char* name;
    // Also decides how A starts out: linked before a disconnect, applying before a connect.
    LinkOperation operation;
    int httpStatus;
    // Scripted body, sent with httpStatus.
    std::string answer;
    // The single message expected, with A's status as the book still has it.
    const char* message;
};

class RequestOutcomeTest : public SessionTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RequestOutcomeTest, EndsWithItsOutcomeAndEmptiesTheSlot) {
    const OutcomeCase& c = GetParam();
    MakeSession();
    SwitchOn();
    // A request does not alter the record itself, so this starting status is the one that comes
    // back in the result.
    CFetchedList known({{"A", c.operation == LinkOperation::Disconnect ? kLinked : kApplying, 1, "a"}});
    LinkSessionPasses::MergeApplicants(*m_session, known.List());
    m_window->Pump();
    m_window->Clear();

    Service().Answer(kModify, c.answer, c.httpStatus);
    ASSERT_EQ(m_session->RequestStatusChange(c.operation, "A"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);

    const auto sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("operation"), std::to_string(static_cast<int>(c.operation)));
    EXPECT_EQ(sent[0].Field("apply_tavrel_id"), "A");
    EXPECT_THAT(Received(), ElementsAre(c.message));
    // The slot must be empty after failure and refusal too, or no further request could be made.
    EXPECT_FALSE(m_session->IsStatusRequestPending());
    // A second pass finds nothing to do; the request is neither repeated nor retried.
    LinkSessionPasses::StatusRequestTask(*m_session);
    EXPECT_EQ(Service().Count(kModify), 1u);
}

// An HTTP error and a failure reported by the service both count as failed; a proper answer that
// does not grant the request is declined. A granted disconnect is done at once and its result
// shows A still linked, because the list has not yet reported his leaving. A granted connect has
// no row here: its result waits until a list shows the applicant.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RequestOutcomeTest,
    ::testing::Values(OutcomeCase{"ConnectFails", LinkOperation::Connect, 500, "{}", "result(failed):A:applying"},
                      OutcomeCase{"ConnectRefusedByService", LinkOperation::Connect, 200, answers::Failure(),
                                  "result(failed):A:applying"},
                      OutcomeCase{"ConnectNotGranted", LinkOperation::Connect, 200, answers::Modify(0, ""),
                                  "result(declined):A:applying"},
                      OutcomeCase{"DisconnectDone", LinkOperation::Disconnect, 200, answers::Modify(1, ""),
                                  "result(done):A:linked"},
                      OutcomeCase{"DisconnectFails", LinkOperation::Disconnect, 500, "{}", "result(failed):A:linked"},
                      OutcomeCase{"DisconnectNotGranted", LinkOperation::Disconnect, 200, answers::Modify(0, ""),
                                  "result(declined):A:linked"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST_F(SessionTest, DisconnectSendsTheKeptTokenWhichGoesWithTheRecord) {
    MakeSession();
    SwitchOn();
    AcceptConnect("A", "tok-A");
    // This first request is the one AcceptConnect caused, which is why the disconnect below is
    // number two.
    EXPECT_EQ(Service().Requests(kModify)[0].Field("token"), "") << "a connect sends no token";
    CFetchedList linked({{"A", kLinked, 2, "a"}});
    // The list showing A as linked confirms the connect, and A's record now exists in the book
    // along with the token.
    LinkSessionPasses::MergeApplicants(*m_session, linked.List());

    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    const auto sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Field("operation"), "3");
    EXPECT_EQ(sent[1].Field("token"), "tok-A");
    EXPECT_EQ(LinkSessionPasses::TokenOf(*m_session, "A"), "tok-A") << "a disconnect keeps the token";

    CFetchedList left({{"A", kLeftLink, 3, "a"}});
    // Once the list says he left, the record is removed and the token with it.
    LinkSessionPasses::MergeApplicants(*m_session, left.List());
    EXPECT_EQ(LinkSessionPasses::TokenOf(*m_session, "A"), "");
    // The two equal results belong to different requests: the first confirms the connect, the
    // second ends the disconnect.
    EXPECT_THAT(Received(), ElementsAre("result(done):A:linked", "applicant:A:linked", "result(done):A:linked",
                                        "applicant:A:left"));
}

TEST_F(SessionTest, DisconnectWithoutTokenIsLoggedAndSentEmpty) {
    MakeSession();
    SwitchOn();
    // A was never connected here, so there is no token to send. The request is logged and goes out
    // all the same with an empty field.
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    EXPECT_TRUE(Logged(L"error token异常为空"));
    const auto sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("token"), "");
}

TEST_F(SessionTest, ConnectForTheLiveGuestIsNotGrantedAndNotSent) {
    MakeSession();
    SwitchOn();
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    // This poll makes A the live guest as far as the session knows. The message it posts is
    // dropped so that the result stands alone below.
    LinkSessionPasses::VideoInfoTask(*m_session);
    m_window->Pump();
    m_window->Clear();

    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "A"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    // The session answers by itself, without asking the service. A is live but was never listed,
    // so his payload says quit.
    EXPECT_THAT(Received(), ElementsAre("result(declined):A:quit"));
    EXPECT_EQ(Service().Count(kModify), 0u);
    EXPECT_FALSE(m_session->IsStatusRequestPending());
}

TEST_F(SessionTest, ReplacingTheLiveGuestDisconnectsHimFirstAndWaitsForHisStreamToGo) {
    MakeSession();
    SwitchOn();
    AcceptConnect("A", "tok-A");
    CFetchedList applicants({{"A", kLinked, 2, "a"}, {"B", kApplying, 2, "b"}});
    // Settles A's own connect, so that the replacement starts with no confirmation outstanding. B
    // is left waiting.
    LinkSessionPasses::MergeApplicants(*m_session, applicants.List());
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    // Who is live comes from the video info and not from the applicant list.
    LinkSessionPasses::VideoInfoTask(*m_session);
    m_window->Pump();
    m_window->Clear();

    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    // This pass sends the disconnect for A, with his token, and keeps B's connect in the slot. The
    // first of the two requests is A's earlier connect.
    LinkSessionPasses::StatusRequestTask(*m_session);
    auto sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Field("operation"), "3");
    EXPECT_EQ(sent[1].Field("apply_tavrel_id"), "A");
    EXPECT_EQ(sent[1].Field("token"), "tok-A");

    // While the service still reports A's stream, the connect waits and the slot stays full.
    m_clock.Advance(5000);
    LinkSessionPasses::VideoInfoTask(*m_session);
    LinkSessionPasses::StatusRequestTask(*m_session);
    // Two passes in a row must send neither B's connect nor A's disconnect a second time.
    LinkSessionPasses::StatusRequestTask(*m_session);
    EXPECT_EQ(Service().Count(kModify), 2u);
    EXPECT_TRUE(m_session->IsStatusRequestPending());
    // The waiting replacement occupies the slot, so even a disconnect for A is turned away.
    EXPECT_EQ(m_session->RequestStatusChange(LinkOperation::Disconnect, "A"), -1);
    EXPECT_THAT(Received(), ElementsAre("result(failed):A:linked"));

    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoNone, "", ""));
    Service().Answer(kModify, answers::Modify(1, "tok-B"));
    m_clock.Advance(5000);
    // The order matters: the poll has to learn that A's stream is gone before the status pass may
    // send the connect.
    LinkSessionPasses::VideoInfoTask(*m_session);
    LinkSessionPasses::StatusRequestTask(*m_session);
    sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].Field("operation"), "1");
    EXPECT_EQ(sent[2].Field("apply_tavrel_id"), "B");
    // The disconnect's token was A's; B's connect goes out with none.
    EXPECT_EQ(sent[2].Field("token"), "");
    EXPECT_FALSE(m_session->IsStatusRequestPending());
    EXPECT_EQ(LinkSessionPasses::TokenOf(*m_session, "B"), "tok-B");

    // B's connect is confirmed by the next list, as any other connect.
    CFetchedList linked({{"A", kLeftLink, 3, "a"}, {"B", kLinked, 3, "b"}});
    LinkSessionPasses::MergeApplicants(*m_session, linked.List());
    // A's disconnect has no result of its own, being a step of B's request. The failed line is the
    // refused extra disconnect, and the close comes from the poll that found no stream.
    EXPECT_THAT(Received(), ElementsAre("result(failed):A:linked", "stream(close)", "applicant:A:left",
                                        "result(done):B:linked", "applicant:B:linked"));
}

TEST_F(SessionTest, FailedReplacingDisconnectEndsTheRequest) {
    MakeSession();
    SwitchOn();
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    LinkSessionPasses::VideoInfoTask(*m_session);
    m_window->Pump();
    m_window->Clear();

    // The service does not grant the disconnect of A.
    Service().Answer(kModify, answers::Modify(0, ""));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    // The result names B, who was asked for, although the request that was declined concerned A.
    EXPECT_THAT(Received(), ElementsAre("result(declined):B:quit"));
    EXPECT_FALSE(m_session->IsStatusRequestPending());

    // The next connect starts a new replacement rather than taking the old one's place.
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    const auto sent = Service().Requests(kModify);
    ASSERT_EQ(sent.size(), 2u);
    // Operation 3 again: the new connect begins with disconnecting A. Had the old replacement been
    // remembered as begun, the disconnect would have been left out.
    EXPECT_EQ(sent[1].Field("operation"), "3");
}

TEST_F(SessionTest, UnknownOperationIsLoggedAndFinishedWithOutcome1) {
    MakeSession();
    SwitchOn();
    // 2 is neither connect (1) nor disconnect (3). It is accepted into the slot, and the task is
    // what notices it.
    ASSERT_EQ(m_session->RequestStatusChange(static_cast<LinkOperation>(2), "A"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    EXPECT_TRUE(Logged(L"error 上麦选项异常"));
    // The request ends as failed and frees the slot, so an unknown operation cannot block later
    // ones.
    EXPECT_THAT(Received(), ElementsAre("result(failed):A:quit"));
    EXPECT_FALSE(m_session->IsStatusRequestPending());
    EXPECT_EQ(Service().Count(kModify), 0u);
}

TEST_F(SessionTest, FailedRequestDropsTheAwaitedConfirmation) {
    MakeSession();
    SwitchOn();
    // From here on A's accepted connect awaits its listing. The slot is free again all the same,
    // so B's request can be taken.
    AcceptConnect("A", "tok-A");
    Service().Answer(kModify, "{}", 500);
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);

    CFetchedList linked({{"A", kLinked, 2, "a"}});
    LinkSessionPasses::MergeApplicants(*m_session, linked.List());
    // A is reported as linked without a result(done) line, because B's failed request also gave up
    // the wait for A.
    EXPECT_THAT(Received(), ElementsAre("result(failed):B:quit", "applicant:A:linked"));
}

// ------------------------------------------------ guest stream

TEST_F(SessionTest, VideoInfoFollowsTheChildVideoState) {
    MakeSession();
    // The session begins in state 3, so even the service's first "nobody on air" is a change and
    // posts a close.
    LinkSessionPasses::VideoInfoTask(*m_session);  // 3 -> 1
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    m_clock.Advance(5000);
    LinkSessionPasses::VideoInfoTask(*m_session);  // 1 -> 2
    EXPECT_EQ(m_session->GetPlayUrl(), "http://guest/A");

    // While it stays 2 a new address or owner is not taken over.
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/B", "B"));
    m_clock.Advance(5000);
    LinkSessionPasses::VideoInfoTask(*m_session);
    // The address is taken over on the change from 1 to 2; an answer that leaves the state at 2 is
    // not looked at further.
    EXPECT_EQ(m_session->GetPlayUrl(), "http://guest/A");

    Service().Answer(kVideoInfo, "{}", 500);
    m_clock.Advance(5000);
    LinkSessionPasses::VideoInfoTask(*m_session);  // failed: nothing changes

    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoNone, "", ""));
    // One short of the period, to show that a failed poll is followed by the same wait as a good
    // one.
    m_clock.Advance(4999);
    LinkSessionPasses::VideoInfoTask(*m_session);  // not due yet
    m_clock.Advance(1);
    LinkSessionPasses::VideoInfoTask(*m_session);  // 2 -> 1
    // Six passes so far, one of them not due, make five requests.
    EXPECT_EQ(Service().Count(kVideoInfo), 5u);
    // One message for each change of state, 3 to 1, 1 to 2 and 2 to 1; the repeated 2 and the
    // failed poll post nothing.
    EXPECT_THAT(Received(), ElementsAre("stream(close)", "stream(open)", "stream(close)"));

    OBSControl::SetPushing(false);
    m_clock.Advance(5000);
    LinkSessionPasses::VideoInfoTask(*m_session);
    EXPECT_EQ(Service().Count(kVideoInfo), 5u) << "no poll while not pushing";
}

TEST_F(SessionTest, LostGuestStreamClosesAtOnceAndReopensAfterTheNextPoll) {
    MakeSession();
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    LinkSessionPasses::VideoInfoTask(*m_session);
    m_window->Pump();
    m_window->Clear();

    // The console is told at once, and the remembered state is given up as well. Otherwise the
    // next poll, with the same live answer as before, would see no change and not open the stream
    // again.
    m_session->OnGuestStreamLost();
    EXPECT_THAT(Received(), ElementsAre("stream(close)"));
    LinkSessionPasses::VideoInfoTask(*m_session);  // due at once, no time passed
    EXPECT_THAT(Received(), ElementsAre("stream(close)", "stream(open)"));
    EXPECT_EQ(Service().Count(kVideoInfo), 2u);
}

// The player lost the stream first, then the service ended it (the guest was
// taken off): no guest is live any more, so the next connect replaces nobody.
TEST_F(SessionTest, AGuestWhoseStreamWasLostAndThenEndedIsNoLongerTheLiveGuest) {
    MakeSession();
    SwitchOn();
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A"));
    LinkSessionPasses::VideoInfoTask(*m_session);
    // After the loss the session no longer has the state "live", so the poll below does not see
    // the usual change from 2 to 1. The guest must be forgotten even so.
    m_session->OnGuestStreamLost();
    Service().Answer(kVideoInfo, answers::VideoInfo(kChildVideoNone, "", ""));
    LinkSessionPasses::VideoInfoTask(*m_session);

    Service().Answer("modifyapplystatus.php", answers::Modify(1, "tok-B"));
    ASSERT_EQ(m_session->RequestStatusChange(LinkOperation::Connect, "B"), 0);
    LinkSessionPasses::StatusRequestTask(*m_session);
    const auto sent = Service().Requests("modifyapplystatus.php");
    // If A were still held to be live, this would be operation 3 for A with B's connect waiting
    // behind it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("operation"), "1");
    EXPECT_EQ(sent[0].Field("apply_tavrel_id"), "B");
}

// ------------------------------------------------ Reset while a poll is under way

// The host stops pushing while the worker waits for the service: Reset on the
// host's thread clears the lists and tells the console, and the answer that
// comes in afterwards belongs to the feature that is now off.
TEST_F(SessionTest, AnAnswerAskedForBeforeAResetIsDroppedAfterIt) {
    MakeSession();
    SwitchOn();
    // The handler runs while the task is inside its request, so Reset falls exactly between asking
    // and receiving. The answer itself is a valid one; what makes it void is the reset.
    Service().AnswerWith(kRefresh, [&](const ServiceRequest&) {
        m_session->Reset();
        return ServiceAnswer{200, answers::ApplyList({{"A", kApplying, 1, "a"}})};
    });
    LinkSessionPasses::RefreshTask(*m_session);
    EXPECT_THAT(ListOf(*m_session), IsEmpty());
    // Both messages come from Reset.
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)")) << "no row after the feature went off";

    m_window->Clear();
    // The feature is not switched on again: the video info is polled without it, so this half
    // needs the same protection for its own answer. Reset posts its two messages here as well.
    Service().AnswerWith(kVideoInfo, [&](const ServiceRequest&) {
        m_session->Reset();
        return ServiceAnswer{200, answers::VideoInfo(kChildVideoLive, "http://guest/A", "A")};
    });
    LinkSessionPasses::VideoInfoTask(*m_session);
    EXPECT_THAT(Received(), ElementsAre("switch(off)", "stream(close)")) << "the guest's stream is not opened again";
    // The address in the late answer must not be kept either.
    EXPECT_EQ(m_session->GetPlayUrl(), "");
}

// The session's lock works from its construction, whether or not the worker
// was started: while the session reads its source under the lock, another
// thread that asks for the list waits.
TEST_F(SessionTest, TheSessionLocksWithoutItsWorker) {
    MakeSession();
    SwitchOn();  // marks the placement for a report
    // Atomic because the test's thread and the second one both use them.
    std::atomic<bool> reading(false), readDone(false), copiedAfterRead(false);
    std::thread other;
    m_source.onRead = [&] {
        reading.store(true);
        // Started from within the read, so the second thread asks for the list at a moment when
        // the session holds its lock.
        other = std::thread([&] {
            m_session->CopyApplicants();
            copiedAfterRead.store(readDone.load());
        });
        // Gives the other thread time to arrive. Without a lock its copy would return during this
        // pause, before readDone is set, and copiedAfterRead would stay false.
        Sleep(300);
        readDone.store(true);
    };
    LinkSessionPasses::PlacementTask(*m_session);
    // The callback refers to this test's local variables, and a second run would assign to a
    // thread not yet joined, which ends the program.
    m_source.onRead = nullptr;
    // If the source was never read no thread was started, and joining it would throw; the
    // assertion leaves the test before that.
    ASSERT_TRUE(reading.load());
    other.join();
    EXPECT_TRUE(copiedAfterRead.load()) << "the copy waited for the read under the lock";
}
