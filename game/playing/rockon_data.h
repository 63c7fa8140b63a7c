#pragma once
// The rockons a level drops: "config\rockon_data.ini", one section per level
// key ("LEVEL" + key, else "DEFAULT"), read as a stream of records of five
// blank-separated tokens (line ends count as blanks):
//
//   TYPE    MINER, WARRIOR, SPOON, GLUTTON (any other word: a grunt)
//   COUNT   a whole number, or LEVEL%m?a:b (b on levels that are multiples of m)
//   HELMET  N none, R rubber, BR broken rubber, M metal, ? random
//   ARMOUR  Y, N, ? random
//   VALUE   the deepest row the rockon may drop into, 0 top .. 5 bottom
//           (5: any row); beyond those it reads as the nearest (0 when absent)
//
// A MINER record gives the level's miner count.  The first "? ?" record also
// reads the section's "_PARAMS" companion: Rubber, Metal and Armor percentages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/playing/level_file_error.h"

struct RockonDrop {
    int kind = 0;     // DropKind 7 grunt, 8 warrior, 9 spoon, 10 glutton
    int variant = 0;  // 0..7, 1 = chosen when it drops
    int value = 0;    // the deepest row it may drop into, 0..kAnyRow
    bool operator==(const RockonDrop&) const = default;
};

struct RockonLevel {
    std::string section;  // the section read; empty when none was found
    std::optional<int> minerCount;
    std::vector<RockonDrop> drops;
    bool percentagesRead = false;
    int rubberPercent = 0;
    int metalPercent = 0;
    int armourPercent = 0;
};

namespace RockonData {

inline constexpr const char* kFile = "config\\rockon_data.ini";
// No record gives more than a board's worth of rockons, nor does a level.
inline constexpr int kMaxCount = 36;
// The value of a rockon that may drop into any row.
inline constexpr int kAnyRow = 5;

// The level's rockons for the key; level is the session's level number
// that decides LEVEL% counts.  Damaged records are reported (file and line)
// and skipped or read as far as they are sound.
RockonLevel Read(const KrInifile& file, const std::string& shownPath, int key, int level,
                 std::vector<LevelFileError>* errors);

// The drop kind of a type word.
int KindOfType(std::string_view type);
// The variant of a helmet and armour pair (0 for an unknown pair).
int Variant(std::string_view helmet, std::string_view armour);
// A count token for the session's level: nothing when the record is to be
// skipped (a LEVEL% form with a modulus below 1 or both counts 0); else
// the count (which may be 0 or negative).  notANumber is set for a plain
// count that is no whole number.
std::optional<int> Count(std::string_view token, int level, bool* notANumber = nullptr);

}  // namespace RockonData
