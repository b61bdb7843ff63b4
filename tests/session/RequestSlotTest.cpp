// The request slot's state machine, driven directly through the rows of its
// table (RequestSlot.h): each case is a script of events and what the slot
// answers to each, with the state it is left in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RequestSlot.h"

using ::testing::ElementsAreArray;

namespace {

using State = CRequestSlot::State;
using Answer = CRequestSlot::Answer;

const char* StateName(State state) {
    switch (state) {
    case State::Idle: return "idle";
    case State::Queued: return "queued";
    case State::Replacing: return "replacing";
    case State::ReplacingWaiting: return "replacing-waiting";
    case State::ReplacingReady: return "replacing-ready";
    }
    return "?";
}

const char* OutcomeName(RequestOutcome outcome) {
    switch (outcome) {
    case RequestOutcome::Failed: return "failed";
    case RequestOutcome::Declined: return "declined";
    case RequestOutcome::Done: return "done";
    }
    return "?";
}

// One event of a script.
struct Event {
    enum Kind { Queue, Pass, Reply, StreamGone, Confirmed, Close } kind;
    LinkOperation operation = LinkOperation::Connect;  // Queue
    std::string id;                                    // Queue: the applicant; Pass: the live guest
    bool featureOn = true;                             // Queue
    Answer answer = Answer::Accepted;                  // Reply
};

Event Q(LinkOperation op, const std::string& id, bool on = true) { return {Event::Queue, op, id, on}; }
Event Pass(const std::string& live = "") { return {Event::Pass, LinkOperation::Connect, live}; }
Event Reply(Answer answer) { return {Event::Reply, LinkOperation::Connect, "", true, answer}; }
Event Gone() { return {Event::StreamGone}; }
Event Confirmed() { return {Event::Confirmed}; }
Event Close() { return {Event::Close}; }

const LinkOperation kConnect = LinkOperation::Connect;
const LinkOperation kDisconnect = LinkOperation::Disconnect;

// What the slot answers to each event, and the state it is then in (with
// "+awaiting X" while a confirmation of X is awaited).
std::vector<std::string> Transcript(const std::vector<Event>& script) {
    CRequestSlot slot;
    std::vector<std::string> out;
    for (const Event& e : script) {
        std::string said;
        switch (e.kind) {
        case Event::Queue: said = slot.Queue(e.operation, e.id, e.featureOn) ? "queued" : "refused"; break;
        case Event::Pass: {
            const CRequestSlot::Step step = slot.Next(e.id);
            if (step.kind == CRequestSlot::Step::Wait) said = "wait";
            else if (step.kind == CRequestSlot::Step::Finish)
                said = std::string("finish ") + OutcomeName(step.outcome) + (step.unknownOperation ? " unknown" : "");
            else
                said = std::string("send ") + (step.operation == kConnect ? "connect " : "disconnect ") + step.target +
                       (step.withToken ? " with token" : "");
            break;
        }
        case Event::Reply: {
            const CRequestSlot::AnswerStep step = slot.OnAnswer(e.answer);
            said = step.tell ? std::string("tell ") + OutcomeName(step.outcome) : "silent";
            if (step.keepToken) said += ", keep token";
            if (step.follow) said += ", follow";
            break;
        }
        case Event::StreamGone:
            slot.OnGuestStreamGone();
            said = "gone";
            break;
        case Event::Confirmed:
            slot.OnConfirmed();
            said = "confirmed";
            break;
        case Event::Close:
            slot.Close();
            said = "closed";
            break;
        }
        said += std::string(" -> ") + StateName(slot.CurrentState());
        if (!slot.AwaitedId().empty()) said += " +awaiting " + slot.AwaitedId();
        out.push_back(said);
    }
    return out;
}

struct SlotCase {
    const char* name;
    std::vector<Event> script;
    std::vector<std::string> answers;
};

class RequestSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(RequestSlotTest, FollowsItsTable) {
    EXPECT_THAT(Transcript(GetParam().script), ElementsAreArray(GetParam().answers));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RequestSlotTest,
    ::testing::Values(
        SlotCase{"RefusedWhileOffOrFull",
                 {Q(kConnect, "A", false), Q(kConnect, "A"), Q(kDisconnect, "B"), Q(kConnect, "A")},
                 {"refused -> idle", "queued -> queued", "refused -> queued", "refused -> queued"}},
        SlotCase{"ConnectFailsOrIsDeclined",
                 {Q(kConnect, "A"), Pass(), Reply(Answer::Failed), Close(), Q(kConnect, "A"), Pass(),
                  Reply(Answer::Declined), Close()},
                 {"queued -> queued", "send connect A -> queued", "tell failed -> queued", "closed -> idle",
                  "queued -> queued", "send connect A -> queued", "tell declined -> queued", "closed -> idle"}},
        SlotCase{"AcceptedConnectAwaitsItsListingWithTheSlotEmpty",
                 {Q(kConnect, "A"), Pass(), Reply(Answer::Accepted), Pass(), Q(kDisconnect, "B"), Confirmed()},
                 {"queued -> queued", "send connect A -> queued", "silent, keep token, follow -> idle +awaiting A",
                  "wait -> idle +awaiting A", "queued -> queued +awaiting A", "confirmed -> queued"}},
        SlotCase{"ConnectForTheLiveGuestIsDeclinedUnsent",
                 {Q(kConnect, "A"), Pass("A"), Close()},
                 {"queued -> queued", "finish declined -> queued", "closed -> idle"}},
        SlotCase{
            "ReplacingWaitsForTheStreamToGo",
            {Q(kConnect, "B"), Pass("A"), Reply(Answer::Accepted), Pass("A"), Q(kConnect, "C"), Gone(), Pass(),
             Reply(Answer::Accepted)},
            {"queued -> queued", "send disconnect A with token -> replacing", "silent, follow -> replacing-waiting",
             "wait -> replacing-waiting", "refused -> replacing-waiting", "gone -> replacing-ready",
             "send connect B -> replacing-ready", "silent, keep token, follow -> idle +awaiting B"}},
        SlotCase{"FailedReplacingDisconnectEndsTheRequest",
                 {Q(kConnect, "B"), Pass("A"), Reply(Answer::Declined), Close(), Gone(), Q(kConnect, "B"), Pass("A")},
                 {"queued -> queued", "send disconnect A with token -> replacing", "tell declined -> replacing",
                  "closed -> idle", "gone -> idle", "queued -> queued", "send disconnect A with token -> replacing"}},
        SlotCase{"StreamGoneBeforeTheDisconnectIsDoneChangesNothing",
                 {Q(kConnect, "B"), Gone(), Pass()},
                 {"queued -> queued", "gone -> queued", "send connect B -> queued"}},
        SlotCase{
            "DisconnectEndsWithItsOutcome",
            {Q(kDisconnect, "A"), Pass("A"), Reply(Answer::Accepted), Close(), Q(kDisconnect, "A"), Pass(),
             Reply(Answer::Failed)},
            {"queued -> queued", "send disconnect A with token -> queued", "tell done, follow -> queued",
             "closed -> idle", "queued -> queued", "send disconnect A with token -> queued", "tell failed -> queued"}},
        SlotCase{"ARefusalDropsTheAwaitedConfirmation",
                 {Q(kConnect, "A"), Pass(), Reply(Answer::Accepted), Q(kConnect, "B"), Pass(), Reply(Answer::Failed)},
                 {"queued -> queued", "send connect A -> queued", "silent, keep token, follow -> idle +awaiting A",
                  "queued -> queued +awaiting A", "send connect B -> queued +awaiting A", "tell failed -> queued"}},
        SlotCase{"UnknownOperationFinishesAtOnce",
                 {Q(static_cast<LinkOperation>(2), "A"), Pass(), Close()},
                 {"queued -> queued", "finish failed unknown -> queued", "closed -> idle"}}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

TEST(RequestSlotQueueTest, KeepsTheApplicantOfTheRequest) {
    CRequestSlot slot;
    ASSERT_TRUE(slot.Queue(LinkOperation::Connect, "30003", true));
    EXPECT_EQ(slot.ApplicantId(), "30003");
    EXPECT_TRUE(slot.IsPending());
}

}  // namespace
