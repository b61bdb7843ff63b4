// The helper library installed from a real settings file and pointed at a
// loopback server of this process; the host's log cleared for every test.
#pragma once

#include <gtest/gtest.h>

#include <TavrelHelpControl.h>

#include <string>
#include <vector>

#include "LoopbackServer.h"

// The server shared by every test of the program (started on first use).
CLoopbackServer& Server();

// Writes `text` to a new file in the temp folder and answers its path.

// Every log line written since the test began.
std::vector<std::wstring> LogLines();
// Of those, the lines whose whole text is fixed (bodies, "error ..." texts),
// and the module's own (a request's failure line among them).
std::vector<std::wstring> FixedLines();
std::vector<std::wstring> ModuleLines();

// Short time-outs, for the cases whose server never answers; a server that
// answers gets the helper's own, which a loaded machine does not reach.
const TavrelHelpTimeouts kSilentServerTimeouts{1000, 1000, 1000, 1000, 4000};

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves `body` with `status` for the endpoint "pcapi/<file>".
    static void Serve(const std::string& file, const std::string& body, int status = 200);
    // The one request the server saw since the test began (fails the test otherwise).
    static RecordedRequest OnlyRequest();
};
