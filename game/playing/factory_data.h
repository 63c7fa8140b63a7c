#pragma once
// The factory levels: "Config\factory_data.ini".  Levels 1..8 are the lines
// of section "POWER_WINDOW", later levels the lines of "WINDOW<n>" with
// n = (level - 1) / 8 - 1; the line is (level - 1) mod 8 of the section's
// text.  A line holds blank-separated tokens:
//
//   LABEL TIME COLOURROW REQUIREMENT EXTRA5 EXTRA6
//
// TIME and REQUIREMENT are multiplied by the fractions of section
// "MULTIPLIERS" ("Time", "Time_" + label, "Required", "Required_" + label,
// each "a/b").  Numbers are integer expressions; a time may also be written
// in the time notation m:ss*factor.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "framework/base/aspect_ratio.h"
#include "game/playing/level_file_error.h"

// The goal kinds of the goal levels, by label.
namespace FactoryGoal {
enum : int {
    KillRockons = 0,
    RowColMini = 1,
    ColMini = 2,
    GetPoints = 3,
    HitTargets = 4,
    SuperGlorp = 5,
    MegaGlorp = 6,
    GlorpCombo = 7,
    RowColFull = 8,
    GetChains = 9,
};
inline constexpr int kCount = 10;
// -1 for a label that names none.
int FromLabel(std::string_view label);
const char* Label(int goal);
}  // namespace FactoryGoal

struct FactoryLevel {
    int level = 0;
    int position = 0;  // (level - 1) mod 8: 0 sunshine, 1..6 goal, 7 switch
    std::string section;
    int lineIndex = 0;  // the line of the section's text
    std::string label;
    int goal = -1;            // FactoryGoal, -1 when the label names none
    int timeSeconds = 0;      // after the multipliers
    int colourRow = 0;        // of the factory colour table
    int requirement = 0;      // after the multipliers
    int extra5 = 0;
    int extra6 = 0;
    Pyxa::AspectRatio timeMultiplier;
    Pyxa::AspectRatio requiredMultiplier;
};

namespace FactoryData {

inline constexpr const char* kFile = "Config\\factory_data.ini";
inline constexpr int kLevels = 72;
inline constexpr int kLevelsPerWindow = 8;
// A refused level plays with this time limit and a requirement of at least 1.
inline constexpr int kFallbackSeconds = 180;
// Longest time limit and largest requirement or extra value taken as given.
inline constexpr int kMaxValue = 100000;

// "POWER_WINDOW" for levels 1..8, else "WINDOW%d".
std::string SectionOf(int level);
int LineOf(int level);

struct Result {
    FactoryLevel level;
    bool refused = false;  // the line cannot be played as written (errors say why)
};

// The level's line.  A level outside 1..72, a missing section or line, a
// time of 0 or less or a requirement of 0 or less refuse the level: the
// result is still playable (time limit 180 s, requirement at least 1) and
// the errors name the file and line.
Result Read(const KrInifile& file, const std::string& shownPath, int level, std::vector<LevelFileError>* errors);

// The fraction of a "MULTIPLIERS" key ("a/b", each an integer expression);
// nothing when it is missing, malformed or has a zero side.
std::optional<Pyxa::AspectRatio> Fraction(std::string_view text);
// a x b reduced; nothing when a term would leave the int range.
std::optional<Pyxa::AspectRatio> Multiply(const Pyxa::AspectRatio& a, const Pyxa::AspectRatio& b);
// value x fraction, truncated, clamped to the int range (0 for a zero denominator).
int Apply(int value, const Pyxa::AspectRatio& fraction);

}  // namespace FactoryData

// The time notation of a token: minutes ":" seconds, a character of
// " \t\n*+-/()" and a decimal factor F give (M x 60 + SS) x F, truncated, as
// whole-number text ("2:30*1" is "150", "2:30" is "0").  A token without ":"
// comes back unchanged.
std::string TimeNotationToSeconds(std::string_view token);
