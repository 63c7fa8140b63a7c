#pragma once
// The start-up tips, "Config\tips.ini".  Every section is one set of tips,
// one tip per line; the two characters backslash and "n" inside a tip break
// it into lines on the tip page.  A section belongs to a game type when its
// name holds that type's number (0 Arcade, 1 Puzzle, 2 Karma, 3 Factory,
// 4 Speedy), so a section should name exactly one of them ("ARCADE_0").
//
// The reader keeps only the tips the tip page can show and reports every
// other line as an error naming the file and the line; a damaged file costs
// the player at most its damaged tips, never the game.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/playing/level_file_error.h"

namespace TipsFile {

inline constexpr const char* kFile = "Config\\tips.ini";
// The most characters in one tip and the most lines one tip may break
// into: the tip panel holds no more.
inline constexpr std::size_t kMaxTipLength = 320;
inline constexpr int kMaxTipLines = 6;
// Errors reported from one file at most (the rest are summed up in one).
inline constexpr int kMaxErrors = 40;

struct Section {
    std::string name;
    // The usable tips, one per line.
    std::string tips;
    int count = 0;
};

// The game types (0..4) whose number the section name holds, ascending.
std::vector<int> TypesOfName(std::string_view name);

// What is wrong with one tip line as the reader gives it (trimmed); empty
// when the tip page can show it.
std::string TipProblem(std::string_view tip);

// The sections for the game type that hold at least one usable tip, in file
// order.  Problems anywhere in the file are appended to errors (when given):
// text before the first section, a section whose name holds no game type or
// several, a tip that is too long, breaks into too many lines or holds a
// control character (left out), and a section without a usable tip (left out).
std::vector<Section> Read(const KrInifile& file, const std::string& shownPath, int gameType,
                          std::vector<LevelFileError>* errors);

// The tips file under the program's root folder, as the other configuration
// files are, or else under the data folder (both given ending in a
// separator).  shownPath (when given) gets the path opened, or stays empty
// when neither folder has the file; a handle on no document then.
KrInifile Open(const std::string& rootDir, const std::string& dataDir, std::string* shownPath);

}  // namespace TipsFile
