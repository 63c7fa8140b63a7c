#pragma once
// A ratio kept reduced by the greatest common divisor of its two terms.

namespace Pyxa {

struct AspectRatio {
    int numerator = 1;
    int denominator = 1;

    // 1 : 1.
    AspectRatio() = default;
    AspectRatio(int num, int den) { Set(num, den); }

    // Stores num : den divided by their greatest common divisor: (8, 6) is
    // 4 : 3, (0, 5) is 0 : 1, (5, 0) is 1 : 0; (0, 0) stays 0 : 0.
    void Set(int num, int den);
};

}  // namespace Pyxa
