/*
 * Provides random integers, rounding, table-based sines and vector lengths that hold up at the
 * ends of their input ranges. Sums and products are formed in a wider type first and brought back
 * to int at the end, by clamping where they may not fit. The sine table is filled through
 * RoundHalfAway on first use and then shared by later calls.
 */
#include "foundation/math/kr_math.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/random.h"

int RandomInt(int a, int b) {
    // Returns before the generator is called, so equal bounds don't use up a random value.
    if (a == b) return a;
    return Kr::RandomIntFromValue(platform::Random(), a, b);
}

int Kr::RandomIntFromValue(int r, int a, int b) {
    if (a == b) return a;
    // 64 bits because the full int range holds 2^32 values, too many for an int.
    const std::int64_t lo = a < b ? a : b;
    const std::int64_t hi = a < b ? b : a;
    const std::int64_t n = hi - lo + 1;
    // Truncates: r = 16383 over 1..10 gives 4.9998, so k is 4 and the result 5.
    const auto k = static_cast<std::int64_t>((r / static_cast<double>(platform::kRandomMax)) * static_cast<double>(n));
    // Only the largest r gives k equal to n, one past the span; it is folded onto hi.
    if (k >= n) return static_cast<int>(hi);
    return static_cast<int>(lo + k);
}

namespace {

int SaturateToInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast, since converting a double outside the int range is
    // undefined.
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

const std::array<int, 360>& SineTable() {
    static const std::array<int, 360> table = [] {
        std::array<int, 360> t{};
        for (int k = 0; k < 360; ++k) t[k] = RoundHalfAway(std::sin(k * std::numbers::pi / 180.0) * 1024.0);
        return t;
    }();
    return table;
}

// The overflow-safe length for magnitudes already made non-negative.
long double HypotOfMagnitudes(long double ax, long double ay) {
    if (ax == 0 && ay == 0) return 0;
    if (ax == ay) return ax * 1.4142135623731L;
    const long double big = ax > ay ? ax : ay;
    const long double small = ax > ay ? ay : ax;
    // Below 1, so its square can't overflow as the square of a large magnitude could.
    const long double ratio = small / big;
    return big * std::sqrt(1.0L + ratio * ratio);
}

}  // namespace

int RoundHalfAway(double x) {
    if (std::isnan(x)) return 0;
    // std::round takes halves away from zero.
    return SaturateToInt(std::round(x));
}

// The angle is used directly as an index and must already be in 0..359; FixedSin reduces its own
// first.
int Kr::FixedSinTableEntry(int angle) { return SineTable()[static_cast<std::size_t>(angle)]; }

int FixedSin(int angle, int amplitude) {
    if (angle < 0 || angle >= 360) {
        angle %= 360;
        // The remainder keeps the sign of the angle: -90 stays -90 and becomes 270.
        if (angle < 0) angle += 360;
    }
    const std::int64_t scaled = static_cast<std::int64_t>(amplitude) * SineTable()[static_cast<std::size_t>(angle)] / 1024;
    if (scaled > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (scaled < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

long double Kr::Hypot2ll(std::int64_t dx, std::int64_t dy) {
    // Magnitudes as long doubles: negating the most negative integer would overflow.
    return HypotOfMagnitudes(std::fabs(static_cast<long double>(dx)), std::fabs(static_cast<long double>(dy)));
}

long double Hypot2i(std::int32_t dx, std::int32_t dy) { return Kr::Hypot2ll(dx, dy); }

long double Hypot2d(double dx, double dy) {
    return HypotOfMagnitudes(std::fabs(static_cast<long double>(dx)), std::fabs(static_cast<long double>(dy)));
}
