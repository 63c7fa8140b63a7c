#pragma once
// The integer expression evaluator behind KrString::Evaluate and
// KrString::ToLong.
//
// It rewrites text: bracket groups first (leftmost first), then '*' and '/'
// from left to right, then '+' from left to right; each step replaces one
// operation by its value in decimal.  Values are 32-bit and wrap around;
// quotients truncate toward zero, and the most negative number divided by -1
// wraps to itself.  After preparation (KrString::Evaluate) a minus is only
// ever a sign.
//
// It runs in time linear in the text's length: every operation and every
// bracket group is worked on once, and a group's value goes into the text
// around it shortened to the characters that can still change a result.
// Texts longer than kMaxExpressionLength (twice that once prepared) are
// invalid: no data file holds such a number.

#include <string_view>

#include "foundation/text/kr_string.h"

// Error texts of the evaluator.
inline constexpr const char* kExpressionInvalidString = "INVALID_STRING";
inline constexpr const char* kExpressionMissingBrace = "ERROR: MISSING CLOSING BRACE";
inline constexpr const char* kExpressionInvalidNumber = "INVAL_NUM";

inline constexpr std::size_t kMaxExpressionLength = 4096;

// Evaluates a prepared text: a decimal number, the empty text, or an error text.
// Brackets nested more than 1000 deep give kExpressionInvalidString.
KrString EvaluateExpressionText(const KrString& text);

namespace Kr {
// Preparation: blanks removed, "+-" to "-", "--" deleted, "-" to "+-".
KrString PrepareExpressionText(const std::string& text);

// The number at the start of text as the 32-bit C library's atol reads it:
// leading blanks, an optional sign, digits; saturated to the 32-bit range;
// 0 when there is no number.
int ParseInt32Prefix(const char* text);

// A stored number written as a plain decimal: an optional '-' and one to
// ten digits, nothing else, within the 32-bit range.  False (value
// untouched) for anything else.
bool ParsePlainDecimal(std::string_view text, int& value);
}  // namespace Kr
