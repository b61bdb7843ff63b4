#include "Truncate.h"

#include <cmath>

bool TruncateToInt(float value, int& out) {
    // 2^31 is exact in float; everything below it and at or above -2^31 fits.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) return false;
    out = static_cast<int>(value);
    return true;
}

int TruncateToInt(float value) {
    int out = 0;
    return TruncateToInt(value, out) ? out : 0;
}
