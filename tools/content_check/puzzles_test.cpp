// Every shipped puzzle played on the real in-game screen, each from a
// fresh start (the in-game screen entered anew with the puzzle as the
// player's last one).
//
// A player who follows the hints earns every star: each puzzle's best known
// line (the first of known_solutions.txt) is played again, must earn
// MAX_SCORE exactly, and must show every hint board of the puzzle in the
// order of the hints (hint 1 first).
//
// The proof (CONTENT_CHECK_SEARCH=1, run by scripts/content-proof in the
// optimised build): the whole move tree of every puzzle is searched, each
// board once; the puzzle must be solvable and its MAX_SCORE must be the best
// score any line earns.  The lines are written to the solutions file
// (solutions.h), to copy to known_solutions.txt: for each puzzle the known
// best line, which the hints follow, while it earns the best score, else
// the best line the search found (its hints are then to be authored again,
// CONTENT_CHECK_AUTHOR).
//
// In CI the puzzles whose tree is small are searched whole as well
// (kSearchedInCi); any further known line of a puzzle must solve it.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_files.h"
#include "game/testing/game_harness.h"
#include "tools/content_check/check_player_test.h"
#include "tools/content_check/puzzle_solver.h"
#include "tools/content_check/solutions.h"

namespace {

using content_check::NormalBoardText;
using content_check::PuzzleSolver;
using content_check::SolveResult;

class PuzzlesTest : public content_check::CheckPlayerTest {
protected:
    PuzzlesTest() : CheckPlayerTest("SOLVER") {}
};

// "max_scores.txt" lines "<puzzle> <score>", and "hintNN_K.ini" for K = 1 up to
// the puzzle's hint count: boards of the best line in the order it plays
// them, the boards after its moves first, then (when there are too few)
// boards in the middle of a drag that a hint picture can show.
void WriteAuthoring(const std::string& folder, int puzzle, int score, const PuzzleSolver::Played& played, int count) {
    std::ofstream(folder + "/max_scores.txt", std::ios::app) << puzzle << " " << score << "\n";
    struct Shown {
        std::size_t order = 0;
        bool settled = false;
        std::string text;
        std::string what;
    };
    std::vector<Shown> all;
    for (std::size_t m = 0; m < played.boards.size(); ++m) {
        if (m < played.midBoards.size()) {
            for (std::size_t k = 0; k < played.midBoards[m].size(); ++k) {
                const std::string& b = played.midBoards[m][k];
                if (b.find('6') != std::string::npos) continue;  // a full tuzzle: no hint picture for it
                all.push_back({all.size(), false, b,
                               "in move " + std::to_string(m + 1) + ", after merge " + std::to_string(k + 1)});
            }
        }
        if (m + 1 < played.boards.size())
            all.push_back({all.size(), true, played.boards[m],
                           "after move " + std::to_string(m + 1) + " of " + std::to_string(played.boards.size())});
    }
    std::vector<Shown> settled;
    std::vector<Shown> middle;
    for (const Shown& s : all) (s.settled ? settled : middle).push_back(s);
    const std::size_t want = static_cast<std::size_t>(std::max(count, 1));
    std::vector<Shown> chosen;
    if (settled.size() >= want) {
        for (std::size_t i = 0; i < want; ++i) chosen.push_back(settled[i * settled.size() / want]);
    } else {
        chosen = settled;
        for (std::size_t i = 0; i < middle.size() && chosen.size() < want; ++i) chosen.push_back(middle[i]);
    }
    std::sort(chosen.begin(), chosen.end(), [](const Shown& a, const Shown& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/hint%02d_%zu.ini", puzzle, i + 1);
        char head[64];
        std::snprintf(head, sizeof head, "; Puzzle %02d, hint %zu: the board ", puzzle, i + 1);
        std::ofstream(folder + name, std::ios::binary)
            << head << chosen[i].what << "\n[LevelData]\n" << chosen[i].text;
    }
}

std::vector<content_check::PuzzleSolution> KnownSolutions() {
    std::ifstream file(KR_KNOWN_SOLUTIONS_FILE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return content_check::ParseSolutions(text.str());
}

// Puzzles searched whole in every run (each a few seconds in a Debug
// build; 10 is searched in its two blocks of columns); the others only in
// the proof.
constexpr int kSearchedInCi[] = {1, 2, 6, 7, 10};

bool SearchedInCi(int puzzle) {
    return std::find(std::begin(kSearchedInCi), std::end(kSearchedInCi), puzzle) != std::end(kSearchedInCi);
}

std::vector<const content_check::PuzzleSolution*> KnownLines(const std::vector<content_check::PuzzleSolution>& known,
                                                             int puzzle) {
    std::vector<const content_check::PuzzleSolution*> lines;
    for (const content_check::PuzzleSolution& s : known)
        if (s.puzzle == puzzle && s.solved) lines.push_back(&s);
    return lines;
}

// The board of every hint file, as NormalBoardText writes it.
std::vector<std::pair<std::string, std::string>> HintBoards(PuzzleFiles& files, int puzzle) {
    std::vector<std::string> hints;
    files.CountHints(puzzle, &hints);
    std::vector<std::pair<std::string, std::string>> boards;
    for (const std::string& hint : hints) {
        const KrInifile file = KrInifile::OpenString(hint);
        const std::string text = file.GetSectionText(PuzzleFiles::kLevelDataSection);
        EXPECT_FALSE(text.empty()) << hint << " holds no board";
        boards.emplace_back(hint, NormalBoardText(text));
    }
    return boards;
}

// CONTENT_CHECK_SECONDS=s stops each search after s seconds (it is then
// not complete); CONTENT_CHECK_PROGRESS=s prints its progress every s seconds.
content_check::SolveLimits SearchLimits() {
    content_check::SolveLimits limits;
    if (const char* seconds = std::getenv("CONTENT_CHECK_SECONDS")) limits.seconds = std::atoi(seconds);
    if (const char* progress = std::getenv("CONTENT_CHECK_PROGRESS")) limits.progressSeconds = std::atoi(progress);
    return limits;
}

// Every board a played line shows, settled or in the middle of a drag, in
// the order it shows them.
std::vector<std::string> BoardsInOrder(const PuzzleSolver::Played& played) {
    std::vector<std::string> boards;
    for (std::size_t m = 0; m < played.boards.size(); ++m) {
        if (m < played.midBoards.size())
            for (const std::string& board : played.midBoards[m]) boards.push_back(NormalBoardText(board));
        boards.push_back(NormalBoardText(played.boards[m]));
    }
    return boards;
}

// The hints (name, board) that the line does not show in their order: each
// must show after the one before it.
std::vector<std::string> HintsOffTheLine(const std::vector<std::pair<std::string, std::string>>& hints,
                                         const std::vector<std::string>& shown) {
    std::vector<std::string> off;
    auto from = shown.begin();
    for (const auto& [hint, board] : hints) {
        const auto at = std::find(from, shown.end(), board);
        if (at == shown.end()) {
            off.push_back(hint);
            continue;
        }
        from = at + 1;
    }
    return off;
}

// A small board of red, green and a few rainbow tuzzles of sizes 2 to 4
// among coins, gathered in the lower left so that some can be solved and
// some not.
std::string RandomSmallBoard(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> cells(36, "b #");
    const int tuzzles = 8 + static_cast<int>(random() % 3);
    for (int placed = 0; placed < tuzzles;) {
        const int cell = static_cast<int>(12 + random() % 24);
        if (cell % 6 > 3 || cells[static_cast<std::size_t>(cell)] != "b #") continue;
        const char* sizes = "23444";
        const char* colours = "rgrgrgR";
        cells[static_cast<std::size_t>(cell)] = std::string("n") + sizes[random() % 5] + colours[random() % 7];
        ++placed;
    }
    std::string text;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) text += cells[static_cast<std::size_t>(r * 6 + c)] + ".";
        text += "\n";
    }
    return text;
}

TEST(HintsOnTheBestLine, EachHintShowsOnTheLineAfterTheOneBeforeIt) {
    // A board of coins with a red tuzzle in cell k (row by row).
    const auto board = [](int k) {
        std::string text;
        for (int cell = 0; cell < 36; ++cell) text += std::string(cell == k ? "n0r" : "b #") + (cell % 6 == 5 ? ".\n" : ".");
        return text;
    };
    PuzzleSolver::Played played;
    played.midBoards = {{board(1)}, {}, {board(4), board(5)}};
    played.boards = {board(2), board(3), board(6)};
    std::vector<std::string> order;
    for (const int k : {1, 2, 3, 4, 5, 6}) order.push_back(NormalBoardText(board(k)));
    ASSERT_EQ(BoardsInOrder(played), order);

    const auto hints = [&](std::vector<int> ks) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const int k : ks) out.emplace_back("h" + std::to_string(out.size() + 1), NormalBoardText(board(k)));
        return out;
    };
    const struct Case {
        std::vector<int> hints;
        std::vector<std::string> off;
    } cases[] = {
        {{1, 3, 6}, {}},
        {{2, 5}, {}},
        {{3, 2}, {"h2"}},     // shown, but before hint 1
        {{7, 2}, {"h1"}},     // on no board of the line
        {{3, 3}, {"h2"}},     // one board cannot be two steps
    };
    for (const Case& c : cases) EXPECT_EQ(HintsOffTheLine(hints(c.hints), order), c.off) << c.hints.front();
}

// The boards given up and the blocks of columns lose no line: searched with
// both and without either, small boards end the same.  CI searches three
// (two solvable); CONTENT_CHECK_SOUNDNESS=n searches boards 1 to n.
TEST_F(PuzzlesTest, GivingUpBoardsAndSplittingColumnsLoseNoLine) {
    Game().StartMode(kPuzzleGame, 1);
    std::vector<unsigned> seeds = {2, 7, 11};
    if (const char* count = std::getenv("CONTENT_CHECK_SOUNDNESS")) {
        seeds.clear();
        for (int seed = 1; seed <= std::atoi(count); ++seed) seeds.push_back(static_cast<unsigned>(seed));
    }
    content_check::SolveLimits everything;
    everything.giveUpDeadBoards = false;
    everything.splitColumns = false;
    int solvable = 0;
    for (const unsigned seed : seeds) {
        const std::string board = RandomSmallBoard(seed);
        const SolveResult quick = PuzzleSolver(Game(), 1).SolveFromBoard(board);
        const SolveResult whole = PuzzleSolver(Game(), 1, everything).SolveFromBoard(board);
        ASSERT_TRUE(quick.complete && whole.complete) << board;
        EXPECT_EQ(quick.solved, whole.solved) << board;
        EXPECT_EQ(quick.score, whole.score) << board;
        EXPECT_EQ(quick.fewestMoves, whole.fewestMoves) << board;
        EXPECT_LE(quick.boards, whole.boards) << board;
        std::printf("board %u: %s %d in %d moves; %d boards searched, %d without giving up\n", seed,
                    whole.solved ? "solved for" : "no solution", whole.score, whole.fewestMoves, quick.boards,
                    whole.boards);
        solvable += whole.solved ? 1 : 0;
    }
    std::printf("%zu small boards, %d of them solvable\n", seeds.size(), solvable);
}

TEST_F(PuzzlesTest, ASearchCutShortIsNotCompleteAndKeepsTheBestItFound) {
    Game().StartMode(kPuzzleGame, 1);
    // Puzzle 1: the whole row in one drag earns 580 and is tried first.
    const struct Case {
        int moveBudget;
        bool complete;
    } cases[] = {{1, false}, {1000, true}};
    for (const Case& c : cases) {
        content_check::SolveLimits limits;
        limits.moveBudget = c.moveBudget;
        PuzzleSolver solver(Game(), 1, limits);
        const SolveResult r = solver.Solve();
        EXPECT_EQ(r.complete, c.complete) << c.moveBudget;
        EXPECT_TRUE(r.solved) << c.moveBudget;
        EXPECT_EQ(r.score, 580) << c.moveBudget;
        EXPECT_LE(r.movesTried, c.moveBudget);
    }
}

TEST_F(PuzzlesTest, MovesTheScreenRefusesAreNotPlayed) {
    PuzzleSolver solver(Game(), 1);
    content_check::SolverMove move;
    // Puzzle 1: three red tuzzles in row 2, columns 1 to 3, among coins.
    const struct Case {
        const char* path;
        bool solved;
        bool taken;
    } cases[] = {
        {"0,0-1,0", false, false},        // a coin cannot be picked up
        {"1,2-1,3", false, false},        // a tuzzle does not merge with a coin
        {"1,2-3,2", false, false},        // nor with a tuzzle two cells away
        {"1,2-2,2", false, true},         // one merge, one red left over
        {"1,2-2,2-3,2", true, true},      // the whole row in one drag
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(content_check::SolverMove::FromText(c.path, move)) << c.path;
        const PuzzleSolver::Played played = solver.PlayLine({move});
        EXPECT_EQ(played.allMovesTaken, c.taken) << c.path;
        EXPECT_EQ(played.solved, c.solved) << c.path;
    }
}

TEST_F(PuzzlesTest, EveryPuzzleSolvesToItsMaximumScoreAndItsHintsFollowItsBestLine) {
    Playing& playing = Game().StartMode(kPuzzleGame, 1);
    const int count = playing.CountPuzzles();
    ASSERT_GE(count, 1);
    PuzzleFiles files(std::string(KR_GAME_DIR) + "/");
    std::vector<content_check::PuzzleSolution> solutions;

    std::printf("puzzle  solved    search  fewest  moves   best    max  boards   tried      ms\n");
    // CONTENT_CHECK_PUZZLE=n checks only that puzzle.
    const char* only = std::getenv("CONTENT_CHECK_PUZZLE");
    // CONTENT_CHECK_AUTHOR=folder writes each puzzle's best score and hint
    // boards taken from its best line there, for the puzzle designer.
    const char* author = std::getenv("CONTENT_CHECK_AUTHOR");
    const bool searchAll = std::getenv("CONTENT_CHECK_SEARCH") != nullptr;
    const std::vector<content_check::PuzzleSolution> known = KnownSolutions();
    for (int n = 1; n <= count; ++n) {
        if (only != nullptr && std::atoi(only) != n) continue;
        // A fresh start: nothing of the puzzle before carries over.
        Game().StartAtTitle();
        App().SetProfileInt(nullptr, "LastPuzzlePlayed", n);
        Game().StartMode(kPuzzleGame, n);
        ASSERT_EQ(App().m_Game.level, n);
        const int maxScore = playing.m_PuzzleMaxScore;
        PuzzleSolver solver(Game(), n, SearchLimits());
        const std::vector<std::pair<std::string, std::string>> hints = HintBoards(files, n);
        const std::vector<const content_check::PuzzleSolution*> lines = KnownLines(known, n);

        // The known lines: the best first, which the hints follow; any other must solve.
        bool knownBest = false;
        for (const content_check::PuzzleSolution* line : lines) {
            const PuzzleSolver::Played played = solver.PlayLine(line->line);
            EXPECT_TRUE(played.solved) << "puzzle " << n << ": a line in known_solutions.txt no longer solves it";
            if (line != lines.front()) continue;
            knownBest = played.solved && played.score == maxScore;
            EXPECT_EQ(played.score, maxScore)
                << "puzzle " << n << ": its best line in known_solutions.txt does not earn MAX_SCORE";
            EXPECT_EQ(played.stars, 4) << "puzzle " << n << ": the best line earns every star";
            for (const std::string& hint : HintsOffTheLine(hints, BoardsInOrder(played)))
                ADD_FAILURE() << hint << " does not show on the best line of puzzle " << n
                              << " in known_solutions.txt after the hint before it";
            if (author != nullptr && !searchAll)
                WriteAuthoring(author, n, played.score, played, static_cast<int>(hints.size()));
        }
        EXPECT_FALSE(lines.empty()) << "puzzle " << n << " has no line in known_solutions.txt";
        const auto keepKnownLines = [&] {
            for (const content_check::PuzzleSolution* line : lines) solutions.push_back(*line);
        };

        if (!searchAll && !SearchedInCi(n) && knownBest) {
            std::printf("%6d  %6s  %8s  %6s  %5zu  %5d  %5d\n", n, "yes", "known", "", lines.front()->line.size(),
                        maxScore, maxScore);
            keepKnownLines();
            continue;
        }

        // The whole tree.
        const SolveResult r = solver.Solve();
        std::printf("%6d  %6s  %8s  %6d  %5zu  %5d  %5d  %6d  %6d  %6lld\n", n, r.solved ? "yes" : "NO",
                    r.complete ? "complete" : "partial", r.fewestMoves, r.line.size(), r.score, maxScore, r.boards,
                    r.movesTried, r.milliseconds);
        std::fflush(stdout);
        EXPECT_TRUE(r.complete) << "puzzle " << n << ": the search could not try every move";
        EXPECT_TRUE(r.solved) << "puzzle " << n << " cannot be solved";
        if (r.complete) {
            EXPECT_EQ(r.score, maxScore) << "puzzle " << n << ": MAX_SCORE is not the best score a line earns";
        } else {
            EXPECT_LE(r.score, maxScore) << "puzzle " << n << ": a line earns more than MAX_SCORE";
        }
        // The known best line stays while it earns the best score (a search
        // cut short proves nothing of the best score; the known line stands
        // for it when the search found less).
        if (knownBest && (r.score == maxScore || (!r.complete && r.score < maxScore))) {
            keepKnownLines();
            continue;
        }

        content_check::PuzzleSolution solution;
        solution.puzzle = n;
        solution.solved = r.solved;
        solution.score = r.score;
        solution.line = r.line;
        solutions.push_back(solution);
        if (!r.solved) continue;
        // The best line played from the start, through the game's own end of the puzzle.
        const PuzzleSolver::Played played = solver.PlayLine(r.line);
        EXPECT_TRUE(played.solved) << "puzzle " << n;
        EXPECT_EQ(played.score, r.score) << "puzzle " << n;
        EXPECT_EQ(played.stars, 4) << "puzzle " << n << ": the best line earns every star";
        if (author != nullptr) WriteAuthoring(author, n, r.score, played, static_cast<int>(hints.size()));
    }
    // CONTENT_CHECK_SOLUTIONS=file writes the lines there instead (one
    // file per process when puzzles are searched side by side).
    const char* solutionsFile = std::getenv("CONTENT_CHECK_SOLUTIONS");
    const std::string path = solutionsFile != nullptr ? solutionsFile : KR_SOLUTIONS_FILE;
    EXPECT_TRUE(content_check::WriteSolutions(path, solutions)) << path;
    std::printf("solutions: %s\n", path.c_str());
}

}  // namespace
