/*
 * Turns one level's section of the rockon file into a list of drops, a miner count and three
 * percentages. Read picks the section, has its text cut into words that remember their line, and
 * walks them five at a time. For each record, Count settles how many, KindOfType and Variant turn
 * the words into numbers, and the result is appended to the drops in file order. Bad words are
 * reported when the caller passes an error list, and reading goes on with a fallback value; only a
 * last record of fewer than four words ends the walk.
 */
#include "game/playing/rockon_data.h"

#include <algorithm>

#include "foundation/ini/ini_text.h"
#include "foundation/text/int_expression.h"
#include "game/pieces/piece_types.h"

namespace RockonData {

namespace {

// A word of the section together with the place it came from, so that an error found after the
// split can still name its line.
struct DataToken {
    std::string text;
    // Counted from 0 at the start of the section's text, not of the file; ErrorAt gets it along
    // with the section.
    int textLine = 0;
};

std::vector<DataToken> Tokens(const std::string& text) {
    std::vector<DataToken> out;
    int line = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else {
            const std::size_t end = text.find_first_of(" \t\r\n", i);
            // The last word may run to the end of the text with no blank after it.
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            out.push_back(DataToken{text.substr(i, stop - i), line});
            i = stop;
        }
    }
    return out;
}

// One optional sign, then at least one digit and nothing else: "-3" and "+7" pass, while "", "-"
// and "3a" fail. Read and Count test with this first, because the prefix parser they call
// afterwards is not asked whether text was left over.
bool IsWholeNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Serves the error report only. KindOfType makes its own choice, so a new type word has to be
// added in both places.
bool KnownType(std::string_view type) {
    return type == "MINER" || type == "WARRIOR" || type == "SPOON" || type == "GLUTTON" || type == "GRUNT";
}

// The helmet and armour words are checked one by one here; which pairs have a variant of their own
// is decided by the table in Variant.
bool KnownHelmet(std::string_view h) { return h == "N" || h == "R" || h == "BR" || h == "M" || h == "?"; }
bool KnownArmour(std::string_view a) { return a == "Y" || a == "N" || a == "?"; }

int ClampPercent(int value) { return std::clamp(value, 0, 100); }

}  // namespace

// GRUNT has no line of its own: it takes the same last return as an unknown word.
int KindOfType(std::string_view type) {
    if (type == "MINER") return DropKind::Miner;
    if (type == "WARRIOR") return DropKind::RockonWarrior;
    if (type == "SPOON") return DropKind::RockonSpoon;
    if (type == "GLUTTON") return DropKind::RockonGlutton;
    return DropKind::RockonGrunt;
}

// Looks for the exact pair. A pair missing from the table, such as BR with Y, gets 0, the same as
// N with N.
int Variant(std::string_view helmet, std::string_view armour) {
    struct Pair {
        const char* helmet;
        const char* armour;
        int variant;
    };
    static constexpr Pair kPairs[] = {{"N", "N", 0}, {"N", "Y", 5}, {"R", "N", 3}, {"BR", "N", 2},
                                      {"M", "N", 4}, {"R", "Y", 6}, {"M", "Y", 7}, {"?", "?", 1}};
    for (const Pair& p : kPairs) {
        if (helmet == p.helmet && armour == p.armour) return p.variant;
    }
    return 0;
}

// LEVEL%3?2:5 gives 5 on level 6, since 6 % 3 is 0, and 2 on level 7. An empty optional and a
// count of 0 both make Read pass over the record; notANumber tells it that a plain word was
// malformed and has to be reported.
std::optional<int> Count(std::string_view token, int level, bool* notANumber) {
    if (notANumber) *notANumber = false;
    constexpr std::string_view kLevelForm = "LEVEL%";
    if (token.substr(0, kLevelForm.size()) == kLevelForm) {
        std::string rest(token.substr(kLevelForm.size()));
        const KrString m = KrString::SplitOff(rest, "?");
        const KrString a = KrString::SplitOff(rest, ":");
        const int modulus = KrString::ToLong(m);
        const int first = KrString::ToLong(a);
        const int second = KrString::ToLong(rest);
        // The modulus is checked before the % below, which must not divide by 0.
        if (modulus < 1 || (first == 0 && second == 0)) return std::nullopt;
        return level % modulus == 0 ? second : first;
    }
    if (!IsWholeNumber(token)) {
        if (notANumber) *notANumber = true;
        return 0;
    }
    return Kr::ParseInt32Prefix(std::string(token).c_str());
}

RockonLevel Read(const KrInifile& file, const std::string& shownPath, int key, int level,
                 std::vector<LevelFileError>* errors) {
    RockonLevel out;
    std::string section = "LEVEL" + std::to_string(key);
    // DEFAULT stands in only when the level has no section at all; the two are not merged. With
    // neither present the result stays empty, and so does its section name.
    if (!file.HasSection(section.c_str())) section = "DEFAULT";
    if (!file.HasSection(section.c_str())) return out;
    out.section = section;

    // Every report made through here names the section chosen above. Without an error list the
    // messages are dropped and the reading is the same.
    auto report = [&](int textLine, const std::string& message) {
        if (errors) errors->push_back(LevelFiles::ErrorAt(file, shownPath, section, textLine, message));
    };

    const std::vector<DataToken> tokens = Tokens(file.GetSectionText(section.c_str()));
    int total = 0;
    // Records are found by position alone. A word left out in the middle of the section shifts all
    // the records after it, so one slip can bring several reports.
    for (std::size_t i = 0; i < tokens.size(); i += 5) {
        const int line = tokens[i].textLine;
        const std::size_t have = std::min<std::size_t>(5, tokens.size() - i);
        // Only the last group can be short. With four words it still counts, and its value stays
        // 0; with fewer there is nothing after it to read, so the loop ends.
        if (have < 4) {
            report(line, "the record \"" + tokens[i].text + "\" has " + std::to_string(have) +
                             " of its 5 words (TYPE COUNT HELMET ARMOUR VALUE); it is skipped");
            break;
        }
        const std::string& type = tokens[i].text;
        const std::string& countText = tokens[i + 1].text;
        const std::string& helmet = tokens[i + 2].text;
        const std::string& armour = tokens[i + 3].text;
        int value = 0;
        if (have == 5) {
            if (IsWholeNumber(tokens[i + 4].text)) {
                // Past the bottom row every row is open (as 5), above the top
                // row only the top one (as 0): each reads as the nearest row.
                value = std::clamp(Kr::ParseInt32Prefix(tokens[i + 4].text.c_str()), 0, RockonData::kAnyRow);
            } else {
                report(tokens[i + 4].textLine, "the value \"" + tokens[i + 4].text + "\" is no whole number; 0 is used");
            }
        }
        if (!KnownType(type)) report(line, "unknown rockon type \"" + type + "\"; it drops as a grunt");
        if (!KnownHelmet(helmet) || !KnownArmour(armour)) {
            report(tokens[i + 2].textLine,
                   "unknown helmet or armour \"" + helmet + " " + armour + "\" (helmet N R BR M ?, armour Y N ?)");
        }

        bool notANumber = false;
        std::optional<int> count = Count(countText, level, &notANumber);
        if (notANumber) report(tokens[i + 1].textLine, "the count \"" + countText + "\" is no whole number or LEVEL%m?a:b");

        // The first "? ?" record reads the percentages, whether or not it drops anything.
        if (!out.percentagesRead && helmet == "?" && armour == "?") {
            // Raised once, so a later "? ?" record leaves the percentages as they are.
            out.percentagesRead = true;
            const KrInifile::SectionHandle params = KrInifile::SectionHandle::Open(file, section + "_PARAMS");
            const int rubber = params.GetInt("Rubber", 0);
            const int metal = params.GetInt("Metal", 0);
            const int armourPercent = params.GetInt("Armor", 0);
            out.rubberPercent = ClampPercent(rubber);
            out.metalPercent = ClampPercent(metal);
            out.armourPercent = ClampPercent(armourPercent);
            // Comparing with the clamped values finds what was out of range: Rubber=120 becomes
            // 100 and is reported. One message covers all three. It goes to the list directly
            // because it names the _PARAMS section, which the report helper cannot.
            if (rubber != out.rubberPercent || metal != out.metalPercent || armourPercent != out.armourPercent) {
                if (errors) {
                    errors->push_back(LevelFiles::ErrorAt(file, shownPath, section + "_PARAMS", 0,
                                                          "a percentage lies outside 0..100; it is clamped"));
                }
            }
        }

        // Because this comes before the miner branch, a MINER record with a count of 0 leaves
        // minerCount unset instead of setting it to 0.
        if (!count || *count <= 0) continue;
        int n = *count;
        if (n > kMaxCount) {
            report(tokens[i + 1].textLine, "the count " + std::to_string(n) + " is more than " +
                                               std::to_string(kMaxCount) + "; " + std::to_string(kMaxCount) +
                                               " are used");
            n = kMaxCount;
        }
        const int kind = KindOfType(type);
        // Miners are not drops: they do not add to total, and a later MINER record replaces the
        // count of an earlier one.
        if (kind == DropKind::Miner) {
            out.minerCount = n;
            continue;
        }
        // With 30 rockons so far and 10 more asked for, 6 are added. total never passes kMaxCount,
        // so n cannot go negative here, which the cast to size_t below relies on.
        if (total + n > kMaxCount) {
            report(line, "the level drops more than " + std::to_string(kMaxCount) + " rockons; the rest are left out");
            n = kMaxCount - total;
        }
        const RockonDrop drop{kind, Variant(helmet, armour), value};
        out.drops.insert(out.drops.end(), static_cast<std::size_t>(n), drop);
        total += n;
    }
    return out;
}

}  // namespace RockonData
