#pragma once
// Strict number parsers: the whole text must be a number.

#include <string>

namespace Pyxa {

// Decimal, or hexadecimal after "0x" / "0X", with an optional leading "-".
// False with *value 0 for empty text or any other character.  A lone "-" and
// a lone "0x" give 0 and true.  Digits accumulate in 32-bit two's complement,
// so values beyond the int range wrap instead of overflowing.
bool ParseInt(const std::string& text, int* value);

// Digits with an optional "." and fraction and an optional leading "-"; no
// exponent.  False with *value 0.0 on any other character.
bool ParseDouble(const std::string& text, double* value);

}  // namespace Pyxa
