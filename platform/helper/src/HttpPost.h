// One HTTP POST over WinHTTP, bounded in time at every step.
#pragma once

#include <string>

#include "TavrelHelpControl.h"

// Result codes beside the HTTP status (see CRuvoNTHelp::SendRequest).
const int kPostBadRequest = -1;
const int kPostFailed = -2;

// POSTs `body` as a form-encoded UTF-8 body to `url` (UTF-8, http or https) and
// reads the whole answer. Returns 0 for a 2xx status with `answer` filled, the
// status for any other answer, or one of the codes above. Safe on any thread.
int HttpPost(const std::string& url, const std::string& body, const TavrelHelpTimeouts& timeouts, std::string& answer);

// Cuts short every exchange under way that `threadId` made: each returns
// kPostFailed at once. Exchanges that thread starts later are not affected.
// Returns how many were cut.
int CutExchangesOfThread(unsigned long threadId);
