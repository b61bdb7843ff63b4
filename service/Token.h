// Link tokens: unguessable, compared without leaking how much matched.
#pragma once

#include <string>

// 32 lower-case hex digits from the system's random generator; empty if the
// generator fails (the caller then refuses the connect).
std::string NewLinkToken();

bool TokensEqual(const std::string& a, const std::string& b);
