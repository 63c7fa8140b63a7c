#include "foundation/text/int_expression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kExpressionCharacters = "0123456789*+-/()";
constexpr const char* kOperandEnd = "+*/()";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two's-complement wrap-around without signed overflow.
std::int32_t Wrap(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return Wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
    return Wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncates toward zero; the one overflowing quotient wraps to itself.
std::int32_t WrappingDivide(std::int32_t a, std::int32_t b) {
    if (b == -1) return Wrap(0u - static_cast<std::uint32_t>(a));
    return a / b;
}

// Every "--" deleted, left to right.
std::string WithoutDoubleMinus(std::string text) {
    KrString::ReplaceAll(text, "--", "");
    return text;
}

}  // namespace

int Kr::ParseInt32Prefix(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; IsDigit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > kLimit) magnitude = kLimit;  // saturate; keep scanning
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(value);
}

bool Kr::ParsePlainDecimal(std::string_view text, int& value) {
    constexpr std::size_t kMaxDigits = 10;
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > kMaxDigits) return false;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value < std::numeric_limits<std::int32_t>::min() || signed_value > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<int>(signed_value);
    return true;
}

KrString Kr::PrepareExpressionText(const std::string& text) {
    std::string s(text);
    KrString::RemoveAll(s, ' ');
    KrString::RemoveAll(s, '\t');
    KrString::RemoveAll(s, '\n');
    KrString::RemoveAll(s, '\r');
    KrString::ReplaceAll(s, "+-", "-");

    // A doubled minus is a plus: deleted after an operator, a bracket or at
    // the start, and written as '+' after a number or a closing bracket, so
    // that 5--3 subtracts a negative number.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            if (i > 0 && (IsDigit(s[i - 1]) || s[i - 1] == ')')) out += '+';
            ++i;
            continue;
        }
        out += s[i];
    }

    KrString::ReplaceAll(out, "-", "+-");
    return KrString(std::move(out));
}

namespace {

// Bracket groups nested deeper than this make the text invalid.
constexpr int kMaxBracketDepth = 1000;
// Digits that decide a run's value: eleven significant digits already lie
// beyond 32 bits, and eleven zeros after a digit do too.
constexpr std::size_t kDecidingDigits = 11;

// The value of an operand run as the evaluator reads it.
std::int32_t OperandValue(const std::string& run) { return Kr::ParseInt32Prefix(WithoutDoubleMinus(run).c_str()); }

// One pass over a text without brackets (a stray ')' may remain): '*' and
// '/' from left to right, then '+' from left to right.  The text is split
// into runs (operands) and the delimiters "+*/)" between them; an operator
// takes the run before it and, after any '+' signs, the run after it, and
// leaves its value as one run.  Linear in the text's length.
KrString EvaluateFlat(std::string t) {
    KrString::TrimLeft(t, "+");
    if (t.find_first_of("+*/") == std::string::npos) return KrString(WithoutDoubleMinus(t));

    std::vector<std::string> runs(1);
    std::vector<char> delims;
    for (const char c : t) {
        if (std::strchr(kOperandEnd, c) != nullptr) {
            delims.push_back(c);
            runs.emplace_back();
        } else {
            runs.back() += c;
        }
    }

    // One phase: the operators of `ops` applied left to right; the other
    // delimiters stay with the runs after them.
    bool divisionByZero = false;
    const auto apply = [&divisionByZero](std::vector<std::string>& r, std::vector<char>& d, const char* ops) {
        std::vector<std::string> outRuns{std::move(r[0])};
        std::vector<char> outDelims;
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (std::strchr(ops, d[i]) == nullptr) {
                outDelims.push_back(d[i]);
                outRuns.push_back(std::move(r[i + 1]));
                continue;
            }
            const char op = d[i];
            // Plus signs right after the operator belong to it.
            std::size_t right = i + 1;
            while (right < d.size() && r[right].empty() && d[right] == '+') ++right;
            const std::int32_t left = OperandValue(outRuns.back());
            const std::int32_t value = OperandValue(r[right]);
            std::int32_t result = 0;
            if (op == '+') {
                result = WrappingAdd(left, value);
            } else if (op == '*') {
                result = WrappingMultiply(left, value);
            } else if (value == 0) {
                divisionByZero = true;
                return;
            } else {
                result = WrappingDivide(left, value);
            }
            outRuns.back() = std::to_string(result);
            i = right - 1;
        }
        r = std::move(outRuns);
        d = std::move(outDelims);
    };
    apply(runs, delims, "*/");
    if (divisionByZero) return KrString(kExpressionInvalidNumber);
    apply(runs, delims, "+");

    std::string out = WithoutDoubleMinus(runs[0]);
    for (std::size_t i = 0; i < delims.size(); ++i) {
        out += delims[i];
        out += WithoutDoubleMinus(runs[i + 1]);
    }
    return KrString(std::move(out));
}

// A digit run shortened to the digits that decide every value it can be
// part of: leading zeros beyond eleven and significant digits beyond ten
// change nothing once the run is read as a 32-bit number.
void AppendDecidingDigits(std::string_view digits, std::string& out) {
    const std::size_t significant = digits.find_first_not_of('0');
    const std::size_t zeros = significant == std::string_view::npos ? digits.size() : significant;
    const std::string_view rest = digits.substr(zeros);
    if (rest.size() >= kDecidingDigits) {
        out.append(kDecidingDigits, '9');
        return;
    }
    out.append(std::min(zeros, kDecidingDigits), '0');
    out.append(rest);
}

// The value of a bracket group as it goes into the text around it: digit
// runs shortened, and everything after the first "<digit>-<digit>" dropped
// but that digit, since a number read from the text around it ends at that
// minus.  So a group adds a few characters, however long its inside was.
KrString ShortGroupValue(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        if (!IsDigit(value[i])) {
            out += value[i++];
            continue;
        }
        const std::size_t end = std::min(value.find_first_not_of("0123456789", i), value.size());
        AppendDecidingDigits(std::string_view(value).substr(i, end - i), out);
        i = end;
        if (i + 1 < value.size() && value[i] == '-' && IsDigit(value[i + 1])) {
            out += '-';
            out += value[i + 1];
            break;
        }
    }
    return KrString(std::move(out));
}

}  // namespace

KrString EvaluateExpressionText(const KrString& text) {
    if (text.size() > 2 * kMaxExpressionLength) return KrString(kExpressionInvalidString);
    if (text.find_first_not_of(kExpressionCharacters) != std::string::npos) return KrString(kExpressionInvalidString);

    // One text per open bracket group, the whole text at the bottom; a
    // group's value goes into the text of the group around it when it
    // closes.  A failed group fails the text around it.
    struct Group {
        std::string text;
        bool failed = false;
    };
    std::vector<Group> open(1);
    int outerDepth = 0;  // deepest nesting inside the current outermost group
    for (const char c : std::string_view(text)) {
        if (c == '(') {
            open.emplace_back();
            outerDepth = std::max(outerDepth, static_cast<int>(open.size()) - 1);
            continue;
        }
        if (c != ')' || open.size() == 1) {
            // A closing bracket without an opening one stays in the text.
            open.back().text += c;
            continue;
        }
        Group group = std::move(open.back());
        open.pop_back();
        Group& around = open.back();
        if (open.size() == 1) {
            if (outerDepth > kMaxBracketDepth) around.failed = true;
            outerDepth = 0;
        }
        if (around.failed) continue;
        if (group.failed) {
            around.failed = true;
            continue;
        }
        const KrString value = EvaluateFlat(std::move(group.text));
        if (value.find_first_not_of(kExpressionCharacters) != std::string::npos) {
            around.failed = true;
            continue;
        }
        around.text += ShortGroupValue(value);
    }
    if (open[0].failed) return KrString(kExpressionInvalidString);
    if (open.size() > 1) return KrString(kExpressionMissingBrace);
    return EvaluateFlat(std::move(open[0].text));
}

KrString KrString::Evaluate(const std::string& s) {
    if (s.size() > kMaxExpressionLength) return KrString(kExpressionInvalidString);
    return EvaluateExpressionText(Kr::PrepareExpressionText(s));
}

int KrString::ToLong(const std::string& s) {
    if (s.empty()) return 0;
    return Kr::ParseInt32Prefix(Evaluate(s).c_str());
}
