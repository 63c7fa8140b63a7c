#pragma once
// The prepared boards under the program's "config" folder: the puzzles of
// Puzzle mode with their score limit and up to four hints each, and the
// patterns with which the Arcade frenzy refills the board.
//
//   config\puzzles\puzzle01.ini ...     MAX_SCORE (global), [LevelData]
//   config\puzzles\puzzle\puzzle01.ini  read when the current puzzle's file is missing
//   config\puzzles\hints\01\hint1.ini .. hint4.ini   [LevelData] each
//   config\patterns\pattern01.ini ...   [LevelData]
//
// Numbers are written "%02d", so puzzle 100 is "puzzle100.ini".  Files are
// found below the root folder given to the reader (with a separator at its
// end); either separator and any letter case find them.

#include <string>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/playing/level_file_error.h"
#include "game/playing/level_text.h"

// A puzzle's score limit and its three star thresholds.
struct PuzzleScore {
    int maxScore = 10000;
    int star1 = 0;
    int star2 = 0;
    int star3 = 0;
    // t1 = (M / 3) / 2, t2 = t1 + M / 3, t3 = t2 + M / 3.
    static PuzzleScore FromMax(int maxScore);
};

class PuzzleFiles {
public:
    static constexpr int kMaxCounted = 999;
    static constexpr int kMaxHints = 4;
    static constexpr int kDefaultMaxScore = 10000;
    static constexpr const char* kFallbackPuzzle = "config\\puzzles\\puzzle\\puzzle01.ini";
    static constexpr const char* kLevelDataSection = "LevelData";
    static constexpr const char* kMaxScoreKey = "MAX_SCORE";

    explicit PuzzleFiles(std::string rootDir) : root_(std::move(rootDir)) {}
    const std::string& RootDir() const { return root_; }

    // Names relative to the root folder.
    static std::string PuzzleName(int n);
    static std::string PatternName(int n);
    static std::string HintName(int puzzle, int index);

    // The puzzle file: with n = -1 the current puzzle (its file, or the
    // fallback when that is missing), else puzzle n without the existence
    // test.  shownPath (when given) receives the name opened, for errors.
    KrInifile OpenPuzzle(int n, int currentPuzzle, std::string* shownPath = nullptr) const;

    // Consecutive files from 01, counted once and remembered.  Puzzles: a
    // thousandth file makes the answer 0, which is not remembered.  Patterns
    // stop at 999 as well.
    int CountPuzzles();
    int CountPatterns();
    // The root folder + the pattern name.
    std::string PatternPath(int n) const;
    // A pattern drawn uniformly from 1..count (0 or 1 when there is none).
    std::string RandomPatternPath();

    // The root folder + "config\puzzles\hints\NN\hint<index + 1>.ini".
    std::string HintPath(int puzzle, int index) const;
    // The puzzle's hint files 1..4 up to the first missing one, appended to
    // the list when given; true when there is at least one.
    bool CountHints(int puzzle, std::vector<std::string>* list) const;

    // "MAX_SCORE" of the global section, 10000 when missing.  A value that
    // is not a whole number, or one of 0 or less, is an error and reads as 10000.
    static PuzzleScore ReadMaxScore(const KrInifile& file, const std::string& shownPath,
                                    std::vector<LevelFileError>* errors);

    // The board of the "LevelData" section: 36 red size-0 tuzzles when the
    // section is missing or empty, and when it is damaged (then an error
    // names its line).
    static LevelBoard ReadLevelData(const KrInifile& file, const std::string& shownPath,
                                    std::vector<LevelFileError>* errors);
    // The board of the file at a path (relative: below the root folder).
    LevelBoard ReadBoardFile(const std::string& path, std::vector<LevelFileError>* errors) const;

    // Whether a file exists below the root folder.
    bool Exists(const std::string& name) const;

private:
    std::string root_;
    int puzzles_ = -1;
    int patterns_ = -1;
};
