// The helper library layer: its binary interface, its settings file and its
// HTTP exchange, through the real TavrelHelp.dll and WinHTTP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <OBSApiControl.h>
#include <TavrelHelp.h>
#include <TavrelHelpControl.h>

#include "TestPaths.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ApiFixture.h"
#include "ApiRequests.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Built from the length, not up to the first NUL, so embedded zero bytes take part in the
// comparisons.
std::string Text(const CRuvoBuff& buffer) {
    return std::string(buffer.GetBuff(), static_cast<size_t>(buffer.GetLen()));
}

TEST(RuvoBuffTest, KeepsItsOwnCopyOfExactlyTheGivenBytes) {
    CRuvoBuff buffer;
    EXPECT_EQ(buffer.GetLen(), 0);
    // An unset buffer gives an empty text, not a null pointer, so it can be read without a check.
    EXPECT_STREQ(buffer.GetBuff(), "");

    // Five bytes without a terminator, of which four are passed. The '\0' found at index 4 further
    // down must therefore come from the buffer, since the source has 'd' there.
    char source[] = {'a', '\0', 'b', 'c', 'd'};
    buffer.SetValue(source, 4);
    // Changed after the call: a buffer that merely kept the pointer would now begin with 'X'.
    source[0] = 'X';
    EXPECT_EQ(buffer.GetLen(), 4);
    EXPECT_EQ(Text(buffer), std::string("a\0bc", 4));
    EXPECT_EQ(buffer.GetBuff()[4], '\0');  // texts can be read straight from the buffer

    buffer.SetValue("xyz", 3);
    EXPECT_STREQ(buffer.GetBuff(), "xyz");
    // A null pointer with a positive length and a negative length both empty the buffer, also when
    // it held a value before.
    buffer.SetValue(nullptr, 5);
    EXPECT_EQ(buffer.GetLen(), 0);
    buffer.SetValue("abc", -1);
    EXPECT_EQ(buffer.GetLen(), 0);
    EXPECT_STREQ(buffer.GetBuff(), "");
}

// The plug-in reaches the operations by their places in the table, as code
// compiled against the real library does: call them that way.
TEST_F(ApiTest, OperationsSitInTheirSlots) {
    TavrelHelpSetPluginConfig("k", "{\"v\":1}");
    Serve("slots.php", "slot answer");
    // The object's first word points to its table of virtual functions. The calls below fix the
    // order: slot 1 sends a request, 2 gives the identity, 3 the API base, 4 a plug-in's
    // configuration. Moving or inserting a virtual function ahead of these breaks callers already
    // compiled, even if everything here still builds.
    void** table = *reinterpret_cast<void***>(gm_RuvoNTHelp);

    using SendFn = int(SDK_MEMBER_CALL*)(CRuvoNTHelp*, CRuvoBuff&, CRuvoBuff&, CRuvoBuff&, int, int);
    using TwoFn = void(SDK_MEMBER_CALL*)(CRuvoNTHelp*, CRuvoBuff&, CRuvoBuff&);
    using OneFn = void(SDK_MEMBER_CALL*)(CRuvoNTHelp*, CRuvoBuff&);

    // The caller owns all buffers; the operations fill in the ones meant for output.
    CRuvoBuff tavrel, video, base, key, json, url, body, answer;
    reinterpret_cast<TwoFn>(table[2])(gm_RuvoNTHelp, tavrel, video);
    EXPECT_EQ(Text(tavrel), "10001");
    EXPECT_EQ(Text(video), "20002");
    reinterpret_cast<OneFn>(table[3])(gm_RuvoNTHelp, base);
    EXPECT_EQ(Text(base), Server().base());
    key.SetValue("k", 1);
    reinterpret_cast<TwoFn>(table[4])(gm_RuvoNTHelp, key, json);
    EXPECT_EQ(Text(json), "{\"v\":1}");
    const std::string address = Server().base() + "pcapi/slots.php";
    url.SetValue(address.data(), static_cast<int>(address.size()));
    body.SetValue("a=1", 3);
    EXPECT_EQ(reinterpret_cast<SendFn>(table[1])(gm_RuvoNTHelp, url, body, answer, 1, 1), 0);
    EXPECT_EQ(Text(answer), "slot answer");
}

class SendRequestTest : public ApiTest {
protected:
    // Wraps the raw call for the tests below. Lengths are passed explicitly, so a payload may
    // contain zero bytes, and the defaults 1 and 1 are the method and content type that the helper
    // accepts.
    static int Send(const std::string& address, const std::string& payload, CRuvoBuff& answer, int method = 1,
                    int contentType = 1) {
        CRuvoBuff url, body;
        url.SetValue(address.data(), static_cast<int>(address.size()));
        body.SetValue(payload.data(), static_cast<int>(payload.size()));
        return gm_RuvoNTHelp->SendRequest(url, body, answer, method, contentType);
    }
};

TEST_F(SendRequestTest, SucceedsOnlyForTwoHundreds) {
    // Any status tried from 200 to 299 gives 0, and the others come back as they are, so 404 gives
    // 404. Failures without a status are negative and cannot be mistaken for one.
    struct Case {
        int status, ret;
    } cases[] = {{200, 0}, {201, 0}, {204, 0}, {299, 0}, {400, 400}, {404, 404}, {500, 500}, {503, 503}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // HTTP allows no body with a 204, so that case serves an empty one and expects an empty
        // answer.
        Serve("status.php", c.status == 204 ? "" : "{\"rs\":1}", c.status);
        CRuvoBuff answer;
        EXPECT_EQ(Send(Server().base() + "pcapi/status.php", "x=1", answer), c.ret);
        if (c.ret == 0) {
            EXPECT_EQ(Text(answer), c.status == 204 ? "" : "{\"rs\":1}");
        }
    }
}

TEST_F(SendRequestTest, PostsTheBodyByteForByteAndReadsTheWholeAnswer) {
    std::string payload;
    // Every byte value once, zero included, so a cut at the first NUL or a conversion of the text
    // would change the payload.
    for (int i = 0; i < 256; ++i) payload += static_cast<char>(i);
    std::string big;
    // Grows past 3 MiB (3 << 20 = 3145728 bytes), more than one read is likely to deliver. The
    // running numbers make a lost, repeated or swapped piece visible.
    for (int i = 0; big.size() < (3u << 20); ++i) big += "{\"chunk\":" + std::to_string(i) + "}\n";
    Serve("echo.php", big);

    CRuvoBuff answer;
    ASSERT_EQ(Send(Server().base() + "pcapi/echo.php?q=1", payload, answer), 0);
    EXPECT_EQ(answer.GetLen(), static_cast<int>(big.size()));
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
    EXPECT_TRUE(Text(answer) == big);
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    // The recorded path comes without the query "?q=1" that the address carried.
    EXPECT_EQ(request.path, "/pcapi/echo.php");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_TRUE(request.body == payload);
}

// An answer that keeps coming, never fast enough to trip the receive time-out,
// is cut off by the limit on the whole exchange.
TEST_F(SendRequestTest, EndlessAnswerIsCutOffByTheTotalTimeLimit) {
    Server().Trickle("/pcapi/trickle.php");
    TavrelHelpTimeouts timeouts;
    // Only the total is shortened; the other limits keep their defaults, so it is the total that
    // ends the exchange.
    timeouts.totalMs = 1500;
    TavrelHelpSetTimeouts(timeouts);
    const ULONGLONG start = GetTickCount64();
    CRuvoBuff answer;
    // Running out of time gives the same code as a server that cannot be reached.
    EXPECT_EQ(Send(Server().base() + "pcapi/trickle.php", "a=1", answer), -2);
    EXPECT_LT(GetTickCount64() - start, 8000u);
}

TEST_F(SendRequestTest, RefusesWhatItCannotSend) {
    // In turn: nothing, a relative address, a foreign scheme, a scheme without a host, and plain
    // words.
    const std::string addresses[] = {"", "pcapi/childvideocontrol.php", "ftp://127.0.0.1/x", "http://", "not a url"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        CRuvoBuff answer;
        EXPECT_EQ(Send(address, "a=1", answer), -1);
    }
    CRuvoBuff answer;
    // Here the address is good, but method 2 and, in the next call, content type 0 are not
    // supported. The result is -1, unlike the -2 of an exchange that was tried and failed, and the
    // server must have recorded no request at all.
    EXPECT_EQ(Send(Server().base() + "pcapi/x.php", "a=1", answer, 2, 1), -1);
    EXPECT_EQ(Send(Server().base() + "pcapi/x.php", "a=1", answer, 1, 0), -1);
    EXPECT_EQ(Server().Requests().size(), 0u);
}

// A server that does not speak TLS, or stalls the handshake, fails an https
// request within the helper's time-outs.
TEST_F(SendRequestTest, HttpsWithoutATlsPeerFailsWithoutHanging) {
    CSilentServer silent;
    TavrelHelpSetTimeouts(kSilentServerTimeouts);
    // The first port belongs to a server that speaks plain HTTP, the second to one that never
    // answers; together they cover a wrong reply to the handshake and none.
    for (int port : {Server().port(), silent.port()}) {
        SCOPED_TRACE(port);
        const std::string address = "https://127.0.0.1:" + std::to_string(port) + "/x";
        const ULONGLONG start = GetTickCount64();
        CRuvoBuff answer;
        // Only success is ruled out; the exact code is left open for the two ways of failing.
        EXPECT_NE(Send(address, "a=1", answer), 0);
        EXPECT_LT(GetTickCount64() - start, 8000u);
    }
}

// The stopping thread cuts a request short that waits for a silent server; the
// thread's next request goes out as usual, and another thread's is untouched.
TEST_F(SendRequestTest, ARequestCanBeCutShortFromAnotherThread) {
    CSilentServer silent;
    Serve("after.php", "{\"rs\":1}");
    // Limits this long cannot end the wait within the 3000 ms allowed below, so only the cut can.
    TavrelHelpTimeouts slow;
    slow.receiveMs = 20000;
    slow.totalMs = 30000;
    TavrelHelpSetTimeouts(slow);
    std::atomic<DWORD> senderId(0);
    // Begins at 1, which none of the checks accept, so a thread that never stored its result fails
    // the test.
    std::atomic<int> heldResult(1), laterResult(1), otherResult(1);
    std::atomic<ULONGLONG> heldMs(0);
    std::thread sender([&] {
        // Published before the request, because the main thread needs the id to cut it; 0 means
        // not started yet, as Windows gives no thread that id.
        senderId.store(GetCurrentThreadId());
        const ULONGLONG start = GetTickCount64();
        CRuvoBuff answer;
        heldResult.store(Send(silent.base() + "pcapi/x.php", "a=1", answer));
        heldMs.store(GetTickCount64() - start);
        CRuvoBuff later;
        laterResult.store(Send(Server().base() + "pcapi/after.php", "a=1", later));
    });
    std::thread other([&] {
        // Not cut: it was made on a thread of its own.
        CRuvoBuff answer;
        Sleep(300);
        otherResult.store(Send(Server().base() + "pcapi/after.php", "b=1", answer));
    });
    while (senderId.load() == 0) Sleep(1);
    // Until the exchange is under way there is nothing to cut.
    int cut = 0;
    // The call returns how many requests it cut, and 0 means none was under way yet. It is tried
    // for about two seconds (200 times 10 ms) and stops at the first success, since another call
    // could hit the sender's next request.
    for (int i = 0; i < 200 && cut == 0; ++i) {
        Sleep(10);
        cut = TavrelHelpCancelThreadRequests(senderId.load());
    }
    // Both threads use locals of this test by reference, so they must end before the results are
    // read and the locals go away.
    sender.join();
    other.join();
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(heldResult.load(), -2);
    // Without the cut the silent server would hold it for the 20 s receive time-out.
    EXPECT_LT(heldMs.load(), 3000u);
    // The cut applies to the request under way and not to the thread: its next one succeeds.
    EXPECT_EQ(laterResult.load(), 0);
    EXPECT_EQ(otherResult.load(), 0);
    // With no request of this thread under way the call finds nothing and says so with 0.
    EXPECT_EQ(TavrelHelpCancelThreadRequests(GetCurrentThreadId()), 0);
}

// A server may close an idle kept-alive connection at the moment the next
// request goes out on it; that request must not be lost to the race. Every
// exchange here gets a connection of its own.
TEST_F(SendRequestTest, ServerClosingAKeptAliveConnectionLosesNoRequest) {
    // Each round must succeed, and the final count of three shows that no request was answered
    // twice.
    COneShotKeepAliveServer server;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CRuvoBuff answer;
        EXPECT_EQ(Send(server.base() + "pcapi/x.php", "a=1", answer), 0);
        EXPECT_EQ(Text(answer), "{\"rs\":1}");
    }
    EXPECT_EQ(server.Answered(), 3);
}

// Each of many threads gets the answer to its own request.
ScriptedAnswer EchoApplicant(const RecordedRequest& request) {
    // The key must occur in the body. With a body that starts "apply_tavrel_id=u3x7&", start is
    // 16, the '&' is at 20 and the id is "u3x7". If no '&' follows, the length exceeds what is
    // left and substr takes the rest.
    const std::string key = "apply_tavrel_id=";
    const size_t start = request.body.find(key) + key.size();
    const std::string id = request.body.substr(start, request.body.find('&', start) - start);
    // The result is sent as the text "1" and has to arrive as the number 1; the token, here
    // "tok-u3x7", ties the answer to its request.
    return ScriptedAnswer{200, R"({"rs":1,"data":{"result":"1","token":"tok-)" + id + "\"}}"};
}

TEST_F(ApiTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
    Server().AnswerWith("/pcapi/modifyapplystatus.php", EchoApplicant);
    const int kThreads = 16, kEach = 20;
    // The threads only count; the expectations are checked on the main thread after the joins.
    std::atomic<int> wrong(0), failed(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([t, &wrong, &failed] {
            for (int i = 0; i < kEach; ++i) {
                // The 'x' keeps the ids distinct: thread 1, round 11 gives "u1x11" and thread 11,
                // round 1 gives "u11x1".
                const std::string id = "u" + std::to_string(t) + "x" + std::to_string(i);
                int result = 0;
                std::string token;
                if (ModifyApplyStatus(1, result, token, id, "").Code() != 0) ++failed;
                else if (token != "tok-" + id || result != 1) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Server().Requests().size(), static_cast<size_t>(kThreads * kEach));
    // A successful call logs its body and nothing else, so 16 threads with 20 calls leave 320
    // lines, none lost when threads write at once.
    EXPECT_THAT(LogLines(), SizeIs(kThreads * kEach));
}

// Unlike ApiTest it installs nothing in SetUp; each test installs its own file. The readers below
// go through gm_RuvoNTHelp, so they may be called only after an install, though a failed one is
// enough.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { OBSControl::ClearLogLines(); }
    void TearDown() override { TavrelHelpUninstall(); }

    static std::string Identity() {
        CRuvoBuff tavrel, video;
        gm_RuvoNTHelp->GetLiveIdentity(tavrel, video);
        // The separator keeps the two parts apart; with both empty the result is "|".
        return Text(tavrel) + "|" + Text(video);
    }
    static std::string Base() {
        CRuvoBuff base;
        gm_RuvoNTHelp->GetApiBase(base);
        return Text(base);
    }
    static std::string Config(const std::string& name) {
        CRuvoBuff key, json;
        key.SetValue(name.data(), static_cast<int>(name.size()));
        gm_RuvoNTHelp->GetPluginConfig(key, json);
        return Text(json);
    }
};

TEST_F(SettingsFileTest, GivesWhatTheFileHolds) {
    // The file starts with a UTF-8 byte order mark, which has to be skipped, and gives one id as a
    // number, which is handed out as the text "10001".
    const std::wstring path = testing_support::WriteTempFile(
        "\xEF\xBB\xBF{ \"tavrel_id\": 10001, \"video_id\": \"v-\xE5\xBC\xA0\","
        " \"api_base\": \"http://svc.local:81/api/\","
        " \"plugin_config\": { \"videoPluginClass\": { \"helpUrl\": \"http://h/\" },"
        "                      \"raw\": \"not json at all\" },"
        " \"timeouts_ms\": { \"connect\": 1500, \"receive\": 2500 } }");
    EXPECT_TRUE(TavrelHelpInstall(path.c_str()));
    // Deleted before the values are read, so they must have been taken over during the install.
    DeleteFileW(path.c_str());
    ASSERT_NE(gm_RuvoNTHelp, nullptr);
    EXPECT_EQ(Identity(), "10001|v-\xE5\xBC\xA0");
    EXPECT_EQ(Base(), "http://svc.local:81/api/");
    // An object comes back as JSON without the file's spacing, while a string entry such as "raw"
    // comes back as its bare text.
    EXPECT_EQ(Config("videoPluginClass"), "{\"helpUrl\":\"http://h/\"}");
    EXPECT_EQ(Config("raw"), "not json at all");
    EXPECT_EQ(Config("absent"), "");
    EXPECT_EQ(GetHelpUrl(), "http://h/");
    const TavrelHelpTimeouts timeouts = TavrelHelpGetTimeouts();
    EXPECT_EQ(timeouts.connectMs, 1500);
    EXPECT_EQ(timeouts.receiveMs, 2500);
    // A limit that the file does not name keeps its default.
    EXPECT_EQ(timeouts.sendMs, TavrelHelpTimeouts().sendMs);
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SettingsFileTest, MissingOrBrokenFileLeavesEmptyValuesAndSaysSoOnce) {
    // In turn: a text cut short, an array at the top, an array for an id, a negative limit, and a
    // string in place of the configuration object. One bad entry voids the whole file: the fourth
    // has a good id, yet the identity must come out empty.
    const std::string broken[] = {
        "{ \"tavrel_id\": \"1\", ",
        "[\"tavrel_id\", \"1\"]",
        "{ \"tavrel_id\": [1], \"api_base\": \"http://x/\" }",
        "{ \"tavrel_id\": \"1\", \"timeouts_ms\": { \"receive\": -5 } }",
        "{ \"tavrel_id\": \"1\", \"plugin_config\": \"videoPluginClass\" }",
    };
    std::vector<std::wstring> paths = {L"C:\\does\\not\\exist\\TavrelHelp.json"};
    for (const std::string& text : broken) paths.push_back(testing_support::WriteTempFile(text));
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // Values from an earlier good install must not survive a broken one.
        TavrelHelpSetIdentity("old", "old");
        OBSControl::ClearLogLines();
        EXPECT_FALSE(TavrelHelpInstall(path.c_str()));
        // A failed install still provides the object, so callers get empty values and not a null
        // pointer.
        ASSERT_NE(gm_RuvoNTHelp, nullptr);
        EXPECT_EQ(Identity(), "|");
        EXPECT_EQ(Base(), "");
        EXPECT_EQ(Config("videoPluginClass"), "");
        EXPECT_EQ(GetHelpUrl(), "");
        const std::vector<std::wstring> lines = LogLines();
        ASSERT_THAT(lines, SizeIs(1));
        EXPECT_THAT(lines[0], HasSubstr(path));
        // Still usable: a request goes nowhere and fails like any other.
        int result = 5, state = 6;
        EXPECT_EQ(ChildVideoControl(true, result, state).Code(), -1);
        EXPECT_EQ(result, 5);
        // For the first path there is no file, so this call fails and its result is ignored.
        DeleteFileW(path.c_str());
    }
}

TEST_F(SettingsFileTest, DefaultsToTheFileBesideTheExecutable) {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring expected(module);
    // Cuts behind the last separator and keeps it, so "C:\t\tests.exe" becomes "C:\t\" and the
    // file name can be appended directly.
    expected.erase(expected.find_last_of(L"\\/") + 1);
    expected += L"TavrelHelp.json";
    // With a real file there the install could succeed, and the expectations below would not
    // apply.
    if (GetFileAttributesW(expected.c_str()) != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "a TavrelHelp.json of the host sits beside the tests";
    // Null selects the default path, which the single log line then has to name.
    EXPECT_FALSE(TavrelHelpInstall(nullptr));
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], HasSubstr(expected));
}

TEST_F(ApiTest, HelpUrlFromTheConfiguration) {
    // Only a single value under "helpUrl" gives an address, and a number is turned into text.
    // Null, arrays, objects and unreadable JSON give an empty one.
    struct Case {
        const char* json;  // null: nothing stored for the key
        const char* url;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"not json", ""},
        {"null", ""},
        {"{}", ""},
        {"[\"http://h/\"]", ""},
        {"{\"helpUrl\":null}", ""},
        {"{\"helpUrl\":[\"http://h/\"]}", ""},
        {"{\"helpUrl\":{\"a\":1}}", ""},
        {"{\"helpUrl\":\"http://help.example/course.html\"}", "http://help.example/course.html"},
        {"{\"helpUrl\":12}", "12"},
        {"{\"helpUrl\":\"http://h/\", \"other\":[1,2]}", "http://h/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "(nothing)");
        TavrelHelpSetPluginConfig("videoPluginClass", c.json);
        EXPECT_EQ(GetHelpUrl(), c.url);
    }
    TavrelHelpSetPluginConfig("videoPluginClass", "{\"helpUrl\":\"http://h/\"}");
    // Without the helper the stored address is out of reach, and the call must return empty, not
    // fail.
    TavrelHelpUninstall();
    EXPECT_EQ(GetHelpUrl(), "");
    EXPECT_EQ(Server().Requests().size(), 0u);
    // Unusable configurations and the missing helper are passed over silently here, unlike a
    // failed request, which logs a line.
    EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
