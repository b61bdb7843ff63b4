// Every way an exchange can fail gives each request its failure and nothing
// else: out-parameters untouched, no records; the log holds the lines written
// before sending and one line that names the endpoint and what failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <TavrelHelpControl.h>

#include <memory>

#include <OBSApiControl.h>

#include "ApiFixture.h"
#include "ApiRequests.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// The ways an exchange is made to fail; each test of the suite below runs once for each value.
enum class Failure { ServerDown, SilentServer, Http500, EmptyAnswer, NotJson, NoHelper };

const char* Name(Failure failure) {
    switch (failure) {
    case Failure::ServerDown: return "ServerDown";
    case Failure::SilentServer: return "SilentServer";
    case Failure::Http500: return "Http500";
    case Failure::EmptyAnswer: return "EmptyAnswer";
    case Failure::NotJson: return "NotJson";
    case Failure::NoHelper: return "NoHelper";
    }
    return "?";
}

// What the failure line names for each way of failing.
const char* Kind(Failure failure) {
    // Several ways share a text: the helper reports -2 both for a refused connection and for a
    // time-out, and an empty body is as unreadable as one that is not JSON.
    switch (failure) {
    case Failure::ServerDown: return "unreachable (helper code -2)";
    case Failure::SilentServer: return "unreachable (helper code -2)";
    case Failure::Http500: return "HTTP 500";
    case Failure::EmptyAnswer: return "bad answer";
    case Failure::NotJson: return "bad answer";
    case Failure::NoHelper: return "no helper";
    }
    return "?";
}

// Answers that would succeed, so that only the failure under test can fail them.
const char* kEndpoints[][2] = {
    {"childvideocontrol.php", R"({"rs":1,"data":{"result":1,"switch":1}})"},
    {"refreshapplylist.php", R"({"rs":1,"data":{"list":[{"tavrel_id":"1"}]}})"},
    {"modifyapplystatus.php", R"({"rs":1,"data":{"result":1,"token":"t"}})"},
    {"getvideoinfo.php", R"({"rs":1,"data":{"child_video":2,"child_video_url":"u"}})"},
    {"childvideowindowinfo.php", R"({"rs":1,"data":{"result":0}})"},
};

// Arranges one failure for all five endpoints before the test body runs, so a test only makes its
// request and checks what is left behind.
class RequestFailureTest : public ApiTest, public ::testing::WithParamInterface<Failure> {
protected:
    void SetUp() override {
        // Has to come first: it installs the helper with the working server's address, which the
        // special cases below then replace.
        ApiTest::SetUp();
        for (auto& endpoint : kEndpoints) {
            std::string answer = endpoint[1];
            int status = 200;
            // The body stays the one that would succeed, so the status alone must make the request
            // fail.
            if (GetParam() == Failure::Http500) status = 500;
            if (GetParam() == Failure::EmptyAnswer) answer.clear();
            // Contains the text "rs=1", so an answer is not taken for a success merely because
            // these characters occur in it.
            if (GetParam() == Failure::NotJson) answer = "<html>rs=1</html>";
            Serve(endpoint[0], answer, status);
        }
        // The answers registered above stay in place, but the requests now go to a port where
        // nothing listens.
        if (GetParam() == Failure::ServerDown)
            TavrelHelpSetApiBase(("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/").c_str());
        if (GetParam() == Failure::SilentServer) {
            m_silent.reset(new CSilentServer);
            TavrelHelpSetApiBase(m_silent->base().c_str());
            TavrelHelpSetTimeouts(kSilentServerTimeouts);
        }
        // TearDown uninstalls once more, so uninstalling has to bear being called twice in a row.
        if (GetParam() == Failure::NoHelper) TavrelHelpUninstall();
    }

    // Runs `request`; a request that waits on a silent server must still come back,
    // bounded by the helper's time-outs (1 s for that case) and not by the server.
    template <typename Request>
    void Run(Request request) {
        // The bound of 8000 ms leaves room above the longest limit in kSilentServerTimeouts, 4000
        // ms, for a loaded machine.
        const ULONGLONG start = GetTickCount64();
        request();
        EXPECT_LT(GetTickCount64() - start, 8000u) << "the exchange was not bounded in time";
    }

    // Lines expected from a request that logs its body before sending: also
    // without the helper, whose absence fails the request as a failed exchange.
    size_t BodyLines() const { return 1u; }

    // The one line of the failure, last in the log: "request pcapi/<file> failed: <kind>".
    void ExpectFailureLine(const char* file) const {
        const std::vector<std::wstring> lines = LogLines();
        // back() on an empty vector is undefined; this assertion leaves the helper before that,
        // though the calling test goes on.
        ASSERT_FALSE(lines.empty());
        // The text is widened byte by byte below, which is right only while file names and kinds
        // are plain ASCII. EndsWith leaves the module's prefix and level in front of it unchecked.
        const std::string expected = std::string("request pcapi/") + file + " failed: " + Kind(GetParam());
        EXPECT_THAT(lines.back(), EndsWith(std::wstring(expected.begin(), expected.end())));
    }

    // Set only for SilentServer. As a member it outlives the test body and TearDown, so the port
    // stays open while a request waits on it.
    std::unique_ptr<CSilentServer> m_silent;
};

TEST_P(RequestFailureTest, ChildVideoControlFails) {
    // The prepared answer holds 1 for both values, so a write from it would show against 77 and
    // 88.
    int result = 77, state = 88;
    Run([&] { EXPECT_EQ(ChildVideoControl(true, result, state).Code(), -1); });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(state, 88);
    EXPECT_THAT(LogLines(), SizeIs(1u));
    ExpectFailureLine("childvideocontrol.php");
}

TEST_P(RequestFailureTest, RefreshApplyListGivesNoRecordsAndSaysItFailed) {
    ApplicantList list;
    // The code is what tells a failure from a successful answer without records, since the list is
    // empty in both cases.
    Run([&] { EXPECT_EQ(RefreshApplyList(0, list).Code(), -1) << "not an answer without changes"; });
    EXPECT_THAT(list, IsEmpty());
    EXPECT_THAT(LogLines(), SizeIs(1u));
    ExpectFailureLine("refreshapplylist.php");
}

TEST_P(RequestFailureTest, ModifyApplyStatusFailsAfterLoggingItsBody) {
    int result = 77;
    std::string token = "before";
    Run([&] { EXPECT_EQ(ModifyApplyStatus(1, result, token, "30003", "").Code(), -1); });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(token, "before");
    // Two lines in all: the body, logged before the exchange, then the failure line.
    EXPECT_THAT(LogLines(), SizeIs(BodyLines() + 1));
    ExpectFailureLine("modifyapplystatus.php");
}

TEST_P(RequestFailureTest, GetVideoInfoFails) {
    std::string url = "keep-url", owner = "keep-owner";
    // Starts at 1 because the prepared answer says 2; with 2 here an unwanted write would go
    // unnoticed.
    int childVideo = 1;
    Run([&] { EXPECT_EQ(GetVideoInfo(url, childVideo, owner).Code(), -1); });
    EXPECT_EQ(url, "keep-url");
    EXPECT_EQ(childVideo, 1);
    EXPECT_EQ(owner, "keep-owner");
    EXPECT_THAT(LogLines(), SizeIs(1u));
    ExpectFailureLine("getvideoinfo.php");
}

TEST_P(RequestFailureTest, ChildVideoWindowInfoLogsItsBodyAndTheFailure) {
    Run([&] { EXPECT_EQ(ChildVideoWindowInfo({1, 2, 4, 4, 0, 0, 0, 0, 8, 8}).Code(), -1); });
    EXPECT_THAT(LogLines(), SizeIs(BodyLines() + 1));
    ExpectFailureLine("childvideowindowinfo.php");
}

TEST_P(RequestFailureTest, TheResultCarriesTheKindAndTheHelpersCode) {
    std::string url, owner;
    int childVideo = 1;
    ApiResult result;
    Run([&] { result = GetVideoInfo(url, childVideo, owner); });
    struct Expected {
        ApiFailure failure;
        // The initial value covers EmptyAnswer and NotJson: there the exchange itself worked, so
        // the helper's code is 0 and only reading the answer failed.
        int helperCode;
    } expected = {ApiFailure::BadAnswer, 0};
    switch (GetParam()) {
    case Failure::ServerDown:
    case Failure::SilentServer: expected = {ApiFailure::Unreachable, -2}; break;
    // For a status failure the helper's code is the HTTP status itself.
    case Failure::Http500: expected = {ApiFailure::HttpStatus, 500}; break;
    case Failure::NoHelper: expected = {ApiFailure::NoHelper, 0}; break;
    case Failure::EmptyAnswer:
    case Failure::NotJson: break;
    }
    EXPECT_EQ(result.failure, expected.failure);
    EXPECT_EQ(result.helperCode, expected.helperCode);
}

TEST_P(RequestFailureTest, HelpUrlIsUntouchedByTheExchange) {
    // The help address does not go over the network: it fails only without helper.
    TavrelHelpSetPluginConfig("videoPluginClass", R"({"helpUrl":"http://help/"})");
    // Five of the six cases expect the address although their requests would fail, because it is
    // read from the stored configuration.
    EXPECT_EQ(GetHelpUrl(), GetParam() == Failure::NoHelper ? "" : "http://help/");
    // Null stands for nothing stored under the key, so the address is not left behind.
    TavrelHelpSetPluginConfig("videoPluginClass", nullptr);
}

// The last argument names each case by its failure instead of an index, as in
// Failures/RequestFailureTest.GetVideoInfoFails/Http500. These names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Failures, RequestFailureTest,
                         ::testing::Values(Failure::ServerDown, Failure::SilentServer, Failure::Http500,
                                           Failure::EmptyAnswer, Failure::NotJson, Failure::NoHelper),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(Name(info.param)); });

// The service answers, but refuses ("rs" not 1) or sends what cannot be read.
TEST_F(ApiTest, ARefusalAndAnUnreadableAnswerAreToldApartInResultAndLog) {
    // In each pair the first answer is refused through "rs", given once as the number 0 and once
    // as the text "0". The second has "rs" 1 but an array where a single value belongs, and counts
    // as a bad answer.
    struct Case {
        const char* file;
        const char* answer;
        ApiFailure failure;
        const char* line;
    } cases[] = {
        {"getvideoinfo.php", R"({"rs":0,"data":{"child_video":2}})", ApiFailure::Refused,
         "request pcapi/getvideoinfo.php failed: refused by the service"},
        {"getvideoinfo.php", R"({"rs":1,"data":{"child_video":[2]}})", ApiFailure::BadAnswer,
         "request pcapi/getvideoinfo.php failed: bad answer"},
        {"refreshapplylist.php", R"({"rs":"0","data":{"list":[]}})", ApiFailure::Refused,
         "request pcapi/refreshapplylist.php failed: refused by the service"},
        {"refreshapplylist.php", R"({"rs":1,"data":{"list":[{"status":[0]}]}})", ApiFailure::BadAnswer,
         "request pcapi/refreshapplylist.php failed: bad answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Serve(c.file, c.answer);
        // Needed for each case: ElementsAre below accepts exactly one line, so the previous case's
        // line would fail the check.
        OBSControl::ClearLogLines();
        ApiResult result;
        // Made a std::string because == on two char pointers would compare addresses, not text.
        if (std::string(c.file) == "getvideoinfo.php") {
            std::string url, owner;
            int childVideo = 1;
            result = GetVideoInfo(url, childVideo, owner);
        } else {
            ApplicantList list;
            result = RefreshApplyList(0, list);
            // Holds for the bad answer too: a record whose status cannot be read leaves no partly
            // filled entry in the list.
            EXPECT_THAT(list, IsEmpty());
        }
        EXPECT_EQ(result.failure, c.failure);
        // Both kinds arise after an exchange that succeeded, so the helper has no code to report.
        EXPECT_EQ(result.helperCode, 0);
        const std::string line = c.line;
        EXPECT_THAT(LogLines(), ElementsAre(EndsWith(std::wstring(line.begin(), line.end()))));
    }
}

}  // namespace
