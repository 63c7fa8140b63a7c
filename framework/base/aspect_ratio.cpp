#include "framework/base/aspect_ratio.h"

namespace Pyxa {

void AspectRatio::Set(int num, int den) {
    // Euclid's remainder loop on the two values as given.
    long long a = num;
    long long b = den;
    while (b != 0) {
        const long long r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {  // only for 0 : 0, which has no common divisor to reduce by
        numerator = 0;
        denominator = 0;
        return;
    }
    numerator = static_cast<int>(num / a);
    denominator = static_cast<int>(den / a);
}

}  // namespace Pyxa
