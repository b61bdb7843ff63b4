// Float to int as the host's coordinates and the service's reports take them:
// truncated toward zero. Portable; any thread.
#pragma once

// False, and `out` left as it is, for NaN, the infinities and values outside
// the signed 32-bit range.
bool TruncateToInt(float value, int& out);
// The same with 0 for a value that does not fit.
int TruncateToInt(float value);
