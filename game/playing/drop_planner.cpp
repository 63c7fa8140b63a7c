#include "game/playing/drop_planner.h"

#include <array>
#include <numeric>

#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"

namespace {

constexpr int kColumns = CauldraGrid::kColumns;
constexpr int kRows = CauldraGrid::kRows;
// The feeder gives up looking for a column with room after this many tries.
constexpr int kColumnTries = 102;
// Plain tuzzles are recoloured to one of the seven colours (never rainbow).
constexpr int kPlainColours = 7;

int NextColumn(int column) { return ((column + 1) % kColumns + kColumns) % kColumns; }

bool IsRockonKind(int kind) { return kind >= DropKind::RockonGrunt && kind <= DropKind::RockonGlutton; }

// Raises the threshold that a carried-over piece of the kind stands for.
void CountCarriedOver(DropRules& rules, int kind) {
    if (kind == DropKind::Miner) rules.minerThreshold += rules.minerStep;
    if (IsRockonKind(kind)) rules.rockonThreshold += rules.rockonStep;
    if (kind == DropKind::RainbowTuzzle) rules.specialThreshold += rules.specialStep;
}

Drop RandomTuzzle(const DropRules& rules) { return MakeDrop(DropKind::Tuzzle, DropList::Random(rules.colours), 0); }

bool BoardIsEmpty(const CauldraGrid& board) { return board.CountEmptyCells() == CauldraGrid::kCells; }

bool HasSunshine(const CauldraGrid& board) {
    for (GameItem* item : board.cells)
        if (item != nullptr && item->IsLive() && item->GetType() == PieceType::SunshineTuzzle) return true;
    return false;
}

// A copy of the board's cells and parameters; its own list holds only the
// simulated pieces, so the board's pieces are looked at but never owned.
void CopyBoard(const CauldraGrid& board, CauldraGrid& sim) {
    sim.x_border_size = board.x_border_size;
    sim.y_border_size = board.y_border_size;
    sim.grid_x_origin = board.grid_x_origin;
    sim.grid_y_origin = board.grid_y_origin;
    sim.tuzzle_merges = board.tuzzle_merges;
    sim.square_size = board.square_size;
    sim.allow_diagonal_merges = board.allow_diagonal_merges;
    sim.board = board.board;
    sim.cells = board.cells;
}

// Gives the tuzzle the colours 0..6 in a fresh random order until the board
// has a merge; the colour that gave it, or -1 (the tuzzle keeps the last
// colour tried).
int FindMergingColour(const CauldraGrid& sim, Tuzzle& tuzzle) {
    std::vector<int> colours(kPlainColours);
    std::iota(colours.begin(), colours.end(), 0);
    DropList::Shuffle(colours);
    for (int colour : colours) {
        tuzzle.Data().colour = colour;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (sim.CellHasMerge(GridCell{c, r})) return colour;
    }
    return -1;
}

// A drop replaced by a plain tuzzle no longer restores a carried-over
// piece: its record goes, so that the records left stay in step with the
// drops that restore.
void ForgetSavedState(std::vector<SavedPieceState>& savedStates, GridCell cell) {
    const int at = DropList::FindAt(savedStates, cell.column, cell.row);
    if (at >= 0) savedStates.erase(savedStates.begin() + at);
}

}  // namespace

// --- The due tests

bool DropRules::IsFactoryLevel(int subType) const { return gameType == kFactoryGame && factorySubType == subType; }

bool DropRules::SpecialDue(const CauldraGrid& board, const std::vector<Drop>& queued) const {
    if (gameType == kArcadeGame || gameType == kKarmaGame)
        return specialCount != 0 && glorpDelivered >= specialThreshold;
    if (IsFactoryLevel(0)) {
        const Drop sunshine = MakeDrop(DropKind::SunshineTuzzle);
        if (!HasSunshine(board) && DropList::Find(queued, sunshine) < 0 && !BoardIsEmpty(board)) return true;
        return dropCount > specialThreshold;
    }
    return false;
}

bool DropRules::PeriodicDue() const {
    return gameType == kKarmaGame && !periodicKinds.empty() && periodicThreshold < dropCount;
}

bool DropRules::ClockBonusDue() const {
    return gameType == kSpeedyGame && clockCount != 0 && glorpDelivered >= clockThreshold;
}

bool DropRules::RockonDue(int row) const {
    if (rockonDrops.empty()) return false;
    const int measure = IsFactoryLevel(1) ? dropCount : scrubGlorp + glorpDelivered;
    if (!(rockonThreshold < measure)) return false;
    const int deepest = rockonDrops.front().size;
    if (deepest >= 5) return true;
    if (deepest <= 0) return row == 0;
    return row >= 0 && row <= deepest;
}

bool DropRules::MinerDue(int row) const {
    return sideStackCount != 0 && minerCount != 0 && glorpDelivered >= minerThreshold && row >= 0 && row <= 4;
}

bool DropRules::SavedStateAt(int column, int row) const {
    return (gameType == kArcadeGame || gameType == kKarmaGame) && DropList::FindAt(savedStates, column, row) >= 0;
}

// --- The fill plan

std::vector<Drop> PlanFill(const CauldraGrid& board, int emptyCells, int dropColumn, DropRules& rules) {
    std::vector<Drop> queue;
    // The kind planned for each cell (-1: nothing planned).
    std::array<int, CauldraGrid::kCells> plan;
    plan.fill(-1);
    std::array<int, kColumns> counts{};
    for (int c = 0; c < kColumns; ++c) counts[static_cast<std::size_t>(c)] = board.CountInColumn(c);

    int column = dropColumn - 1;
    for (int i = 0; i < emptyCells; ++i) {
        int tries = 0;
        do {
            column = NextColumn(column);
        } while (counts[static_cast<std::size_t>(column)] >= kRows && ++tries < kColumns);
        if (counts[static_cast<std::size_t>(column)] >= kRows) break;  // no room left anywhere
        const int row = kRows - 1 - counts[static_cast<std::size_t>(column)];

        Drop drop;
        if (rules.SavedStateAt(column, row)) {
            drop = rules.savedStates[static_cast<std::size_t>(DropList::FindAt(rules.savedStates, column, row))].AsDrop();
            CountCarriedOver(rules, drop.kind);
        } else {
            bool stackable = row == kRows - 1;
            if (!stackable) {
                const int below = plan[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{column, row + 1}))];
                stackable = below >= 0 ? !IsSpecialDropKind(below) : IsPlainTuzzle(board.GetCell(column, row + 1));
            }
            if (!stackable) {
                drop = RandomTuzzle(rules);
            } else if (rules.SpecialDue(board, queue)) {
                drop = MakeDrop(DropList::Random(rules.kinds));
                rules.specialThreshold += rules.specialStep;
            } else if (rules.PeriodicDue()) {
                drop = MakeDrop(DropList::Random(rules.periodicKinds));
                rules.periodicThreshold += rules.periodicStep;
            } else if (rules.ClockBonusDue()) {
                drop = MakeDrop(DropKind::ClockBonus);
                rules.clockThreshold += rules.clockStep;
            } else if (rules.RockonDue(row)) {
                drop = rules.gameType == kArcadeGame ? DropList::PopFront(rules.rockonDrops)
                                                     : DropList::Random(rules.rockonDrops);
                rules.rockonThreshold += rules.rockonStep;
            } else if (rules.MinerDue(row)) {
                drop = MakeDrop(DropKind::Miner);
                rules.minerThreshold += rules.minerStep;
            } else {
                drop = RandomTuzzle(rules);
            }
        }
        plan[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{column, row}))] = drop.kind;
        ++counts[static_cast<std::size_t>(column)];
        queue.push_back(drop);
    }
    return queue;
}

// --- The merge guarantee

int NextColumnWithRoom(const CauldraGrid& board, int column) {
    for (int t = 0; t < kColumnTries; ++t) {
        const int c = ((column + t) % kColumns + kColumns) % kColumns;
        if (board.ColumnTop(c) != -1) return c;
    }
    return -1;
}

PlanOutcome PlanDrops(const CauldraGrid& board, std::vector<Drop>& queue, int dropColumn,
                      const std::vector<std::int32_t>& kinds, std::vector<SavedPieceState>& savedStates,
                      const DropPieceMaker& make) {
    if (board.AnyMergePossible()) return PlanOutcome::HadMerge;

    CauldraGrid sim;
    CopyBoard(board, sim);
    // A dropped piece that gave no merge: its drop's index, its cell, the piece.
    struct Simulated {
        std::size_t drop;
        GridCell cell;
        GameItem* piece;
    };
    std::vector<Drop> drops;
    std::vector<Simulated> placed;
    bool found = false;
    int column = ((dropColumn % kColumns) + kColumns) % kColumns;
    for (Drop drop : queue) {
        if (drop.kind == DropKind::RandomKind) drop.kind = DropList::Random(kinds);
        drops.push_back(drop);
        if (found) continue;
        column = NextColumnWithRoom(sim, column);
        if (column < 0) return PlanOutcome::NoRoom;
        const GridCell cell{column, sim.ColumnTop(column)};
        GameItem* piece = sim.PlaceItem(make(drop), cell);
        if (piece != nullptr) {
            if (sim.AnyMergePossible())
                found = true;
            else
                placed.push_back(Simulated{drops.size() - 1, cell, piece});
        }
        column = NextColumn(column);
    }
    if (found) {
        queue = std::move(drops);
        return PlanOutcome::MergeBySimulation;
    }

    std::vector<std::size_t> order(placed.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    DropList::Shuffle(order);

    // First pass: the tuzzle drops take other colours.
    for (std::size_t i : order) {
        Simulated& s = placed[i];
        if (!IsPlainTuzzle(s.piece)) continue;
        auto& tuzzle = static_cast<Tuzzle&>(*s.piece);
        const int own = tuzzle.Colour();
        const int colour = FindMergingColour(sim, tuzzle);
        if (colour < 0) {
            // The drop keeps its colour, and so does its simulated piece, so
            // that no later merge is found against a colour that never falls.
            tuzzle.Data().colour = own;
            continue;
        }
        if (drops[s.drop].restore != 0) ForgetSavedState(savedStates, s.cell);
        drops[s.drop] = MakeDrop(DropKind::Tuzzle, colour, tuzzle.Size());
        found = true;
    }
    if (found) {
        queue = std::move(drops);
        return PlanOutcome::Recoloured;
    }

    // Second pass: the other drops become tuzzles and take colours.
    for (std::size_t i : order) {
        Simulated& s = placed[i];
        if (s.piece == nullptr || IsPlainTuzzle(s.piece)) continue;
        sim.DeleteItem(*s.piece);
        s.piece = sim.PlaceItem(CreateTuzzle(kRed), s.cell);
        if (s.piece == nullptr) continue;
        const int colour = FindMergingColour(sim, static_cast<Tuzzle&>(*s.piece));
        if (colour < 0) {
            // The drop stays as it was: its own piece goes back in.
            sim.DeleteItem(*s.piece);
            s.piece = sim.PlaceItem(make(drops[s.drop]), s.cell);
            continue;
        }
        ForgetSavedState(savedStates, s.cell);
        drops[s.drop] = MakeDrop(DropKind::Tuzzle, colour, 0);
        found = true;
    }
    queue = std::move(drops);
    return found ? PlanOutcome::SpecialsReplaced : PlanOutcome::NoMergeFound;
}
