// The fill plan (stacking rule, carried-over pieces, due tests) and the
// merge guarantee, with a property test over seeded boards without a merge.

#include "game/playing/drop_planner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "game/app/tuzzles_base.h"
#include "game/playing/testing/drop_board.h"
#include "platform/random.h"

namespace {

using drop_testing::DropBoardTest;
using drop_testing::MakeTestPiece;

// The cells the drops land in, in feeder order from the column.
std::vector<GridCell> LandingCells(const CauldraGrid& board, std::size_t count, int column) {
    // The tops are a local copy that moves up as cells are handed out, so the whole queue can be
    // followed without placing a piece.
    std::array<int, 6> tops{};
    for (int c = 0; c < 6; ++c) tops[static_cast<std::size_t>(c)] = board.ColumnTop(c);
    std::vector<GridCell> cells;
    for (std::size_t i = 0; i < count; ++i) {
        // The count stops the search on a full board after one round of the six columns.
        int tries = 0;
        while (tops[static_cast<std::size_t>(column)] < 0 && tries++ < 6) column = (column + 1) % 6;
        // With all columns full the list ends early, so it can be shorter than count.
        if (tops[static_cast<std::size_t>(column)] < 0) break;
        // The decrement comes after the read: a column whose top is row 0 gives that cell and then
        // holds -1, which marks it full.
        cells.push_back(GridCell{column, tops[static_cast<std::size_t>(column)]--});
        column = (column + 1) % 6;
    }
    return cells;
}

// With these rules alone no due test can pass: the counts are 0 and the lists of rockons and
// periodic kinds are empty. A plan therefore holds random tuzzles of colours 0 to 2 until a test
// switches a rule on.
class DropPlanTest : public DropBoardTest {
protected:
    DropPlanTest() {
        rules.gameType = kArcadeGame;
        rules.colours = {0, 1, 2};
    }
    // The board's pieces plus the queue dropped by the feeder, on a copy.
    bool MergeAfterDropping(const std::vector<Drop>& queue, int column) {
        CauldraGrid sim;
        sim.allow_diagonal_merges = board.allow_diagonal_merges;
        // Copies the cell pointers, not the pieces. The dropped pieces go into the simulation
        // grid, so the fixture's board stays as it was for later checks.
        sim.cells = board.cells;
        for (const Drop& drop : queue) {
            // The same walk as in PlanDrops: find a column with room, land on its top cell, move
            // on one column. A different order here would check landings that were never planned.
            column = NextColumnWithRoom(sim, column);
            if (column < 0) break;
            sim.PlaceItem(MakeTestPiece(drop), GridCell{column, sim.ColumnTop(column)});
            column = (column + 1) % 6;
        }
        return sim.AnyMergePossible();
    }

    // PlanFill raises thresholds in these rules and may take rockons off their list, so a second
    // plan in the same test starts from the changed values unless they are reset.
    DropRules rules;
};

TEST_F(DropPlanTest, EmptyBoardGetsOneTuzzlePerCellInFeederOrder) {
    platform::SeedRandom(1);
    // The plan begins at column 2 itself, because PlanFill steps back one column before its first
    // advance.
    const std::vector<Drop> plan = PlanFill(board, 36, 2, rules);
    ASSERT_EQ(plan.size(), 36u);
    for (const Drop& d : plan) {
        EXPECT_EQ(d.kind, DropKind::Tuzzle);
        EXPECT_TRUE(d.colour >= 0 && d.colour <= 2) << d.colour;
        EXPECT_EQ(d.size, 0);
        EXPECT_EQ(d.restore, 0);
    }
}

TEST_F(DropPlanTest, StackingRuleNeverPutsASpecialOnASpecial) {
    // A special is always due: the bottom row takes specials, and above a
    // planned special comes a tuzzle, above a planned tuzzle a special.
    rules.specialCount = 1;
    // Threshold, step and delivered glorp are all 0, so 0 >= 0 holds at each cell and planning a
    // special never ends it.
    rules.kinds = {DropKind::Coin};
    const std::vector<Drop> plan = PlanFill(board, 36, 0, rules);
    ASSERT_EQ(plan.size(), 36u);
    const std::vector<GridCell> cells = LandingCells(board, plan.size(), 0);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool expectSpecial = cells[i].row % 2 == 1;  // rows 5, 3, 1
        EXPECT_EQ(plan[i].kind, expectSpecial ? DropKind::Coin : DropKind::Tuzzle) << cells[i].column << "," << cells[i].row;
    }
}

TEST_F(DropPlanTest, StackingRuleLooksAtTheBoardBelow) {
    rules.specialCount = 1;
    rules.kinds = {DropKind::RockonGrunt};
    PutStill(0, 5);          // a coin: only a tuzzle may go on it
    PutTuzzle(1, 5, 2);      // a plain tuzzle: a special may
    PutStill(2, 5);
    board.GetCell(2, 5)->dead = true;  // a dead piece is no piece: bottom row is free
    // Three drops from column 0 give columns 0, 1 and 2 one drop each. The special is due for all
    // three, so the stacking rule alone decides the kinds.
    const std::vector<Drop> plan = PlanFill(board, 3, 0, rules);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].kind, DropKind::Tuzzle);       // (0, 4) on the coin
    EXPECT_EQ(plan[1].kind, DropKind::RockonGrunt);  // (1, 4) on the tuzzle
    EXPECT_EQ(plan[2].kind, DropKind::RockonGrunt);  // (2, 5) bottom row
}

TEST_F(DropPlanTest, StackingRuleHoldsOnRandomPlans) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // Seeding inside the loop lets a failing seed be replayed without the ones before it.
        platform::SeedRandom(seed);
        board.Clear();
        for (int c = 0; c < 6; ++c) {
            // At most five pieces go into a column, so each column keeps a free cell and the plan
            // is never empty.
            const int h = RandomInt(0, 5);
            for (int r = 5; r > 5 - h; --r)
                if (RandomInt(0, 2) == 0)
                    PutStill(c, r);
                else
                    PutTuzzle(c, r, RandomInt(0, 6));
        }
        // A copy, so that thresholds raised for one seed don't carry over to the next.
        DropRules r = rules;
        r.specialCount = 1;
        // Against the 2 glorp delivered, a threshold of 3 is never due, and 0 with step 0 stays
        // due. A threshold of 0 with step 2 is due twice, at 0 and at 2, and then stands at 4.
        r.specialThreshold = RandomInt(0, 3);
        r.specialStep = RandomInt(0, 2);
        r.glorpDelivered = 2;
        // With the plain tuzzle among the kinds, a due special can also be one that others may be
        // stacked on.
        r.kinds = {DropKind::Coin, DropKind::Miner, DropKind::Tuzzle};
        const int column = RandomInt(0, 5);
        const std::vector<Drop> plan = PlanFill(board, board.CountEmptyCells(), column, r);
        const std::vector<GridCell> cells = LandingCells(board, plan.size(), column);
        ASSERT_EQ(cells.size(), plan.size());
        std::map<int, int> planned;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const GridCell cell = cells[i];
            // Columns fill from the bottom up, so a planned cell below this one is already in the
            // map when this drop is checked.
            planned[CauldraGrid::CellIndex(cell)] = plan[i].kind;
            // Plain tuzzles may land on anything, and the bottom row has nothing below it.
            if (!IsSpecialDropKind(plan[i].kind) || cell.row == 5) continue;
            const GridCell below{cell.column, cell.row + 1};
            // Found means that the cell below is filled by this plan. Not found means that a piece
            // of the board lies there, and it has to be a plain tuzzle.
            const auto it = planned.find(CauldraGrid::CellIndex(below));
            if (it != planned.end())
                EXPECT_FALSE(IsSpecialDropKind(it->second)) << "seed " << seed;
            else
                EXPECT_TRUE(IsPlainTuzzle(board.ItemAt(below))) << "seed " << seed;
        }
    }
}

TEST_F(DropPlanTest, CarriedOverPieceGoesBackToItsCell) {
    SavedPieceState miner;
    miner.kind = DropKind::Miner;
    miner.colour = 0;
    miner.size = 2;
    miner.restore = true;
    miner.column = 1;
    miner.row = 5;
    rules.savedStates = {miner};
    // A carried-over miner counts like a planned one, so it raises the threshold once, from 0 to
    // 7.
    rules.minerStep = 7;
    const std::vector<Drop> plan = PlanFill(board, 36, 0, rules);
    // Column 1 gets the second drop, and on an empty board that drop lands in row 5, the saved
    // cell. Size and restore mark must come through with the kind.
    EXPECT_EQ(plan[1], MakeDrop(DropKind::Miner, 0, 2, true));
    EXPECT_EQ(rules.minerThreshold, 7);
    // Only Arcade and Karma carry pieces over.
    rules.gameType = kFactoryGame;
    rules.minerThreshold = 0;
    // The saved miner is still in the rules, since PlanFill only reads the states. The sub-type is
    // 0 here, but the empty board and 0 drops against a threshold of 0 keep that level's special
    // from being due.
    EXPECT_EQ(PlanFill(board, 36, 0, rules)[1].kind, DropKind::Tuzzle);
}

TEST_F(DropPlanTest, DueTestsTakeTurnsInOrder) {
    // Karma: special due first, then the periodic kind, each raising its threshold.
    rules.gameType = kKarmaGame;
    rules.specialCount = 1;
    rules.specialThreshold = 0;
    rules.specialStep = 100;
    rules.kinds = {DropKind::RainbowTuzzle};
    rules.periodicKinds = {DropKind::Coin};
    rules.periodicThreshold = 0;
    rules.periodicStep = 100;
    // The periodic test is strict, so a drop count of 0 would not pass the threshold of 0.
    rules.dropCount = 5;
    // The first drop passes 0 >= 0 and lifts the special threshold to 100. The second then fails
    // that test and passes the periodic one, 0 < 5. The third fails both and becomes a tuzzle.
    const std::vector<Drop> plan = PlanFill(board, 3, 0, rules);
    EXPECT_EQ(plan[0].kind, DropKind::RainbowTuzzle);
    EXPECT_EQ(plan[1].kind, DropKind::Coin);
    EXPECT_EQ(plan[2].kind, DropKind::Tuzzle);
    EXPECT_EQ(rules.specialThreshold, 100);
    EXPECT_EQ(rules.periodicThreshold, 100);
}

TEST_F(DropPlanTest, RockonDueByRowAndMode) {
    struct Row {
        int deepest, row;
        bool due;
    };
    // The record's size is the deepest row allowed: 5 or more admits any row, 3 admits rows 0 to
    // 3, and 0 or less admits the top row alone.
    const Row rows[] = {{5, 5, true}, {9, 3, true}, {3, 3, true}, {3, 4, false},
                        {0, 0, true}, {0, 1, false}, {-2, 0, true}, {-2, 1, false}};
    rules.rockonThreshold = 4;
    rules.glorpDelivered = 3;
    rules.scrubGlorp = 2;  // measure 5 > 4
    for (const Row& r : rows) {
        rules.rockonDrops = {MakeDrop(DropKind::RockonGrunt, 1, r.deepest)};
        EXPECT_EQ(rules.RockonDue(r.row), r.due) << r.deepest << " " << r.row;
    }
    rules.rockonDrops = {MakeDrop(DropKind::RockonGrunt, 1, 5)};
    rules.scrubGlorp = 1;  // measure 4: not above the threshold
    EXPECT_FALSE(rules.RockonDue(5));
    rules.gameType = kFactoryGame;
    rules.factorySubType = 1;
    // The glorp measure is still 4 and would not be enough; the drop count of 5 takes its place
    // and passes the threshold of 4.
    rules.dropCount = 5;  // a goal level counts drops
    EXPECT_TRUE(rules.RockonDue(5));
    // An empty list has to be refused before its first record is looked at.
    rules.rockonDrops.clear();
    EXPECT_FALSE(rules.RockonDue(5));
}

TEST_F(DropPlanTest, ArcadeTakesRockonsInOrderOthersAtRandom) {
    rules.rockonDrops = {MakeDrop(DropKind::RockonGrunt, 3, 5), MakeDrop(DropKind::RockonGlutton, 4, 5)};
    // The measure is 0 and the step is 0, so the strict test -1 < 0 holds for all six drops, and
    // the rockons last as long as their list does.
    rules.rockonThreshold = -1;
    const std::vector<Drop> plan = PlanFill(board, 6, 0, rules);
    EXPECT_EQ(plan[0], MakeDrop(DropKind::RockonGrunt, 3, 5));
    EXPECT_EQ(plan[1], MakeDrop(DropKind::RockonGlutton, 4, 5));
    EXPECT_EQ(plan[2].kind, DropKind::Tuzzle);
    EXPECT_TRUE(rules.rockonDrops.empty());
    rules.gameType = kKarmaGame;
    rules.rockonDrops = {MakeDrop(DropKind::RockonSpoon, 0, 5)};
    // Outside Arcade a record is drawn but stays in the list, so even the sixth drop is still a
    // rockon.
    EXPECT_EQ(PlanFill(board, 6, 0, rules)[5].kind, DropKind::RockonSpoon);
    EXPECT_EQ(rules.rockonDrops.size(), 1u);
}

TEST_F(DropPlanTest, MinerNeedsTheSideStackAndAnUpperRow) {
    rules.minerCount = 1;
    rules.minerThreshold = 0;
    // Nothing stands on the side stack yet, and that alone blocks the miner: 0 glorp already meets
    // the threshold of 0.
    EXPECT_FALSE(rules.MinerDue(3));
    rules.sideStackCount = 2;
    EXPECT_TRUE(rules.MinerDue(0));
    EXPECT_TRUE(rules.MinerDue(4));
    EXPECT_FALSE(rules.MinerDue(5));
    rules.minerThreshold = 1;
    EXPECT_FALSE(rules.MinerDue(3));
}

TEST_F(DropPlanTest, FactorySunshineLevelKeepsOneSunshineComing) {
    rules.gameType = kFactoryGame;
    rules.factorySubType = 0;
    rules.specialThreshold = 10;
    // With 3 drops against a threshold of 10 the counting rule stays off, so the next checks see
    // the sunshine rule alone.
    rules.dropCount = 3;
    EXPECT_FALSE(rules.SpecialDue(board, {}));  // an empty board
    PutTuzzle(0, 5, 1);
    EXPECT_TRUE(rules.SpecialDue(board, {}));
    // A sunshine tuzzle already in the queue counts like one on the board, so a single plan
    // doesn't ask for a second.
    EXPECT_FALSE(rules.SpecialDue(board, {MakeDrop(DropKind::SunshineTuzzle)}));
    PutStill(1, 5, PieceType::SunshineTuzzle);
    EXPECT_FALSE(rules.SpecialDue(board, {}));
    // 11 drops pass the threshold of 10, which makes the special due although a sunshine tuzzle is
    // on the board.
    rules.dropCount = 11;
    EXPECT_TRUE(rules.SpecialDue(board, {}));
}

// --- The merge guarantee

TEST_F(DropPlanTest, BoardWithAMergeIsLeftAlone) {
    PutTuzzle(0, 5, 1);
    PutTuzzle(1, 5, 1);
    std::vector<Drop> queue{MakeDrop(DropKind::RandomKind)};
    std::vector<SavedPieceState> saved;
    // The early return comes before any drop is read, so the random kind stays unresolved.
    EXPECT_EQ(PlanDrops(board, queue, 0, {DropKind::Coin}, saved, MakeTestPiece), PlanOutcome::HadMerge);
    EXPECT_EQ(queue[0].kind, DropKind::RandomKind);
}

TEST_F(DropPlanTest, QueueThatMergesIsKeptWithItsRandomKindsResolved) {
    PutTuzzle(0, 5, 1);
    // From column 0 the first drop lands at (0, 4) as a coin, and the second at (1, 5) beside the
    // tuzzle of its colour, which is the merge. The third is no longer simulated, but its random
    // kind must still be resolved.
    std::vector<Drop> queue{MakeDrop(DropKind::RandomKind), MakeDrop(DropKind::Tuzzle, 1), MakeDrop(DropKind::RandomKind)};
    std::vector<SavedPieceState> saved;
    EXPECT_EQ(PlanDrops(board, queue, 0, {DropKind::Coin}, saved, MakeTestPiece), PlanOutcome::MergeBySimulation);
    EXPECT_EQ(queue, (std::vector<Drop>{MakeDrop(DropKind::Coin), MakeDrop(DropKind::Tuzzle, 1), MakeDrop(DropKind::Coin)}));
    EXPECT_EQ(board.items.size(), 1u);  // simulated pieces never reach the board
}

TEST_F(DropPlanTest, TuzzleDropsAreRecoloured) {
    platform::SeedRandom(4);
    PutTuzzle(0, 5, 3);
    // The drop lands at (1, 5) next to colour 3. Of the seven colours tried only 3 merges there,
    // so the result does not depend on the shuffled order.
    std::vector<Drop> queue{MakeDrop(DropKind::Tuzzle, 0)};
    std::vector<SavedPieceState> saved;
    EXPECT_EQ(PlanDrops(board, queue, 1, {}, saved, MakeTestPiece), PlanOutcome::Recoloured);
    EXPECT_EQ(queue, std::vector<Drop>{MakeDrop(DropKind::Tuzzle, 3)});
}

TEST_F(DropPlanTest, OtherDropsBecomeTuzzlesWhenRecolouringFails) {
    platform::SeedRandom(4);
    PutTuzzle(0, 5, 3);
    SavedPieceState coin;
    coin.kind = DropKind::Coin;
    coin.column = 1;
    coin.row = 5;
    coin.restore = true;
    std::vector<SavedPieceState> saved{coin};
    // This drop restores the state saved for (1, 5). The first pass skips it because it is no
    // tuzzle; the second makes it a new record, without the old colour 9 and the restore mark.
    std::vector<Drop> queue{MakeDrop(DropKind::Coin, 9, 0, true)};
    EXPECT_EQ(PlanDrops(board, queue, 1, {}, saved, MakeTestPiece), PlanOutcome::SpecialsReplaced);
    EXPECT_EQ(queue, std::vector<Drop>{MakeDrop(DropKind::Tuzzle, 3)});
    EXPECT_TRUE(saved.empty());  // the coin no longer restores
}

TEST_F(DropPlanTest, NothingHelpsAmongCoins) {
    // The only free cell lies between coins.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            if (!(c == 2 && r == 0)) PutStill(c, r);
    std::vector<Drop> queue{MakeDrop(DropKind::RandomKind)};
    std::vector<SavedPieceState> saved;
    // No colour merges among coins, so the miner put aside for the trial tuzzle returns and its
    // drop is kept. The queue comes back with the random kind resolved.
    EXPECT_EQ(PlanDrops(board, queue, 0, {DropKind::Miner}, saved, MakeTestPiece), PlanOutcome::NoMergeFound);
    EXPECT_EQ(queue, std::vector<Drop>{MakeDrop(DropKind::Miner)});
    // With the board full nothing has room: the queue stays as it was.
    PutStill(2, 0);
    queue = {MakeDrop(DropKind::RandomKind)};
    // The search for a column fails before the resolved copy replaces the queue.
    EXPECT_EQ(PlanDrops(board, queue, 0, {DropKind::Miner}, saved, MakeTestPiece), PlanOutcome::NoRoom);
    EXPECT_EQ(queue, std::vector<Drop>{MakeDrop(DropKind::RandomKind)});
}

// Fills the board from the bottom up with tuzzles none of which can merge
// (colours chosen against the neighbours already placed) and a few coins.
// Colours 0..colours-1, or 1..colours-1 when the level drops only colour 0.
void MakeBoardWithoutMerge(CauldraGrid& board, int colours, bool tall, bool withoutColourZero) {
    const bool diagonal = board.allow_diagonal_merges;
    for (int c = 0; c < 6; ++c) {
        // A height of 6 fills the column, so a board can come out completely full.
        const int height = tall ? RandomInt(4, 6) : RandomInt(0, 6);
        for (int r = 5; r > 5 - height; --r) {
            std::vector<int> allowed;
            for (int colour = withoutColourZero ? 1 : 0; colour < colours; ++colour) {
                bool clash = false;
                for (int dc = -1; dc <= 1; ++dc)
                    for (int dr = -1; dr <= 1; ++dr) {
                        // Skips the cell itself and, when diagonal merges are off, the four
                        // corners, so that only neighbours able to merge rule a colour out.
                        if ((dc == 0 && dr == 0) || (!diagonal && dc != 0 && dr != 0)) continue;
                        // At the edges this asks for cells off the board, such as column -1 or row
                        // 6, and relies on getting null for them.
                        GameItem* n = board.GetCell(c + dc, r + dr);
                        // The colour is compared without the size, so tuzzles of different sizes
                        // are kept apart as well. Coins rule out no colour.
                        if (n != nullptr && n->GetType() == PieceType::Tuzzle &&
                            static_cast<Tuzzle*>(n)->Colour() == colour)
                            clash = true;
                    }
                if (!clash) allowed.push_back(colour);
            }
            // A coin fills the cell when the neighbours have used up the colours, and otherwise
            // about one time in ten.
            if (allowed.empty() || RandomInt(0, 9) == 0) {
                board.PlaceItem(std::make_unique<drop_testing::StillItem>(PieceType::Coin), GridCell{c, r});
            } else {
                const int colour = allowed[static_cast<std::size_t>(RandomInt(0, static_cast<int>(allowed.size()) - 1))];
                board.PlaceItem(std::make_unique<Tuzzle>(colour, RandomInt(0, 3)), GridCell{c, r});
            }
        }
    }
}

TEST_F(DropPlanTest, PlannedDropsGiveAMergeOnSeededBoards) {
    int planned = 0, failures = 0, recoloured = 0, replaced = 0;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        platform::SeedRandom(seed);
        board.Clear();
        // Diagonal merges alternate with the seed while the board kind goes by its remainder by 3,
        // so each kind is tried both with and without them.
        board.allow_diagonal_merges = seed % 2 == 0;
        // A third of the boards are nearly full and the level drops only a
        // colour they lack, so that the drops' own colours cannot help.
        const int kind = static_cast<int>(seed % 3);
        // Seven is the most PlanDrops can recolour to; a board colour beyond 6 could never be
        // matched.
        const int colours = RandomInt(3, 7);
        MakeBoardWithoutMerge(board, colours, kind != 0, kind == 2);
        // With a merge already on the board PlanDrops would return at once and the seed would test
        // nothing.
        ASSERT_FALSE(board.AnyMergePossible()) << "seed " << seed;
        const int empty = board.CountEmptyCells();
        if (empty == 0) continue;

        DropRules r;
        r.gameType = kArcadeGame;
        for (int colour = 0; colour < (kind == 2 ? 1 : colours); ++colour) r.colours.push_back(colour);
        r.specialCount = 1;
        // Thresholds of 3 and 4 lie above the 2 glorp delivered, so those seeds plan no specials.
        // From 0 to 2, a step of 3 allows one, while a step of 0 keeps them due.
        r.specialThreshold = RandomInt(0, 4);
        r.specialStep = kind == 2 ? 0 : 3;  // specials keep coming on the third kind
        r.glorpDelivered = 2;
        r.kinds = {DropKind::Coin, DropKind::Miner};
        const int column = RandomInt(0, 5);
        std::vector<Drop> queue = PlanFill(board, empty, column, r);
        ASSERT_EQ(static_cast<int>(queue.size()), empty);
        // No piece is carried over in these plans, so the list stays empty.
        std::vector<SavedPieceState> saved;
        const PlanOutcome outcome = PlanDrops(board, queue, column, r.kinds, saved, MakeTestPiece);
        ASSERT_EQ(static_cast<int>(queue.size()), empty) << "seed " << seed;
        ++planned;
        recoloured += outcome == PlanOutcome::Recoloured;
        replaced += outcome == PlanOutcome::SpecialsReplaced;
        // Some boards admit no merge whatever falls. They are counted and held to a limit at the
        // end, and the replay below would fail for them.
        if (outcome == PlanOutcome::NoMergeFound) {
            ++failures;
            continue;
        }
        // The queue holds one drop per empty cell, so the simulation can't run out of columns
        // before the drops end.
        ASSERT_NE(outcome, PlanOutcome::NoRoom) << "seed " << seed;
        // Replays the full queue from the same column, including drops after the one at which the
        // simulation found its merge, so the merge has to outlast them.
        EXPECT_TRUE(MergeAfterDropping(queue, column)) << "seed " << seed << "\n" << Picture();
    }
    // These floors keep the test meaningful: without them it could pass although full boards were
    // mostly skipped or the two repair passes hardly ran.
    EXPECT_GT(planned, 900);
    EXPECT_GT(recoloured, 60);
    EXPECT_GT(replaced, 8);
    std::printf("%d boards planned: %d recoloured, %d with other drops replaced, %d without a merge\n", planned,
                recoloured, replaced, failures);
    // Failing needs a free cell among pieces that merge with nothing.
    EXPECT_LT(failures, planned / 50) << failures;
}

}  // namespace
