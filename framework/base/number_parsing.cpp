/*
 * Turns a whole string into an int or a double, reading characters from left to right. Both
 * parsers skip an optional minus, accumulate digits and apply the sign last; at the first
 * character that does not fit they reset the output to 0 and return false.
 */
#include "framework/base/number_parsing.h"

#include <cstdint>

namespace Pyxa {

bool ParseInt(const std::string& text, int* value) {
    *value = 0;
    if (text.empty()) return false;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    // Unsigned 32-bit arithmetic: too large a number wraps as the target's
    // int arithmetic does, without undefined behaviour.
    uint32_t v = 0;
    uint32_t base = 10;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && v == 0) {
            // Needs index 1 with v still 0: "0x1F" gets here, but "1x" has v = 1 and the x of
            // "-0x1" sits at index 2.
            base = 16;
            continue;
        } else {
            *value = 0;
            return false;
        }
        v = v * base + digit;
    }
    // Negation modulo 2^32: for "-2147483648" v is 0x80000000, which maps to itself and reads as
    // the lowest int.
    if (negative) v = 0u - v;
    *value = static_cast<int32_t>(v);
    return true;
}

bool ParseDouble(const std::string& text, double* value) {
    *value = 0.0;
    if (text.empty()) return false;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    double v = 0.0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            *value = 0.0;
            return false;
        }
        v = v * 10 + (text[i] - '0');
    }
    if (i < text.size()) {
        ++i;  // the "."
        double factor = 0.1;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                *value = 0.0;
                return false;
            }
            // "3.25" adds 0.1 * 2 and then 0.01 * 5 to 3.
            v += factor * (text[i] - '0');
            factor /= 10;
        }
    }
    *value = negative ? -v : v;
    return true;
}

}  // namespace Pyxa
