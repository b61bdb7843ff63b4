// A crowd applying at once, against the local service itself (in this
// process, through the real helper): every applicant reaches the console
// within two refreshes, each once, whether the service gives the crowd one
// stamp per change or one stamp for all (as a service whose stamps are
// seconds does).
#include "SessionFixture.h"

#include <TavrelHelpControl.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <set>

#include "LinkMessages.h"
#include "InProcessService.h"
#include "TestPaths.h"

namespace {

const size_t kCrowd = 5000;

class CrowdTest : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        std::string error;
        ASSERT_TRUE(m_service.Start(error)) << error;
        TavrelHelpUninstall();
        const std::wstring settings = testing_support::WriteTempFile(
            "{ \"tavrel_id\": \"10001\", \"video_id\": \"20002\", \"api_base\": \"" + m_service.BaseUrl() +
            "\", \"timeouts_ms\": { \"connect\": 5000, \"send\": 5000, \"receive\": 20000 } }");
        ASSERT_TRUE(TavrelHelpInstall(settings.c_str()));
        DeleteFileW(settings.c_str());
    }
    void TearDown() override {
        SessionTest::TearDown();
        m_service.Stop();
    }

    size_t Refreshes() const { return m_service.Refreshes(); }

    CInProcessService m_service;
};

TEST_P(CrowdTest, FiveThousandApplyingAtOnceAreListedWithinTwoRefreshesEachOnce) {
    MakeSession();
    m_session->RequestSwitch(true);
    m_session->Start();
    ASSERT_TRUE(WaitUntil([&] { return m_session->IsChildVideoOn() && Refreshes() == 1; }));
    ASSERT_TRUE(WaitPasses(2));  // the first, empty refresh is merged

    // Through the service's control endpoint, as a test or the demo drives it.
    httplib::Client control("127.0.0.1", m_service.Port());
    control.set_read_timeout(20, 0);
    const std::string body = "video_id=20002&nickname=viewer&count=" + std::to_string(kCrowd) +
                             "&same_stamp=" + (GetParam() ? "1" : "0");
    const auto applied = control.Post("/control/apply", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(applied && applied->status == 200) << (applied ? applied->body : "no answer");

    std::map<std::string, int> rows;  // applicants the console was told to list, and how often
    size_t refreshesAfter = 0;
    for (; refreshesAfter < 2 && rows.size() < kCrowd; ++refreshesAfter) {
        const size_t before = Refreshes();
        m_clock.Advance(5000);
        ASSERT_TRUE(WaitUntil([&] { return Refreshes() > before; }));
        ASSERT_TRUE(WaitPasses(2));  // that refresh is merged and posted
        rows.clear();
        for (const ReceivedMessage& m : m_window->Messages())
            if (m.message == WM_LINK_APPLICANT_CHANGED && m.hasPayload && m.payload.status == kApplying)
                ++rows[m.payload.tavrel_id];
    }
    std::printf("%zu applying at once (%s): %zu listed after %zu refreshes, %zu rows asked for\n", kCrowd,
                GetParam() ? "one stamp" : "a stamp each", rows.size(), refreshesAfter, [&] {
                    size_t all = 0;
                    for (const auto& row : rows) all += row.second;
                    return all;
                }());
    EXPECT_EQ(rows.size(), kCrowd) << "listed after " << refreshesAfter << " refreshes";
    for (const auto& row : rows) ASSERT_EQ(row.second, 1) << "a second row for " << row.first;
    EXPECT_LE(refreshesAfter, 2u);
    EXPECT_EQ(m_session->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stamps, CrowdTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OneStampForAll" : "OneStampEach";
                         });

}  // namespace
