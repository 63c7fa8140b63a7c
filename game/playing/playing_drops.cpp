// The drop queue: what falls into the empty cells, the feeder that drops it,
// and the pieces carried over from one level to the next.  The rules live
// in drop_planner, drop_feeder and drop_tables; these are their callers.

#include <numeric>

#include "game/app/tuzzles_base.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_feeder.h"
#include "game/playing/drop_tables.h"
#include "game/playing/playing.h"

namespace {

// The feeder drops one piece per this many milliseconds.
constexpr std::uint32_t kDropIntervalMs = 10;

}  // namespace

// Gathers the level's counters and settings into one copy for the planner. Changes the planner
// makes to the copy reach the screen only where GenerateDrops writes them back.
DropRules Playing::MakeDropRules() const {
    DropRules r;
    r.gameType = gameType;
    r.factorySubType = factorySubType;
    r.dropCount = m_DropCount;
    r.glorpDelivered = std::accumulate(m_DropCounters.begin(), m_DropCounters.end(), 0);
    r.scrubGlorp = SumScrubSlotCounters();
    r.sideStackCount = Stacker::StackCount();
    r.specialCount = m_SpecialCount;
    r.specialThreshold = m_SpecialThreshold;
    r.specialStep = m_SpecialStep;
    r.minerCount = m_MinerCount;
    r.minerThreshold = m_MinerThreshold;
    r.minerStep = m_MinerStep;
    r.rockonThreshold = m_RockonThreshold;
    r.rockonStep = m_RockonStep;
    r.periodicThreshold = m_PeriodicThreshold;
    r.periodicStep = m_PeriodicStep;
    r.clockCount = m_ClockCount;
    r.clockThreshold = m_ClockThreshold;
    r.clockStep = m_ClockStep;
    r.colours = levelColours;
    r.kinds = levelKinds;
    r.periodicKinds = m_PeriodicKinds;
    r.rockonDrops = m_RockonDrops;
    r.savedStates = m_SavedStates;
    return r;
}

// Builds a new queue for the cells now empty; whatever was still queued is thrown away. A first
// fill is neither added to m_DropCount nor started here, so its caller has to set m_DropsPending.
void Playing::GenerateDrops(bool firstFill) {
    dropQueue.clear();
    const int empty = grid.CountEmptyCells();
    // Added before MakeDropRules copies the count, so the planner sees this refill included: 4
    // dropped and 35 empty make 39.
    if (!firstFill) m_DropCount += empty;
    const GameSession& session = TheApp().m_Game;

    if (gameType == kPuzzleGame) {
        dropQueue = PuzzleCoinDrops(empty);
    } else if (playSubstate == kFrenzy) {
        dropQueue = FrenzyCoinDrops(empty, session.level, session.expert);
    } else {
        DropRules rules = MakeDropRules();
        dropQueue = PlanFill(grid, empty, m_DropColumn, rules);
        // The planner moves the thresholds on as it uses them up; without the copy back the next
        // refill would start from the old ones.
        m_SpecialThreshold = rules.specialThreshold;
        m_MinerThreshold = rules.minerThreshold;
        m_RockonThreshold = rules.rockonThreshold;
        m_PeriodicThreshold = rules.periodicThreshold;
        m_ClockThreshold = rules.clockThreshold;
        m_RockonDrops = std::move(rules.rockonDrops);
        // A karma board with four or more coins keeps the queue as PlanFill made it; with three it
        // still goes through PlanDrops.
        if (!(gameType == kKarmaGame && grid.CountItemsOfKind(PieceType::Coin) > 3)) PlanDrops();
    }
    m_DropFlagReserved = true;
    if (!firstFill) m_DropsPending = true;
}

// The leading :: reaches the free function, which this member's name would otherwise hide.
void Playing::PlanDrops() {
    ::PlanDrops(grid, dropQueue, m_DropColumn, levelKinds, m_SavedStates,
                [this](const DropRecord& drop) { return MakePiece(drop); });
}

// Appends to the queue, so it should be empty beforehand.
void Playing::ScriptLevelOne() {
    if (TheApp().m_Game.level != 1) return;
    for (int colour : LevelOneColours(grid.allow_diagonal_merges)) dropQueue.push_back(MakeDrop(DropKind::Tuzzle, colour, 0));
}

// At most one drop a call, however late it comes: the timer is restarted and the extra time is not
// carried over.
void Playing::UpdateDrops() {
    if (!m_DropsPending || TheApp().m_Game.gameOver) return;
    KrTickCount& timer = levelTimers[kDropTimer];
    if (timer.IsPaused() || timer.Elapsed() < kDropIntervalMs) return;
    timer.Restart();
    // A full column is passed over but still takes its turn, as the column moves on either way, 5
    // being followed by 0.
    if (grid.ColumnTop(m_DropColumn) != -1) DropNext();
    // A full board ends the drops, also one that was full before any fell.
    if (!grid.HasEmptyCell()) m_DropsPending = false;
    m_DropColumn = (m_DropColumn + 1) % CauldraGrid::kColumns;
}

void Playing::DropNext() {
    FeedRules rules;
    rules.gameType = gameType;
    rules.factoryGoalLevel = gameType == kFactoryGame && factorySubType == 1;
    rules.odds = RockonOdds{m_RubberHelmetPercent, m_MetalHelmetPercent, m_ArmourPercent};
    rules.colours = levelColours;
    rules.kinds = levelKinds;
    DropOne(grid, m_DropColumn, dropQueue, m_SavedStates, rules);
}

std::unique_ptr<GameItem> Playing::MakePiece(const DropRecord& drop) { return MakeDropPiece(drop); }

// Saves from the bottom row up and from left to right, so (0,5) is the first entry. Entries are
// added to those already in m_SavedStates.
void Playing::SaveBoard() {
    for (int row = CauldraGrid::kRows - 1; row >= 0; --row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) SaveCellState(column, row);
}

void Playing::SaveCellState(int column, int row) {
    GameItem* item = grid.ItemAt(GridCell{column, row});
    if (item == nullptr) return;
    SavedPieceState saved;
    saved.kind = item->GetType();
    if (IsPlainTuzzle(item)) {
        const auto& tuzzle = static_cast<const Tuzzle&>(*item);
        saved.colour = tuzzle.Colour();
        saved.size = tuzzle.Size();
    } else {
        saved.colour = 0;
        saved.size = 2;
    }
    saved.restore = true;
    saved.column = column;
    saved.row = row;
    PieceStateBuffer buffer;
    item->SaveState(buffer);
    // SaveState leaves the buffer at its end; reading has to begin at its start.
    buffer.Rewind();
    buffer.Get(saved.state.data(), saved.state.size());
    m_SavedStates.push_back(saved);
}
