// Level data: the rockon table, the factory levels, a puzzle (score limit and
// board), a hint or pattern board, the level-data text itself and the board
// text read into a grid and written back.  The first byte chooses the reader
// (and a level or key where one is needed); the rest is the file.

#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "game/pieces/cauldra_grid.h"
#include "game/playing/board_text.h"
#include "game/playing/factory_data.h"
#include "game/playing/level_plan.h"
#include "game/playing/puzzle_files.h"
#include "game/playing/rockon_data.h"

namespace {

// Feeds level data to one of four readers and checks that what comes back stays in the ranges the
// game relies on, however damaged the file is. The entry takes its first byte as a selector: the
// remainder by 4 picks the reader and the quotient picks a level or key. Board text is read from
// memory, while the other three readers get a KrInifile opened on a scratch file. Reported errors
// are checked for form only, since a bad file may well have some. FuzzItem stands in for the
// pieces of a board.
class FuzzItem : public GameItem {
public:
    explicit FuzzItem(int type) : type_(type) {}
    void Reset() override {}
    int GetType() override { return type_; }
    const char* SavedClassName() const override { return "Coin"; }

private:
    int type_;
};

// Called by TextToBoard for the pieces it places, so the kind and size are checked before a piece
// exists. Kind 0 is refused here: a cell without a piece must not reach this function.
std::unique_ptr<GameItem> MakeItem(const LevelCell& cell) {
    fuzz::Check(cell.kind > 0 && cell.kind <= DropKind::ExplodingTuzzle, "a decoded piece has a known kind");
    fuzz::Check(cell.size >= 0 && cell.size <= 9, "a decoded size is a digit");
    return std::make_unique<FuzzItem>(cell.kind);
}

void CheckErrors(const std::vector<LevelFileError>& errors) {
    for (const LevelFileError& e : errors) {
        fuzz::Check(!e.message.empty() && !e.file.empty(), "an error names its file and says what is wrong");
        fuzz::Check(e.line >= 0, "an error's line is a line");
    }
}

// The selector is 0 to 63 here, being a byte divided by 4. It serves as the key (45 gives 45 % 40
// = 5), as the plan's level (45 % 30 = 15) and, by its lowest bit, as the plan's flag.
void ReadRockons(const KrInifile& file, int selector) {
    std::vector<LevelFileError> errors;
    const int key = selector % 40;
    const RockonLevel r = RockonData::Read(file, "rockons.ini", key, selector, &errors);
    CheckErrors(errors);
    fuzz::Check(r.drops.size() <= static_cast<std::size_t>(RockonData::kMaxCount), "rockons are bounded");
    // An absent miner count is valid; one that is present must be above zero.
    fuzz::Check(!r.minerCount || (*r.minerCount > 0 && *r.minerCount <= RockonData::kMaxCount), "miners bounded");
    for (const RockonDrop& d : r.drops) fuzz::Check(d.variant >= 0 && d.variant <= 7, "a variant is 0..7");
    fuzz::Check(r.rubberPercent >= 0 && r.rubberPercent <= 100, "percentages bounded");
    const LevelPlan plan = LevelPlans::Arcade(selector % 30, (selector & 1) != 0, r);
    fuzz::Check(plan.rockonStep >= 0 && plan.minerStep >= 0, "intervals never negative");
}

void ReadFactory(const KrInifile& file, int selector) {
    std::vector<LevelFileError> errors;
    // Selectors 0 to 63 become levels -3 to 60, so numbers below the first level are tried too.
    const FactoryData::Result r = FactoryData::Read(file, "factory.ini", selector % 80 - 3, &errors);
    CheckErrors(errors);
    fuzz::Check(r.level.timeSeconds > 0 && r.level.timeSeconds <= FactoryData::kMaxValue, "a level has time");
    fuzz::Check(r.level.requirement >= 1 && r.level.requirement <= FactoryData::kMaxValue, "a requirement");
    fuzz::Check(r.level.extra5 >= 0 && r.level.extra6 >= 0, "extras never negative");
    const LevelPlan plan = LevelPlans::Factory(r.level);
    fuzz::Check(plan.specialThreshold >= 0 && plan.specialThreshold <= plan.specialStep, "due value in its range");
    fuzz::Check(!plan.colours.empty(), "a level has colours");
}

// The score is read first and must have rising thresholds even when the file gives none or bad
// ones. Both reads add to one error list, which is checked once at the end.
void ReadPuzzle(const KrInifile& file) {
    std::vector<LevelFileError> errors;
    const PuzzleScore s = PuzzleFiles::ReadMaxScore(file, "puzzle.ini", &errors);
    fuzz::Check(s.maxScore > 0 && s.star1 <= s.star2 && s.star2 <= s.star3 && s.star3 <= s.maxScore,
                "thresholds rise up to the score limit");
    PuzzleFiles::ReadLevelData(file, "puzzle.ini", &errors);
    CheckErrors(errors);
}

void ReadText(const std::string& text) {
    const LevelText::ParsedBoard parsed = LevelText::Parse(text);
    // Exactly one of the two must hold: cells came from the text, or a problem is given. Empty
    // text is exempt.
    fuzz::Check(parsed.fromText != parsed.problem.has_value() || text.empty(), "a board is read or refused");
    CauldraGrid grid;
    grid.grid_x_origin = 175;
    grid.grid_y_origin = 58;
    grid.square_size = 80;
    grid.ApplyGeometry();
    BoardText::TextToBoard(grid, text, MakeItem);
    fuzz::Check(grid.items.size() <= static_cast<std::size_t>(kBoardCells), "at most one piece per cell");
    const std::string written = BoardText::BoardToText(grid);
    fuzz::Check(written.size() == LevelText::kBoardTextSize, "a written board has 150 characters");
    // The grid that was just written is filled again from its own text, so this also tries reading
    // into a board that already holds pieces.
    BoardText::TextToBoard(grid, written, MakeItem);
    fuzz::Check(BoardText::BoardToText(grid) == written, "a written board reads back the same");
    // A refused text is left out, as its cells did not come from the file.
    if (parsed.fromText) {
        fuzz::Check(LevelText::Parse(LevelText::EncodeBoard(parsed.cells)).cells == parsed.cells,
                    "a board read from a file writes and reads back the same");
    }
    // The small value readers get the first 64 characters at most.
    TimeNotationToSeconds(text.substr(0, 64));
    FactoryData::Fraction(text.substr(0, 64));
    RockonData::Count(text.substr(0, 64), 3);
}

}  // namespace

// The slow-input guard is made first and destroyed on return, so its time covers the scratch file,
// the reading and the checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SlowInputGuard slow("a level file");
    if (size == 0) return 0;
    const int selector = data[0];
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    const std::string text(reinterpret_cast<const char*>(body), length);
    switch (selector % 4) {
        case 0: ReadText(text); break;
        default: {
            const std::string path = fuzz::WriteScratchFile(body, length, ".ini");
            const KrInifile file = KrInifile::OpenEx(path.c_str(), false, false);
            if (selector % 4 == 1) ReadRockons(file, selector / 4);
            if (selector % 4 == 2) ReadFactory(file, selector / 4);
            if (selector % 4 == 3) ReadPuzzle(file);
            break;
        }
    }
    return 0;
}

// The first bytes choose the readers: 0 and 4 give board text, 5 gives rockons with selector 1, 10
// gives the factory with selector 2 (level -1), and 3 gives a puzzle. The board is six lines of 25
// characters, 150 in all; the text after byte 4 is a single shorter line.
std::vector<std::string> FuzzSeeds() {
    const std::string board =
        "n0r.n1g.n2b.n3y.n4o.n5w.\n"
        "n6p.n0R.b #.s #.h #.g #.\n"
        "w #.G #.c #.j #.e #.   .\n"
        "   .   .   .   .   .   .\n"
        "n0r.   .n0r.   .n0r.   .\n"
        "   .n2g.   .n2g.   .n2g.\n";
    return {
        std::string(1, '\0') + board,
        std::string(1, '\x04') + "n0r.n0r.n0r.n0r.n0r.\n",
        std::string(1, '\x05') +
            "[LEVEL1]\nGRUNT 2 N N 5\nWARRIOR LEVEL%3?1:2 ? ? 4\nMINER 1 N N 0\n[LEVEL1_PARAMS]\nRubber=40\nMetal=70\nArmor=25\n"
            "[DEFAULT]\nSPOON 1 M Y 3\nGLUTTON 2 BR N\n",
        std::string(1, '\x0A') +
            "[MULTIPLIERS]\nTime=3/2\nTime_GET_POINTS=2/3\nRequired=2/1\n[POWER_WINDOW]\nSUNSHINE 150 1 5 30 0\n"
            "KILL_ROCKONS 2:30*1 2 4 20 3\nCOL_MINI 120 2 3 0 0\nGET_POINTS 100 3 1000 0 0\nHIT_TARGETS 90 3 4 10 15\n"
            "GLORP_COMBO 1:00*1.5 4 2 3 0\nGET_CHAINS 60 4 3 4 0\nSWITCH 300 5 100 0 0\n",
        std::string(1, '\x03') + "MAX_SCORE=600\nPuzzleName=SEED\n[LevelData]\n" + board,
    };
}
