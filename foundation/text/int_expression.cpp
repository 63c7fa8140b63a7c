#include "foundation/text/int_expression.h"

#include <cstdint>
#include <cstring>
#include <limits>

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

// Bracket groups nested deeper than this make the text invalid, so that a
// damaged data file can neither exhaust the stack nor hold a copy of itself
// per level.
constexpr int kMaxBracketDepth = 1000;

KrString EvaluateAtDepth(const KrString& input, int nesting) {
    std::string t(input);
    for (;;) {
        if (t.empty()) return KrString();
        if (t.find_first_not_of(kExpressionCharacters) != std::string::npos) {
            return KrString(kExpressionInvalidString);
        }
        KrString::TrimLeft(t, "+");

        std::size_t b = t.find('(');
        if (b == std::string::npos) b = t.find_first_of("*/");
        if (b == std::string::npos) b = t.find('+');
        if (b == std::string::npos) {
            // A number, a signed number or nothing; a doubled sign left by a
            // negated negative group counts as plus.
            return KrString(WithoutDoubleMinus(t));
        }

        if (t[b] == '(') {
            int open = 1;
            int deepest = 1;
            std::size_t close = b + 1;
            for (; close < t.size(); ++close) {
                if (t[close] == '(' && ++open > deepest) deepest = open;
                if (t[close] == ')' && --open == 0) break;
            }
            if (close >= t.size()) return KrString(kExpressionMissingBrace);
            if (nesting + deepest > kMaxBracketDepth) return KrString(kExpressionInvalidString);
            KrString inner = EvaluateAtDepth(KrString(t.substr(b + 1, close - b - 1)), nesting + 1);
            t = t.substr(0, b) + inner + t.substr(close + 1);
            continue;
        }

        // Left operand: the run just before b without an operand end.
        std::size_t left_start = b;
        while (left_start > 0 && std::strchr(kOperandEnd, t[left_start - 1]) == nullptr) --left_start;
        // Right operand: after b and its leading plus signs.
        std::size_t right_start = b + 1;
        while (right_start < t.size() && t[right_start] == '+') ++right_start;
        std::size_t right_end = right_start;
        while (right_end < t.size() && std::strchr(kOperandEnd, t[right_end]) == nullptr) ++right_end;

        const std::int32_t left =
            Kr::ParseInt32Prefix(WithoutDoubleMinus(t.substr(left_start, b - left_start)).c_str());
        const std::int32_t right =
            Kr::ParseInt32Prefix(WithoutDoubleMinus(t.substr(right_start, right_end - right_start)).c_str());

        std::int32_t value = 0;
        switch (t[b]) {
            case '+': value = WrappingAdd(left, right); break;
            case '*': value = WrappingMultiply(left, right); break;
            default:
                if (right == 0) return KrString(kExpressionInvalidNumber);
                value = WrappingDivide(left, right);
                break;
        }
        t = t.substr(0, left_start) + std::to_string(value) + t.substr(right_end);
    }
}

}  // namespace

KrString EvaluateExpressionText(const KrString& text) { return EvaluateAtDepth(text, 0); }

KrString KrString::Evaluate(const std::string& s) { return EvaluateExpressionText(Kr::PrepareExpressionText(s)); }

int KrString::ToLong(const std::string& s) {
    if (s.empty()) return 0;
    return Kr::ParseInt32Prefix(Evaluate(s).c_str());
}
