// Drop planning: the plan of what falls into the empty cells (one drop per
// cell, the stacking rule and the due tests) and the merge guarantee that
// simulates the drops on a copy of the board and recolours them when the
// player would have no merge.  It runs on the game thread in the settle
// step after every move, so a slow board is a hitch the player sees.
//
// Over 1,000 seeded boards without a merge (columns of random height,
// tuzzles of 3 to 7 colours placed so that none can merge, a few coins; a
// third of them nearly full with a level that drops a colour they lack, the
// hardest case), each board is planned several times and its fastest time
// kept; the summary gives the median and the worst board in microseconds.
// Only the board being planned exists as pieces, as in the game: making a
// sprite costs more the more sprites are alive (the sprite manager's
// registration), so a thousand live boards would measure that instead.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/sprites/sprite.h"
#include "engine/overlays/testing/fake_engine_host.h"
#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/drop_planner.h"
#include "platform/random.h"

namespace {

constexpr int kBoards = 1000;
constexpr int kRepeats = 5;

// A board piece that merges with nothing (a coin).
class StillItem : public GameItem {
public:
    void Reset() override {}
    int GetType() override { return PieceType::Coin; }
    bool IsCoin() override { return true; }
    bool CanMergeWith(GameItem*) override { return false; }
    const char* SavedClassName() const override { return "Coin"; }
};

std::unique_ptr<GameItem> MakePiece(const Drop& drop) {
    if (std::unique_ptr<GameItem> piece = MakeDropPiece(drop)) return piece;
    return drop.kind == DropKind::Coin || drop.kind == DropKind::Miner ? std::make_unique<StillItem>() : nullptr;
}

// One seeded board, kept as a description (only the board being planned
// exists as pieces, as in the game), and the level it is planned for.
struct Cell {
    int kind = 0;  // 0 empty, 1 tuzzle, 3 coin
    int colour = 0;
    int size = 0;
};
struct Board {
    std::uint32_t seed = 0;
    bool diagonal = false;
    std::array<Cell, CauldraGrid::kCells> cells{};
    DropRules rules;
    int column = 0;
};

bool Clashes(const Board& b, int c, int r, int colour) {
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((dc == 0 && dr == 0) || (!b.diagonal && dc != 0 && dr != 0)) continue;
            if (!CauldraGrid::IsValidCell(c + dc, r + dr)) continue;
            const Cell& n = b.cells[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{c + dc, r + dr}))];
            if (n.kind == DropKind::Tuzzle && n.colour == colour) return true;
        }
    return false;
}

// Columns of random height; tuzzles of colours chosen so that none can
// merge, and a coin now and then (or where no colour fits).
void FillWithoutMerge(Board& b, int colours, bool tall, bool withoutColourZero) {
    for (int c = 0; c < 6; ++c) {
        const int height = tall ? RandomInt(4, 6) : RandomInt(0, 6);
        for (int r = 5; r > 5 - height; --r) {
            std::vector<int> allowed;
            for (int colour = withoutColourZero ? 1 : 0; colour < colours; ++colour)
                if (!Clashes(b, c, r, colour)) allowed.push_back(colour);
            Cell& cell = b.cells[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{c, r}))];
            if (allowed.empty() || RandomInt(0, 9) == 0) {
                cell.kind = DropKind::Coin;
            } else {
                cell.kind = DropKind::Tuzzle;
                cell.colour = allowed[static_cast<std::size_t>(RandomInt(0, static_cast<int>(allowed.size()) - 1))];
                cell.size = RandomInt(0, 3);
            }
        }
    }
}

Board MakeBoard(std::uint32_t seed) {
    platform::SeedRandom(seed);
    Board b;
    b.seed = seed;
    b.diagonal = seed % 2 == 0;
    const int kind = static_cast<int>(seed % 3);
    const int colours = RandomInt(3, 7);
    FillWithoutMerge(b, colours, kind != 0, kind == 2);
    b.rules.gameType = kArcadeGame;
    for (int colour = 0; colour < (kind == 2 ? 1 : colours); ++colour) b.rules.colours.push_back(colour);
    b.rules.specialCount = 1;
    b.rules.specialThreshold = RandomInt(0, 4);
    b.rules.specialStep = kind == 2 ? 0 : 3;
    b.rules.glorpDelivered = 2;
    b.rules.kinds = {DropKind::Coin, DropKind::Miner};
    b.column = RandomInt(0, 5);
    return b;
}

// The boards, with the engine the pieces are made on; the grid holds the
// board being planned and is the pieces' current grid (its diagonal rule).
class Fixture {
public:
    Fixture() : scoped_(&host_) {
        KrSprite::ResetManager();
        grid.grid_x_origin = 175;
        grid.grid_y_origin = 58;
        grid.square_size = 80;
        grid.tuzzle_merges = 30;
        grid.ApplyGeometry();
        Pieces::SetStateIndexSource([] { return Pieces::kTutorialStateIndex; });
        Pieces::SetTutorialGrid(&grid);
        boards.reserve(kBoards);
        for (std::uint32_t seed = 1; seed <= kBoards; ++seed) boards.push_back(MakeBoard(seed));
    }
    // The board's pieces into the grid (the last board's go).
    void Lay(const Board& b) {
        grid.Clear();
        grid.allow_diagonal_merges = b.diagonal;
        for (int i = 0; i < CauldraGrid::kCells; ++i) {
            const Cell& cell = b.cells[static_cast<std::size_t>(i)];
            if (cell.kind == 0) continue;
            const GridCell at{i / CauldraGrid::kRows, i % CauldraGrid::kRows};
            if (cell.kind == DropKind::Tuzzle)
                grid.PlaceItem(std::make_unique<Tuzzle>(cell.colour, cell.size), at);
            else
                grid.PlaceItem(std::make_unique<StillItem>(), at);
        }
    }
    // What the settle step does for one board: the fill plan, then the merge guarantee.
    std::size_t Plan(const Board& b) {
        platform::SeedRandom(b.seed);
        DropRules rules = b.rules;
        std::vector<Drop> queue = PlanFill(grid, grid.CountEmptyCells(), b.column, rules);
        std::vector<SavedPieceState> saved;
        PlanDrops(grid, queue, b.column, rules.kinds, saved, &MakePiece);
        return queue.size();
    }

    std::vector<Board> boards;
    CauldraGrid grid;

private:
    engine_testing::FakeEngineHost host_;
    ScopedEngineHost scoped_;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PlanThousandBoards(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::size_t drops = 0;
        for (const Board& b : f.boards) {
            state.PauseTiming();
            f.Lay(b);
            state.ResumeTiming();
            drops += f.Plan(b);
        }
        benchmark::DoNotOptimize(drops);
    }
    state.counters["per_board"] = benchmark::Counter(static_cast<double>(kBoards),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanThousandBoards)->Unit(benchmark::kMillisecond);

void PrintSummary() {
    Fixture& f = Shared();
    std::vector<double> times;
    double worst = 0;
    std::uint32_t worstSeed = 0;
    for (const Board& b : f.boards) {
        f.Lay(b);
        double best = 1e30;
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(f.Plan(b));
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        times.push_back(best);
        if (best > worst) {
            worst = best;
            worstSeed = b.seed;
        }
    }
    f.grid.Clear();
    std::sort(times.begin(), times.end());
    std::printf("Drop planning over %d seeded boards (fastest of %d runs each): median %.1f us, 99th percentile %.1f us, "
                "worst %.1f us (seed %u)\n",
                kBoards, kRepeats, times[times.size() / 2], times[times.size() * 99 / 100], worst, worstSeed);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
