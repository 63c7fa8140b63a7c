#pragma once
// Small numeric helpers shared by the engine and the game: random integers
// on the program's generator, rounding, a whole-degree fixed-point sine and
// the lengths of vectors.

#include <cstdint>

// A random integer between a and b, both included, in either order.
int RandomInt(int a, int b);

namespace Kr {
// RandomInt for a given generator value r in 0..32767: scales r / 32767 to
// the span, so only the largest value reaches the upper bound.
int RandomIntFromValue(int r, int a, int b);
}  // namespace Kr

// The nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Values beyond the int range give the nearest end of the range; NaN gives 0.
int RoundHalfAway(double x);

// amplitude x sin(angle degrees), on a table of sin x 1024 rounded, divided
// by 1024 truncating toward zero.  Any angle is accepted; FixedSin(a + 90, r)
// is the cosine.  A result beyond the int range saturates.
int FixedSin(int angle, int amplitude);

namespace Kr {
// The table entry for a whole angle in 0..359: sin(angle degrees) x 1024 rounded.
int FixedSinTableEntry(int angle);
}  // namespace Kr

// The length of a vector: 0 for (0, 0); otherwise M x sqrt(1 + (m / M)^2) with
// M the larger and m the smaller magnitude, M x 1.4142135623731 when they are equal.
long double Hypot2i(std::int32_t dx, std::int32_t dy);
long double Hypot2d(double dx, double dy);

namespace Kr {
// Hypot2i for differences that need more than 32 bits.
long double Hypot2ll(std::int64_t dx, std::int64_t dy);
}  // namespace Kr
