#pragma once
// What falls into the empty cells of the board, decided on copies, never on
// the board itself.
//
// PlanFill decides one drop per empty cell, cell by cell, in the order the
// feeder will fill them (columns in turn from the feeder's next column):
// a piece carried over from the last level goes back to its own cell; a
// special is never stacked directly on another special nor on a board piece
// that is not a plain tuzzle (except in the bottom row); otherwise the first
// due item of special, periodic, clock bonus, rockon and miner falls, and
// else a tuzzle of a random colour of the level.
//
// PlanDrops makes sure the player will have a merge: on a board with none it
// drops the queue onto a simulation board (a copy of the grid's cells and
// parameters whose own pieces are the simulated ones) until one appears;
// when none does, it recolours the tuzzle drops, and failing that turns the
// other drops into tuzzles and recolours those.  A drop for which no colour
// works stays as it was, on the simulation board too, so that a later drop
// is never matched against a piece that will not fall.

#include <functional>
#include <memory>
#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/playing/drop_records.h"

// The level's rules and counters of the plan (the playing state copies its
// own in and the raised thresholds and the rockon list back).
struct DropRules {
    // GameType (game/app/tuzzles_base.h); factory sub-type 0 sunshine, 1 goal, 2 switch.
    int gameType = 0;
    int factorySubType = 0;
    // Cells filled by drops in this level.
    int dropCount = 0;
    // The glorp delivered in this level (the sum of the eight drop counters).
    int glorpDelivered = 0;
    // The glorp of the scrubs under way.
    int scrubGlorp = 0;
    // Rockons and miners standing on the side stack.
    int sideStackCount = 0;

    int specialCount = 0, specialThreshold = 0, specialStep = 0;
    int minerCount = 0, minerThreshold = 0, minerStep = 0;
    int rockonThreshold = 0, rockonStep = 0;
    int periodicThreshold = 0, periodicStep = 0;
    int clockCount = 0, clockThreshold = 0, clockStep = 0;

    std::vector<std::int32_t> colours;
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> periodicKinds;
    // The level's rockon records; Arcade takes them off in order.
    std::vector<Drop> rockonDrops;
    // Pieces carried over (read only here).
    std::vector<SavedPieceState> savedStates;

    // The due tests for a drop landing in the row (0 top .. 5 bottom).
    // queued: the drops planned so far.
    bool SpecialDue(const CauldraGrid& board, const std::vector<Drop>& queued) const;
    bool PeriodicDue() const;
    bool ClockBonusDue() const;
    bool RockonDue(int row) const;
    bool MinerDue(int row) const;
    bool SavedStateAt(int column, int row) const;

    bool IsFactoryLevel(int subType) const;
};

// One drop per empty cell of the board, in feeder order from the column
// after dropColumn - 1 (that is, from dropColumn).
std::vector<Drop> PlanFill(const CauldraGrid& board, int emptyCells, int dropColumn, DropRules& rules);

// Makes the piece of a drop (null: the kind makes no piece).
using DropPieceMaker = std::function<std::unique_ptr<GameItem>(const Drop&)>;

enum class PlanOutcome {
    HadMerge,           // the board had a merge: nothing done
    MergeBySimulation,  // the queue as it is gives a merge
    Recoloured,         // tuzzle drops recoloured
    SpecialsReplaced,   // other drops turned into recoloured tuzzles
    NoMergeFound,       // nothing worked: the queue kept its drops (kind 16 resolved)
    NoRoom,             // no column had room: the queue left as it was
};

// The feeder's next column with room at or after column (wrapping), or -1
// after 102 tries.
int NextColumnWithRoom(const CauldraGrid& board, int column);

// Guarantees a merge after the queue has fallen (see above).  kinds
// resolves kind-16 drops; a saved state of a cell whose drop is replaced
// by a tuzzle is taken off savedStates.
PlanOutcome PlanDrops(const CauldraGrid& board, std::vector<Drop>& queue, int dropColumn,
                      const std::vector<std::int32_t>& kinds, std::vector<SavedPieceState>& savedStates,
                      const DropPieceMaker& make);
