/*
 * Splits mark tags and reads mark arguments, accepting a narrow set of spellings and refusing
 * everything else. Number readers check the shape of the text themselves before handing it to the
 * conversion helpers. Each argument reader resets its result first and fills it only on success,
 * so a caller can try one after another on the same text.
 */
#include "framework/app/mod_val_parsers.h"

#include <climits>

#include "framework/base/number_parsing.h"

namespace Pyxa {

namespace {

// Plain range comparisons do not depend on the locale and are well defined for negative char
// values, unlike the <cctype> functions.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads an unsigned decimal number that fills the whole text.
bool ReadCount(std::string_view digits, int* value) {
    if (digits.empty()) return false;
    long long v = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
        // Checking after each digit keeps v small enough that the next step can't overflow a long
        // long. For 99999999999 the loop gives up at the tenth digit, where v is 9999999999.
        if (v > INT_MAX) return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// Length of a run of characters passing `test` from `from`.
template <typename Test>
size_t RunLength(std::string_view text, size_t from, Test test) {
    // A start at the end of the text gives 0, so callers need no check of their own.
    size_t end = from;
    while (end < text.size() && test(text[end])) ++end;
    return end - from;
}

}  // namespace

bool SplitModValTag(std::string_view text, ModValTag* tag) {
    if (text.size() < 2) return false;
    // Walk back from the last character over digits and at most one comma;
    // the walk stops at the first other character and may not reach the
    // first character of the text.
    size_t stop = text.size() - 1;
    bool comma_seen = false;
    while (stop >= 1) {
        const char c = text[stop];
        if (IsDigit(c)) {
            --stop;
        } else if (c == ',' && !comma_seen) {
            comma_seen = true;
            --stop;
        } else {
            break;
        }
    }
    // Either the last character was neither digit nor comma, or the walk got to the first
    // character, as in "12,3".
    if (stop == text.size() - 1 || stop == 0) return false;
    const std::string_view tail = text.substr(stop + 1);
    const size_t comma = tail.find(',');
    if (comma == std::string_view::npos) return false;
    ModValTag result;
    // Empty parts fail here: "a.cpp1," has no line, and "x1,,2" has no ordinal because the walk
    // stopped at the second comma.
    if (!ReadCount(tail.substr(0, comma), &result.ordinal) || !ReadCount(tail.substr(comma + 1), &result.line))
        return false;
    result.path = std::string(text.substr(0, stop + 1));
    *tag = std::move(result);
    return true;
}

bool ParseModValString(std::string_view text, std::string* value) {
    value->clear();
    if (text.empty() || text[0] != '"') return false;
    std::string result;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            *value = std::move(result);
            return true;
        }
        if (c != '\\') {
            result += c;
            continue;
        }
        // Steps onto the escaped character; a backslash at the very end has none, and the text is
        // refused as unclosed.
        if (++i == text.size()) break;
        switch (text[i]) {
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            case 'n': result += '\n'; break;
            case 't': result += '\t'; break;
            default: return false;
        }
    }
    return false;  // no closing quote
}

bool ParseModValInt(std::string_view text, const ModValDefineTable& defines, std::int32_t* value) {
    *value = 0;
    // A text that starts like a name is settled here and never tried as a number. For "SPEED + 1)"
    // only SPEED is looked up.
    if (!text.empty() && (IsAsciiLetter(text[0]) || text[0] == '_')) {
        const size_t length = RunLength(text, 0, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
        const auto found = defines.find(std::string(text.substr(0, length)));
        if (found == defines.end()) return false;
        *value = found->second;
        return true;
    }
    // The number runs up to the first ')'; it is either "-"? digits or
    // "0x" / "0X" and hexadecimal digits (no sign).
    const size_t close = text.find(')');
    if (close == std::string_view::npos) return false;
    const std::string_view number = text.substr(0, close);
    // The size test demands something after the prefix. "0x" alone is therefore read as decimal
    // and refused, since its digit run covers one of two characters.
    const bool hex = number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    const size_t digits_from = hex ? 2 : (!number.empty() && number[0] == '-' ? 1 : 0);
    const size_t digits = hex ? RunLength(number, digits_from, IsHexDigit) : RunLength(number, digits_from, IsDigit);
    // The digits must fill the whole text up to ')', which refuses "5 ", " 5" and "-0x1F".
    if (digits == 0 || digits_from + digits != number.size()) return false;
    int parsed = 0;
    if (!ParseInt(std::string(number), &parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseModValDouble(std::string_view text, double* value) {
    *value = 0.0;
    const size_t close = text.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view number = text.substr(0, close);
    // One suffix is removed, so "2.5ff" keeps an 'f' and fails the length check below.
    if (!number.empty() && number.back() == 'f') number.remove_suffix(1);
    const size_t sign = !number.empty() && number[0] == '-' ? 1 : 0;
    const size_t whole = RunLength(number, sign, IsDigit);
    // At least one digit is needed before the point: ".5" is refused, while "5." passes.
    if (whole == 0) return false;
    size_t end = sign + whole;
    // For "-0.25", end is 2 after the sign and the 0, then grows by 1 + 2 to 5, the full length.
    // For "1e3" it stays at 1 and the text is refused.
    if (end < number.size() && number[end] == '.') end += 1 + RunLength(number, end + 1, IsDigit);
    if (end != number.size()) return false;
    double parsed = 0.0;
    if (!ParseDouble(std::string(number), &parsed)) return false;
    *value = parsed;
    return true;
}

}  // namespace Pyxa
