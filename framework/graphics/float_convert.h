#pragma once
// Float-to-int conversions for the drawing kernels: truncation toward zero,
// saturated to the int range so that absurd coordinates stay defined.

#include <cmath>
#include <cstdint>

namespace Pyxa {

inline int TruncToInt(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace Pyxa
