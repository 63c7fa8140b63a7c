// Every shipped puzzle played to its end on the real in-game screen: it
// must be solvable, its best line must reach the score its file promises,
// and every hint must show a board on the way to a solution.  The best
// line of each puzzle is written to the solutions file (solutions.h).
//
// The best lines found so far are kept in known_solutions.txt: each is
// played again, and only a puzzle whose known line no longer earns its
// score is searched (which fails the check until the file is brought up to
// date).  CONTENT_CHECK_SEARCH=1 searches every puzzle.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_files.h"
#include "game/testing/game_harness.h"
#include "tools/content_check/puzzle_solver.h"
#include "tools/content_check/solutions.h"

namespace {

using content_check::NormalBoardText;
using content_check::PuzzleSolver;
using content_check::SolveResult;

class PuzzlesTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        player_ = App().CreatePlayer("SOLVER");
        App().SelectPlayer(player_);
    }
    void TearDown() override {
        Game().StartAtTitle();
        App().DeletePlayer(player_);
        App().SelectPlayer(-1);
        GameTest::TearDown();
    }
    int player_ = -1;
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

bool HasEmptyCell(const std::string& normalBoard) { return normalBoard.find("   |") != std::string::npos; }

std::vector<content_check::PuzzleSolution> KnownSolutions() {
    std::ifstream file(KR_KNOWN_SOLUTIONS_FILE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return content_check::ParseSolutions(text.str());
}

const content_check::PuzzleSolution* KnownSolution(const std::vector<content_check::PuzzleSolution>& known,
                                                   int puzzle) {
    for (const content_check::PuzzleSolution& s : known)
        if (s.puzzle == puzzle && s.solved) return &s;
    return nullptr;
}

// The known line played again, with the boards on its way as the search
// would have recorded them.  Unsolved when the line no longer earns the
// puzzle's maximum score.
SolveResult ReplayKnownLine(PuzzleSolver& solver, const content_check::PuzzleSolution& known, int maxScore) {
    SolveResult r;
    const PuzzleSolver::Played played = solver.PlayLine(known.line);
    if (!played.solved || played.score < maxScore) return r;
    r.solved = true;
    r.score = played.score;
    r.line = known.line;
    r.movesTried = static_cast<int>(known.line.size());
    for (const std::string& board : played.boards) r.solvingBoards.insert(NormalBoardText(board));
    for (const std::vector<std::string>& drag : played.midBoards)
        for (const std::string& board : drag) r.solvingBoards.insert(NormalBoardText(board));
    return r;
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

TEST_F(PuzzlesTest, EveryPuzzleSolvesToItsMaximumScoreAndEveryHintLeadsToASolution) {
    Playing& playing = Game().StartMode(kPuzzleGame, 1);
    const int count = playing.CountPuzzles();
    ASSERT_GE(count, 1);
    PuzzleFiles files(std::string(KR_GAME_DIR) + "/");
    std::vector<content_check::PuzzleSolution> solutions;

    std::printf("puzzle  solved  moves  score   max  tried     ms\n");
    // CONTENT_CHECK_PUZZLE=n checks only that puzzle.
    const char* only = std::getenv("CONTENT_CHECK_PUZZLE");
    // CONTENT_CHECK_AUTHOR=folder writes each puzzle's best score and hint
    // boards taken from its best line there, for the puzzle designer.
    const char* author = std::getenv("CONTENT_CHECK_AUTHOR");
    const char* searchAll = std::getenv("CONTENT_CHECK_SEARCH");
    const std::vector<content_check::PuzzleSolution> known = KnownSolutions();
    for (int n = 1; n <= count; ++n) {
        if (only != nullptr && std::atoi(only) != n) continue;
        content_check::SolveLimits limits;
        // CONTENT_CHECK_BUDGET=moves tries more (or fewer) moves per puzzle.
        if (const char* budget = std::getenv("CONTENT_CHECK_BUDGET")) limits.moveBudget = std::atoi(budget);
        PuzzleSolver solver(Game(), n, limits);
        const content_check::PuzzleSolution* line = searchAll == nullptr ? KnownSolution(known, n) : nullptr;
        // The puzzle's maximum score is read when it starts, so the first
        // move of the replay has set it.
        SolveResult r = line != nullptr ? ReplayKnownLine(solver, *line, line->score) : SolveResult{};
        if (line != nullptr) {
            EXPECT_TRUE(r.solved && r.score >= playing.m_PuzzleMaxScore)
                << "puzzle " << n << ": its line in known_solutions.txt no longer earns its maximum score; "
                << "the search's line is in " << KR_SOLUTIONS_FILE;
        }
        if (!r.solved) r = solver.Solve();
        const int maxScore = playing.m_PuzzleMaxScore;
        std::printf("%6d  %6s  %5zu  %5d  %4d  %5d  %5lld\n", n, r.solved ? "yes" : "NO", r.line.size(), r.score,
                    maxScore, r.movesTried, r.milliseconds);
        std::fflush(stdout);
        content_check::PuzzleSolution solution;
        solution.puzzle = n;
        solution.solved = r.solved;
        solution.score = r.score;
        solution.line = r.line;
        solutions.push_back(solution);

        EXPECT_TRUE(r.solved) << "puzzle " << n << " cannot be solved";
        if (!r.solved) continue;
        EXPECT_GE(r.score, maxScore) << "puzzle " << n << ": the best line scores below MAX_SCORE";
        if (r.score > maxScore) std::printf("        note: puzzle %d scores %d, above its MAX_SCORE\n", n, r.score);

        // The line played from the start, through the game's own end of the puzzle.
        const PuzzleSolver::Played played = solver.PlayLine(r.line);
        EXPECT_TRUE(played.solved) << "puzzle " << n;
        EXPECT_EQ(played.score, r.score) << "puzzle " << n;
        EXPECT_EQ(played.stars, 4) << "puzzle " << n << ": the best line earns every star";

        std::vector<std::string> hints;
        files.CountHints(n, &hints);
        if (author != nullptr) WriteAuthoring(author, n, r.score, played, static_cast<int>(hints.size()));
        for (const std::string& hint : hints) {
            const KrInifile file = KrInifile::OpenString(hint);
            const std::string text = file.GetSectionText(PuzzleFiles::kLevelDataSection);
            const std::string board = NormalBoardText(text);
            if (text.empty()) {
                ADD_FAILURE() << hint << " holds no board";
                continue;
            }
            if (r.solvingBoards.count(board) != 0) continue;
            // Not on a line the search found: the solver must solve from it.
            const bool loadable = !HasEmptyCell(board);
            EXPECT_TRUE(loadable) << hint << " shows a drag that no solving line makes";
            if (!loadable) continue;
            PuzzleSolver fromHint(Game(), n);
            EXPECT_TRUE(fromHint.SolveFromBoard(text).solved) << hint << " leads to no solution";
        }
    }
    EXPECT_TRUE(content_check::WriteSolutions(KR_SOLUTIONS_FILE, solutions)) << KR_SOLUTIONS_FILE;
    std::printf("solutions: %s\n", KR_SOLUTIONS_FILE);
}

}  // namespace
