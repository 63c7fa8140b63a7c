/*
 * Turns one line of the factory level file into a playable level: its goal, time, requirement and
 * extra values. Read finds the section and line from the level number, splits the line into words,
 * evaluates the number words, then scales time and requirement by fractions from the MULTIPLIERS
 * section. Problems go to the optional error list, and the worst also set the refused flag; even
 * then the time and requirement are brought into a playable range. Goal names and numbers are
 * matched by their place in one label table.
 */
#include "game/playing/factory_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "foundation/text/kr_string.h"

namespace FactoryGoal {

namespace {
// The index in this table is the goal number, so the order has to match the goal constants. An
// entry left without a string would be a null pointer, which FromLabel can't compare.
constexpr const char* kLabels[kCount] = {"KILL_ROCKONS", "ROWCOL_MINI", "COL_MINI",    "GET_POINTS",  "HIT_TARGETS",
                                         "SUPER_GLORP",  "MEGA_GLORP",  "GLORP_COMBO", "ROWCOL_FULL", "GET_CHAINS"};
}

int FromLabel(std::string_view label) {
    for (int i = 0; i < kCount; ++i) {
        if (label == kLabels[i]) return i;
    }
    return -1;
}

const char* Label(int goal) { return goal >= 0 && goal < kCount ? kLabels[goal] : ""; }

}  // namespace FactoryGoal

namespace {

// A decimal number at the start of the text as the C library reads one
// (blanks, sign, digits, a fraction); 0 when there is none.
double DecimalPrefix(std::string_view s) {
    std::size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return 0;
    double sign = 1;
    if (s[i] == '-' || s[i] == '+') {
        if (s[i] == '-') sign = -1;
        ++i;
    }
    double value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        // The first digit after the point weighs 0.1 and each further one a tenth of the last:
        // "2.5" gives 2 + 5 * 0.1 = 2.5.
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) value += (s[i] - '0') * scale;
    }
    return sign * value;
}

// Converting NaN or a value beyond the int range is undefined in C++, so both are caught before
// the cast; the cast itself drops the fraction.
int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        // The carriage return counts as a blank, so lines ending in CR LF leave no stray character
        // on their last word.
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string_view::npos) break;
        const std::size_t end = line.find_first_of(" \t\r", i);
        out.emplace_back(line.substr(i, end == std::string_view::npos ? line.npos : end - i));
        if (end == std::string_view::npos) break;
        i = end;
    }
    return out;
}

// A number token: the time notation, then the integer expression.  False
// when the token is not a number at all.
bool NumberOf(const std::string& token, int* value) {
    const std::string text = TimeNotationToSeconds(token);
    const KrString evaluated = KrString::Evaluate(text);
    if (evaluated.empty() || evaluated.find_first_not_of("-0123456789") != std::string::npos) {
        *value = 0;
        return false;
    }
    *value = KrString::ToLong(text);
    return true;
}

}  // namespace

// Rewrites m:ss followed by an operator and a factor as plain seconds; text without a colon passes
// through unchanged. "1:30*2" splits into 1, 30 and 2 and gives (1 * 60 + 30) * 2 = 180. With
// nothing after the seconds the factor is 0, so a bare "1:30" gives "0", which is why Read's
// message asks for m:ss*1.
std::string TimeNotationToSeconds(std::string_view token) {
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) return std::string(token);
    const int minutes = KrString::ToLong(std::string(token.substr(0, colon)));
    std::string_view rest = token.substr(colon + 1);
    const std::size_t stop = rest.find_first_of(" \t\n*+-/()");
    const int seconds = KrString::ToLong(std::string(rest.substr(0, stop)));
    const double factor = stop == std::string_view::npos ? 0.0 : DecimalPrefix(rest.substr(stop + 1));
    const double total = (static_cast<double>(minutes) * 60.0 + seconds) * factor;
    return std::to_string(ClampToInt(std::trunc(total)));
}

namespace FactoryData {

// The level after the first window, kLevelsPerWindow + 1, gives 1 - 1 = 0 and so lands in WINDOW0;
// the first window has a name of its own.
std::string SectionOf(int level) {
    if (level <= kLevelsPerWindow) return "POWER_WINDOW";
    return "WINDOW" + std::to_string((level - 1) / kLevelsPerWindow - 1);
}

int LineOf(int level) { return (level - 1) % kLevelsPerWindow; }

// Needs a slash and two non-zero numbers, so a whole number such as "2" is no fraction and has to
// be written "2/1".
std::optional<Pyxa::AspectRatio> Fraction(std::string_view text) {
    std::string rest(text);
    if (rest.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const int a = KrString::ToLong(rest.substr(0, slash));
    const int b = KrString::ToLong(rest.substr(slash + 1));
    if (a == 0 || b == 0) return std::nullopt;
    return Pyxa::AspectRatio(a, b);
}

std::optional<Pyxa::AspectRatio> Multiply(const Pyxa::AspectRatio& a, const Pyxa::AspectRatio& b) {
    // The product of two ints fits in 64 bits. Reducing by the common divisor comes before the
    // range check, so a large product that shortens to int size is still accepted.
    std::int64_t num = static_cast<std::int64_t>(a.numerator) * b.numerator;
    std::int64_t den = static_cast<std::int64_t>(a.denominator) * b.denominator;
    const std::int64_t g = std::gcd(num, den);
    if (g != 0) {
        num /= g;
        den /= g;
    }
    if (num > INT_MAX || num < INT_MIN || den > INT_MAX || den < INT_MIN) return std::nullopt;
    return Pyxa::AspectRatio(static_cast<int>(num), static_cast<int>(den));
}

int Apply(int value, const Pyxa::AspectRatio& fraction) {
    if (fraction.denominator == 0) return 0;
    // Multiplies before dividing to keep precision, and the division cuts towards zero: 7 by 3/2
    // gives 21 / 2 = 10.
    return ClampToInt(static_cast<std::int64_t>(value) * fraction.numerator / fraction.denominator);
}

Result Read(const KrInifile& file, const std::string& shownPath, int level, std::vector<LevelFileError>* errors) {
    Result out;
    FactoryLevel& L = out.level;
    L.level = level;
    auto report = [&](int line, std::string message) {
        if (errors) errors->push_back(LevelFileError{shownPath, line, std::move(message)});
    };

    std::vector<std::string> tokens;
    if (level < 1 || level > kLevels) {
        report(0, "there is no factory level " + std::to_string(level) + " (levels 1 to 72)");
        out.refused = true;
    } else {
        L.position = LineOf(level);
        L.section = SectionOf(level);
        L.lineIndex = L.position;
        const std::string text = file.GetSectionText(L.section.c_str());
        std::size_t start = 0;
        int index = 0;
        bool found = false;
        // Counts lines from 0 up to the wanted one. An empty section has no line at all, yet text
        // ending in a newline has one last empty line, which is found and then fails the word
        // count.
        while (start <= text.size() && !text.empty()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (index == L.lineIndex) {
                tokens = Words(std::string_view(text).substr(start, end - start));
                found = true;
                break;
            }
            ++index;
            start = end + 1;
        }
        if (!found) {
            report(0, "section [" + L.section + "] has no line " + std::to_string(L.lineIndex + 1) + " for level " +
                          std::to_string(level));
            out.refused = true;
        }
    }
    const int fileLine =
        out.refused ? 0 : LevelFiles::SectionLineNumber(LevelFiles::DocumentPath(file), L.section, L.lineIndex);
    auto at = [&](std::string message) { report(fileLine, "level " + std::to_string(level) + ": " + message); };

    const std::size_t words = tokens.size();
    // Padding to six words lets the code below index tokens 0 to 5 on a short line; the real count
    // is kept in words for the message.
    tokens.resize(std::max<std::size_t>(words, 6));
    if (!out.refused && words < 4) at("the line has " + std::to_string(words) + " words; it needs at least 4");
    L.label = tokens[0];
    L.goal = FactoryGoal::FromLabel(L.label);

    int values[6] = {};
    for (int t = 1; t < 6; ++t) {
        if (tokens[t].empty()) continue;
        if (!NumberOf(tokens[t], &values[t])) {
            at("word " + std::to_string(t + 1) + " \"" + tokens[t] + "\" is not a number");
        }
    }

    // The multipliers.
    const KrInifile::SectionHandle multipliers = KrInifile::SectionHandle::Open(file, "MULTIPLIERS");
    auto build = [&](const char* key) {
        Pyxa::AspectRatio fraction;
        // The general key comes first and the one for this goal multiplies it: Time = 1/2 and
        // Time_GET_POINTS = 2/3 contribute 1/3 together. A missing or bad key leaves the fraction
        // as it was.
        for (const std::string& name : {std::string(key), std::string(key) + "_" + L.label}) {
            const KrString value = multipliers.GetString(name);
            if (value.empty()) continue;
            const std::optional<Pyxa::AspectRatio> f = Fraction(value);
            if (!f) {
                report(LevelFiles::KeyLineNumber(LevelFiles::DocumentPath(file), "MULTIPLIERS", name),
                       name + " \"" + value + "\" is no fraction a/b with both sides above 0; it is ignored");
                continue;
            }
            if (const auto product = Multiply(fraction, *f)) fraction = *product;
        }
        return fraction;
    };
    L.timeMultiplier = build("Time");
    L.requiredMultiplier = build("Required");

    L.timeSeconds = Apply(values[1], L.timeMultiplier);
    L.colourRow = values[2];
    L.requirement = Apply(values[3], L.requiredMultiplier);
    L.extra5 = values[4];
    L.extra6 = values[5];

    if (!out.refused) {
        // An unknown label is reported at positions 1 to 6 but doesn't refuse the level; the goal
        // stays -1.
        if (L.position >= 1 && L.position <= 6 && L.goal < 0) {
            at("the label \"" + L.label + "\" names no goal (KILL_ROCKONS, ROWCOL_MINI, COL_MINI, GET_POINTS, "
               "HIT_TARGETS, SUPER_GLORP, MEGA_GLORP, GLORP_COMBO, ROWCOL_FULL, GET_CHAINS)");
        }
        if (L.timeSeconds <= 0) {
            at("the time \"" + tokens[1] + "\" gives " + std::to_string(L.timeSeconds) +
               " seconds; a level needs time (write seconds, or m:ss*1): refused");
            out.refused = true;
        }
        if (L.requirement <= 0) {
            at("the requirement \"" + tokens[3] + "\" gives " + std::to_string(L.requirement) +
               "; a level needs at least 1: refused");
            out.refused = true;
        }
        if (L.colourRow < 0 || L.colourRow > 5) at("the colour row " + tokens[2] + " lies outside 0..5");
        if (L.extra5 < 0 || L.extra6 < 0) at("the extra values may not be negative");
    }
    // Whatever the line says, what is played stays in bounds.
    if (L.timeSeconds <= 0) L.timeSeconds = kFallbackSeconds;
    L.timeSeconds = std::min(L.timeSeconds, kMaxValue);
    L.requirement = std::clamp(L.requirement, 1, kMaxValue);
    L.extra5 = std::clamp(L.extra5, 0, kMaxValue);
    L.extra6 = std::clamp(L.extra6, 0, kMaxValue);
    return out;
}

}  // namespace FactoryData
