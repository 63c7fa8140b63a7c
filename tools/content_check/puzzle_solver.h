#pragma once
// A puzzle solver that plays the real game: the in-game screen of the
// test harness in Puzzle mode, moved by the mouse as a player moves it.
// Every move it tries is a drag the screen accepts or refuses itself; the
// pieces, merges, scrubs, gravity and coins are the game's own, and so is
// the score it reads back.
//
// The search is depth first over whole moves (one press, a path of merges,
// the release), every drag the board offers, with every board it has
// settled on remembered (its best score still to come, the fewest moves to
// its end, or that it cannot be solved): the whole tree of the puzzle, less
// the boards the rules leave no way out of (dead_boards.h).  It goes back
// to an earlier board with the puzzle's own undo button, which rebuilds the
// board from its text, each tuzzle then given back the glorp it held; when
// the board does not read back exactly so (a rockon or a special carries
// more than its letter), from the nearest board on the way that does, or by
// restarting the puzzle, and replaying the moves that led there.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/testing/game_harness.h"
#include "tools/content_check/dead_boards.h"

namespace content_check {

// One drag: the cells the held piece passes through, the first where it is
// picked up; each further cell is a merge.
struct SolverMove {
    std::vector<GridCell> path;
    // "c,r-c,r-...", column and row from the top left.
    std::string Text() const;
    static bool FromText(const std::string& text, SolverMove& out);
};

struct SolveLimits {
    // Moves tried (each one played on the screen) before the search gives
    // up; a search that stops there is not complete.
    int moveBudget = std::numeric_limits<int>::max();
    // Merges in one drag.
    int maxMerges = 35;
    // Seconds of search before it gives up (0: no limit); a search that
    // stops there is not complete.
    int seconds = 0;
    // Seconds between progress lines on stderr (0: none).
    int progressSeconds = 0;
    // Boards the rules leave no way out of are given up (dead_boards.h),
    // and columns that play apart are searched a block at a time; off, the
    // search plays every board out, to check that both lose nothing.
    bool giveUpDeadBoards = true;
    bool splitColumns = true;
};

struct SolveResult {
    bool solved = false;
    // Every move of every board was tried: the score is the true best.
    bool complete = false;
    // The level score of the best line (the fewest moves of such lines).
    int score = 0;
    // The fewest moves that solve the puzzle, whatever the score.
    int fewestMoves = 0;
    // Boards the search came to.
    int boards = 0;
    std::vector<SolverMove> line;
    int movesTried = 0;
    int restores = 0;
    int replays = 0;
    long long milliseconds = 0;
};

class PuzzleSolver {
public:
    PuzzleSolver(game_testing::GameHarness& game, int puzzle, SolveLimits limits = {});
    ~PuzzleSolver();
    PuzzleSolver(const PuzzleSolver&) = delete;
    PuzzleSolver& operator=(const PuzzleSolver&) = delete;

    // Searches from the puzzle's own start.  A board whose columns fall in
    // blocks that play apart is searched a block at a time, the others
    // standing as they start: a tuzzle keeps its column, merges are with
    // neighbours, a column of coins stays one, a column's colours never
    // grow without a rainbow tuzzle, and a scrub runs down its column and
    // along a row only from a tuzzle of size 2 to the next piece.  Blocks
    // part at a column of coins, or between columns with no colour in
    // common and no rainbow or small tuzzle.
    // The blocks' best lines, one after the other, are then the best line
    // (its score the sum of theirs), and its boards on solving lines are not
    // collected.
    SolveResult Solve();
    // Searches from a board text loaded the way the undo button loads one
    // (in blocks of columns too).
    SolveResult SolveFromBoard(const std::string& boardText);

    // Plays a line from the puzzle's start to its end dialog (answered with
    // "REPLAY PUZZLE").  Fills the score, and true when the game counted the
    // puzzle solved.
    struct Played {
        bool solved = false;
        bool allMovesTaken = false;
        int score = 0;
        int stars = 0;
        // The board after each move, and the boards after each merge of a drag
        // but its last.
        std::vector<std::string> boards;
        std::vector<std::vector<std::string>> midBoards;
    };
    Played PlayLine(const std::vector<SolverMove>& line);

private:
    struct Node;
    struct Outcome;

    // ---- The game.
    // The puzzle from its start, ready for input.
    bool StartPuzzle();
    // The screen takes input and the board has settled.
    bool Ready();
    bool WaitForInput();
    // The current board: one entry per cell with everything a move depends on.
    std::string Signature();
    bool ExactFromText();
    bool Solved();
    // The searched block of columns has only coins left.
    bool BlockSolved();
    // The masks of the column blocks that play apart on the current board
    // (one mask of every column when they do not).
    std::vector<unsigned> ColumnBlocks();
    // The board as the rules about whole boards see it.
    std::vector<BoardPiece> Pieces();
    // The board can no longer be solved, whatever is played (dead_boards.h).
    bool CannotBeSolved();
    // Plays one drag; the outcome of it (false: the screen refused a step,
    // or the board did not settle).
    bool PlayMove(const SolverMove& move, Outcome& out);
    // The moves the board seems to offer, best-looking first.
    std::vector<SolverMove> CandidateMoves();
    // Puts the game at the node's board.
    bool RestoreTo(Node& node);
    // Plays the moves from an earlier board on the way to the node (the game
    // stands at that board).
    bool ReplayTo(Node& node, Node* from);
    bool LoadBoard(const std::string& text, int score);
    // The node's board loaded from its text, each tuzzle given back the
    // glorp it held; true when the board then reads exactly as the node's.
    bool LoadExactly(const Node& node);

    // ---- The search.
    // The board (the puzzle's start when null) searched whole, or a block
    // of columns at a time.
    SolveResult SearchInBlocks(const std::string* board);
    SolveResult Search(const std::string* board);
    // The best score still to come from the node (kNoSolution: none found).
    int Explore(Node& node, int depth);
    Node& NodeFor(const std::string& signature);
    void CollectLine(Node& root, SolveResult& result);
    static void AppendBestLine(const Node& node, std::vector<SolverMove>& line);

    game_testing::GameHarness& game_;
    Playing& playing_;
    int puzzle_;
    SolveLimits limits_;
    // The columns the search moves in.
    static constexpr unsigned kEveryColumn = 0x3F;
    unsigned blockColumns_ = kEveryColumn;
    std::unordered_map<std::string, std::unique_ptr<Node>> nodes_;
    std::string current_;
    // The search stops: the move budget or the time is used up.
    bool OutOfTime();
    void ReportProgress(int depth);

    // For each depth of the search's way down, the move it is at and the
    // moves of that board.
    std::vector<std::pair<int, int>> way_;
    int movesTried_ = 0;
    std::int64_t startedMs_ = 0;
    std::int64_t lastReportMs_ = 0;
    int restores_ = 0;
    int replays_ = 0;
    bool complete_ = true;
};

// The text of a board cell by cell, for comparing boards written by hand
// with boards the game wrote (blanks around cells ignored).
std::string NormalBoardText(const std::string& text);

}  // namespace content_check
