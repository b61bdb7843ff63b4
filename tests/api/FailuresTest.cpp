// Every way an exchange can fail gives each request its failure and nothing
// else: out-parameters untouched, no records, only the lines logged before sending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <TavrelHelpControl.h>

#include <memory>

#include "ApiFixture.h"
#include "ApiRequests.h"

using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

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

// Answers that would succeed, so that only the failure under test can fail them.
const char* kEndpoints[][2] = {
    {"childvideocontrol.php", R"({"rs":1,"data":{"result":1,"switch":1}})"},
    {"refreshapplylist.php", R"({"rs":1,"data":{"list":[{"tavrel_id":"1"}]}})"},
    {"modifyapplystatus.php", R"({"rs":1,"data":{"result":1,"token":"t"}})"},
    {"getvideoinfo.php", R"({"rs":1,"data":{"child_video":2,"child_video_url":"u"}})"},
    {"childvideowindowinfo.php", R"({"rs":1,"data":{"result":0}})"},
};

class RequestFailureTest : public ApiTest, public ::testing::WithParamInterface<Failure> {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        for (auto& endpoint : kEndpoints) {
            std::string answer = endpoint[1];
            int status = 200;
            if (GetParam() == Failure::Http500) status = 500;
            if (GetParam() == Failure::EmptyAnswer) answer.clear();
            if (GetParam() == Failure::NotJson) answer = "<html>rs=1</html>";
            Serve(endpoint[0], answer, status);
        }
        if (GetParam() == Failure::ServerDown)
            TavrelHelpSetApiBase(("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/").c_str());
        if (GetParam() == Failure::SilentServer) {
            m_silent.reset(new CSilentServer);
            TavrelHelpSetApiBase(m_silent->base().c_str());
        }
        if (GetParam() == Failure::NoHelper) TavrelHelpUninstall();
    }

    // Runs `request`; a request that waits on a silent server must still come back,
    // bounded by the helper's time-outs (1 s here) and not by the server.
    template <typename Request>
    void Run(Request request) {
        const ULONGLONG start = GetTickCount64();
        request();
        EXPECT_LT(GetTickCount64() - start, 8000u) << "the exchange was not bounded in time";
    }

    // Lines expected from a request that logs its body before sending: also
    // without the helper, whose absence fails the request as a failed exchange.
    size_t BodyLines() const { return 1u; }

    std::unique_ptr<CSilentServer> m_silent;
};

TEST_P(RequestFailureTest, ChildVideoControlFails) {
    int result = 77, state = 88;
    Run([&] { EXPECT_EQ(ChildVideoControl(true, result, state), -1); });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(state, 88);
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_P(RequestFailureTest, RefreshApplyListGivesNoRecords) {
    ApplicantList list;
    Run([&] { RefreshApplyList(0, list); });
    EXPECT_THAT(list, IsEmpty());
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_P(RequestFailureTest, ModifyApplyStatusFailsAfterLoggingItsBody) {
    int result = 77;
    std::string token = "before";
    Run([&] { EXPECT_EQ(ModifyApplyStatus(1, result, token, "30003", ""), -1); });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(token, "before");
    EXPECT_THAT(LogLines(), SizeIs(BodyLines()));
}

TEST_P(RequestFailureTest, GetVideoInfoFails) {
    std::string url = "keep-url", owner = "keep-owner";
    int childVideo = 1;
    Run([&] { EXPECT_EQ(GetVideoInfo(url, childVideo, owner), -1); });
    EXPECT_EQ(url, "keep-url");
    EXPECT_EQ(childVideo, 1);
    EXPECT_EQ(owner, "keep-owner");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_P(RequestFailureTest, ChildVideoWindowInfoLogsOnlyItsBody) {
    Run([&] { ChildVideoWindowInfo({1, 2, 4, 4, 0, 0, 0, 0, 8, 8}); });
    EXPECT_THAT(LogLines(), SizeIs(BodyLines()));
}

TEST_P(RequestFailureTest, HelpUrlIsUntouchedByTheExchange) {
    // The help address does not go over the network: it fails only without helper.
    TavrelHelpSetPluginConfig("videoPluginClass", R"({"helpUrl":"http://help/"})");
    EXPECT_EQ(GetHelpUrl(), GetParam() == Failure::NoHelper ? "" : "http://help/");
    TavrelHelpSetPluginConfig("videoPluginClass", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Failures, RequestFailureTest,
                         ::testing::Values(Failure::ServerDown, Failure::SilentServer, Failure::Http500,
                                           Failure::EmptyAnswer, Failure::NotJson, Failure::NoHelper),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(Name(info.param)); });

}  // namespace
