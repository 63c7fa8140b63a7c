/*
 * Turns puzzle, pattern and hint numbers into file names, counts how many of those files exist,
 * and reads score limits and boards from them. The static name builders give names relative to the
 * root folder, and the members put root_ in front before going to the disk. The readers take an
 * opened file plus the name to show in errors, and put a default in place of bad content. Counts
 * are kept in the object, so files added after a remembered count go unnoticed.
 */
#include "game/playing/puzzle_files.h"

#include <climits>
#include <cstdio>

#include "foundation/files/path.h"
#include "foundation/math/kr_math.h"

namespace {

// The format must take exactly one int. A result longer than 95 characters is cut off, since
// snprintf keeps room for the ending zero.
std::string Numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

PuzzleScore PuzzleScore::FromMax(int maxScore) {
    PuzzleScore s;
    s.maxScore = maxScore;
    const unsigned m = static_cast<unsigned>(maxScore);
    // Whole-number division drops the remainders: a limit of 100 gives a third of 33 and stars at
    // 16, 49 and 82.
    const unsigned third = m / 3;
    s.star1 = static_cast<int>(third / 2);
    s.star2 = static_cast<int>(third / 2 + third);
    s.star3 = static_cast<int>(third / 2 + 2 * third);
    return s;
}

std::string PuzzleFiles::PuzzleName(int n) { return Numbered("config\\puzzles\\puzzle%02d.ini", n); }

std::string PuzzleFiles::PatternName(int n) { return Numbered("config\\patterns\\pattern%02d.ini", n); }

// The index counts from 0 but the files from 1, so index 3 names hint4.ini.
std::string PuzzleFiles::HintName(int puzzle, int index) {
    return Numbered("config\\puzzles\\hints\\%02d", puzzle) + Numbered("\\hint%d.ini", index + 1);
}

bool PuzzleFiles::Exists(const std::string& name) const {
    const std::string path = Path::IsRelative(name) ? root_ + name : name;
    return FileExists(path);
}

KrInifile PuzzleFiles::OpenPuzzle(int n, int currentPuzzle, std::string* shownPath) const {
    std::string name;
    if (n == -1) {
        name = PuzzleName(currentPuzzle);
        // The fallback is taken without a test of its own existence.
        if (!Exists(name)) name = kFallbackPuzzle;
    } else {
        name = PuzzleName(n);
    }
    if (shownPath) *shownPath = name;
    return KrInifile::OpenString(root_ + name);
}

int PuzzleFiles::CountPuzzles() {
    if (puzzles_ >= 0) return puzzles_;
    // Runs one past kMaxCounted, so that a first gap at 1000 still gives 999. Only a found gap
    // sets puzzles_; otherwise the next call scans again.
    for (int n = 1; n <= kMaxCounted + 1; ++n) {
        if (!Exists(PuzzleName(n))) {
            puzzles_ = n - 1;
            return puzzles_;
        }
    }
    return 0;
}

int PuzzleFiles::CountPatterns() {
    if (patterns_ >= 0) return patterns_;
    int n = 0;
    while (n < kMaxCounted && Exists(PatternName(n + 1))) ++n;
    patterns_ = n;
    return patterns_;
}

std::string PuzzleFiles::PatternPath(int n) const { return root_ + PatternName(n); }

std::string PuzzleFiles::RandomPatternPath() { return PatternPath(RandomInt(1, CountPatterns())); }

std::string PuzzleFiles::HintPath(int puzzle, int index) const { return root_ + HintName(puzzle, index); }

bool PuzzleFiles::CountHints(int puzzle, std::vector<std::string>* list) const {
    int found = 0;
    for (int index = 0; index < kMaxHints; ++index) {
        const std::string path = HintPath(puzzle, index);
        if (!FileExists(path)) break;
        if (list) list->push_back(path);
        ++found;
    }
    return found > 0;
}

PuzzleScore PuzzleFiles::ReadMaxScore(const KrInifile& file, const std::string& shownPath,
                                      std::vector<LevelFileError>* errors) {
    const KrInifile::SectionHandle global = file.GetGlobalSection();
    const KrString text = global.GetString(kMaxScoreKey);
    int m = global.GetInt(kMaxScoreKey, INT_MIN);
    const char* problem = nullptr;
    // INT_MIN stands for both a missing and an unreadable number. The raw text tells them apart: a
    // blank one takes the default silently, while "abc" is also reported.
    if (m == INT_MIN) {
        m = kDefaultMaxScore;
        if (text.find_first_not_of(" \t") != std::string::npos) problem = "MAX_SCORE is not a whole number";
    } else if (m <= 0) {
        problem = "MAX_SCORE must be above 0";
        m = kDefaultMaxScore;
    }
    if (problem && errors) {
        errors->push_back(LevelFiles::ErrorAtKey(file, shownPath, KrIniText::kGlobalSectionName, kMaxScoreKey,
                                                 std::string(problem) + " (\"" + text + "\"); 10000 is used"));
    }
    return PuzzleScore::FromMax(m);
}

LevelBoard PuzzleFiles::ReadLevelData(const KrInifile& file, const std::string& shownPath,
                                      std::vector<LevelFileError>* errors) {
    const LevelText::ParsedBoard parsed = LevelText::Parse(file.GetSectionText(kLevelDataSection));
    // With a null errors list, a damaged board is replaced without any notice.
    if (parsed.problem && errors) {
        errors->push_back(LevelFiles::ErrorAt(file, shownPath, kLevelDataSection, parsed.problem->textLine,
                                              parsed.problem->message + "; the board is replaced by red tuzzles"));
    }
    return parsed.cells;
}

LevelBoard PuzzleFiles::ReadBoardFile(const std::string& path, std::vector<LevelFileError>* errors) const {
    const std::string full = Path::IsRelative(path) ? root_ + path : path;
    // Errors carry the path as the caller gave it, without the root folder.
    return ReadLevelData(KrInifile::OpenString(full), path, errors);
}
