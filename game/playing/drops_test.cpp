// The drop records, the kind table, the coin tables, level 1's script and
// the feeder's step.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "game/app/tuzzles_base.h"
#include "game/pieces/coin.h"
#include "game/pieces/rockon_kinds.h"
#include "game/playing/drop_feeder.h"
#include "game/playing/drop_tables.h"
#include "game/playing/testing/drop_board.h"
#include "platform/random.h"

namespace {

using drop_testing::DropBoardTest;

// Each list type has its own neutral answer: kEmptyDrop for drops, 0 for numbers, false for saved
// states. Writing the empty drop out as 0, 9, 0 also pins the values of DropKind::Nothing and
// kNoColour.
TEST(DropList, OperationsOnEmptyListsGiveTheEmptyDrop) {
    std::vector<Drop> none;
    EXPECT_EQ(DropList::PopFront(none), kEmptyDrop);
    EXPECT_EQ(DropList::Random(none), kEmptyDrop);
    EXPECT_EQ(DropList::Nth(none, 0), kEmptyDrop);
    EXPECT_EQ(kEmptyDrop, MakeDrop(0, 9, 0, false));
    std::vector<std::int32_t> values;
    EXPECT_EQ(DropList::Random(values), 0);
    EXPECT_EQ(DropList::Nth(values, 3), 0);
    std::vector<SavedPieceState> states;
    SavedPieceState out;
    EXPECT_FALSE(DropList::PopFront(states, out));
}

TEST(DropList, PopFindAndNth) {
    std::vector<Drop> list{MakeDrop(1, 2), MakeDrop(3), MakeDrop(7, 1, 5)};
    EXPECT_EQ(DropList::Find(list, MakeDrop(7, 1, 5)), 2);
    EXPECT_EQ(DropList::Find(list, MakeDrop(7, 1, 4)), -1);
    EXPECT_EQ(DropList::Nth(list, 1), MakeDrop(3));
    EXPECT_EQ(DropList::Nth(list, 3), kEmptyDrop);
    EXPECT_EQ(DropList::Nth(list, -1), kEmptyDrop);
    EXPECT_EQ(DropList::PopFront(list), MakeDrop(1, 2));
    EXPECT_EQ(list.size(), 2u);

    std::vector<SavedPieceState> states(3);
    states[1].column = 4;
    states[1].row = 2;
    EXPECT_EQ(DropList::FindAt(states, 4, 2), 1);
    // The stored cell is column 4, row 2; asking with the two swapped must miss, which catches
    // arguments mixed up inside FindAt.
    EXPECT_EQ(DropList::FindAt(states, 2, 4), -1);
}

// Three elements take two swaps with 3 and 2 choices, which gives 6 orders, or about 100 of each
// in 600 runs. The floor of 60 leaves wide room for chance, and the fixed seed makes the run
// repeatable.
TEST(DropList, ShuffleIsAPermutationReachingEveryOrder) {
    platform::SeedRandom(7);
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 600; ++i) {
        std::vector<int> v{0, 1, 2};
        DropList::Shuffle(v);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_GT(count, 60) << order[0] << order[1] << order[2];
    std::vector<int> one{5};
    DropList::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});
}

TEST(DropList, RandomElementReachesEveryIndex) {
    platform::SeedRandom(3);
    const std::vector<std::int32_t> colours{0, 1, 2, 3, 4};
    std::array<int, 5> hits{};
    for (int i = 0; i < 5000; ++i) ++hits[static_cast<std::size_t>(DropList::Random(colours))];
    for (int h : hits) EXPECT_NEAR(h, 1000, 120);
}

TEST(DropKinds, SpecialKinds) {
    // Runs past both ends of the special kinds so that numbers outside them are shown to be
    // ordinary. The expected set is spelt out here, so a change to it in IsSpecialDropKind has to
    // be made in both places.
    for (int kind = -1; kind <= 18; ++kind) {
        const bool special = kind == 2 || kind == 3 || kind == 4 || kind == 6 || (kind >= 7 && kind <= 10) || kind == 13;
        EXPECT_EQ(IsSpecialDropKind(kind), special) << kind;
    }
}

TEST(DropFrenzy, CoinOddsTable) {
    struct Row {
        int level;
        bool expert;
        FrenzyCoinOdds odds;
    };
    // The levels sit on both sides of each threshold: 4 and 5, 9 and 10, 12 and 13 normally; 2 and
    // 3, 5 and 6, 8 and 9 for Expert. The three odds are oneIn, rare and common, so {9, 5, 1}
    // means a five-coin piece once in nine drops and a one-coin piece otherwise.
    const Row rows[] = {
        {1, false, {5, 1, 0}},  {4, false, {5, 1, 0}},  {5, false, {2, 1, 0}},  {9, false, {2, 1, 0}},
        {10, false, {9, 5, 1}}, {12, false, {9, 5, 1}}, {13, false, {5, 5, 1}}, {40, false, {5, 5, 1}},
        {1, true, {5, 1, 0}},   {2, true, {5, 1, 0}},   {3, true, {2, 1, 0}},   {5, true, {2, 1, 0}},
        {6, true, {9, 5, 1}},   {8, true, {9, 5, 1}},   {9, true, {5, 5, 1}},   {30, true, {5, 5, 1}},
    };
    for (const Row& row : rows) EXPECT_EQ(FrenzyCoinOddsFor(row.level, row.expert), row.odds) << row.level << row.expert;
}

TEST(DropFrenzy, CoinsFollowTheirOdds) {
    platform::SeedRandom(11);
    // Level 10 has odds {9, 5, 1}, so 9000 drops should hold about 9000 / 9 = 1000 five-coin
    // pieces and no plain coin.
    const std::vector<Drop> drops = FrenzyCoinDrops(9000, 10, false);
    ASSERT_EQ(drops.size(), 9000u);
    int fives = 0;
    for (const Drop& d : drops) {
        EXPECT_EQ(d.kind, DropKind::Coin);
        EXPECT_TRUE(d.size == 5 || d.size == 1) << d.size;
        fives += d.size == 5;
    }
    EXPECT_NEAR(fives, 1000, 150);
    // Seeding again keeps this sample independent of how many numbers the first one used. Expert
    // level 1 has odds {5, 1, 0}, so about 5000 / 5 = 1000 one-coin pieces are expected.
    platform::SeedRandom(11);
    int ones = 0;
    for (const Drop& d : FrenzyCoinDrops(5000, 1, true)) ones += d.size == 1;
    EXPECT_NEAR(ones, 1000, 150);
}

TEST(DropPuzzle, RefillIsPlainCoins) {
    const std::vector<Drop> drops = PuzzleCoinDrops(4);
    EXPECT_EQ(drops, std::vector<Drop>(4, MakeDrop(DropKind::Coin, 9, 0)));
    // A negative count must be raised to 0 before it becomes an unsigned size, or the vector would
    // ask for a huge length.
    EXPECT_TRUE(PuzzleCoinDrops(-1).empty());
}

TEST(DropScript, LevelOneForBothDiagonalSettings) {
    const std::array<int, 36> straight{0, 0, 0, 0, 4, 0, 2, 1, 4, 1, 2, 1, 2, 4, 2, 0, 1, 2,
                                       4, 1, 0, 0, 4, 1, 1, 0, 4, 0, 2, 0, 4, 0, 1, 0, 1, 0};
    std::array<int, 36> diagonal = straight;
    // Replaces drops 12 to 17. Against 2, 4, 2, 0, 1, 2 the first two agree and the last four
    // differ, hence the count of 4 below.
    const int middle[6] = {2, 4, 1, 2, 0, 1};
    std::copy(std::begin(middle), std::end(middle), diagonal.begin() + 12);
    EXPECT_EQ(LevelOneColours(false), straight);
    EXPECT_EQ(LevelOneColours(true), diagonal);
    int differ = 0;
    for (std::size_t i = 0; i < 36; ++i) differ += straight[i] != diagonal[i];
    EXPECT_EQ(differ, 4);  // two of the six drops happen to agree
}

class DropKindTable : public DropBoardTest {};

TEST_F(DropKindTable, EachKindMakesItsPiece) {
    // Pairs a drop kind with the piece type it must create. Kinds 1 and 2 share a type; the
    // rainbow colour checked further down is what marks kind 2.
    const std::pair<int, int> pieces[] = {{1, PieceType::Tuzzle},         {2, PieceType::Tuzzle},
                                          {3, PieceType::Coin},           {4, PieceType::SunshineTuzzle},
                                          {6, PieceType::Miner},          {7, PieceType::RockonGrunt},
                                          {8, PieceType::RockonWarrior},  {9, PieceType::RockonSpoon},
                                          {10, PieceType::RockonGlutton}, {12, PieceType::ColorblastTuzzle},
                                          {13, PieceType::GlorpmassTuzzle}, {15, PieceType::ClockBonus},
                                          {17, PieceType::ExplodingTuzzle}};
    for (const auto& [kind, type] : pieces) {
        // MakePieceOfKind counts from 0 while drop kinds count from 1, hence the kind - 1 here and
        // in the calls below.
        const std::unique_ptr<GameItem> piece = MakePieceOfKind(kind - 1);
        ASSERT_NE(piece, nullptr) << kind;
        EXPECT_EQ(piece->GetType(), type) << kind;
    }
    for (int kind : {-3, 0, 5, 11, 14, 16, 18, 99}) EXPECT_EQ(MakePieceOfKind(kind - 1), nullptr) << kind;
    EXPECT_EQ(static_cast<Tuzzle&>(*MakePieceOfKind(1)).Colour(), Tuzzle::kRainbow);
    // A drop's tuzzle takes the record's colour and size, amount size + 1.
    const std::unique_ptr<GameItem> big = MakeDropPiece(MakeDrop(DropKind::RainbowTuzzle, 3, 4));
    EXPECT_EQ(static_cast<Tuzzle&>(*big).Colour(), Tuzzle::kRainbow);
    EXPECT_EQ(static_cast<Tuzzle&>(*big).Size(), 4);
    EXPECT_EQ(static_cast<Tuzzle&>(*big).Amount(), 5);
    EXPECT_TRUE(IsPlainTuzzle(big.get()));
    // Argument 16 is kind 17, the exploding tuzzle, which doesn't count as plain; the last check
    // shows that a dead tuzzle doesn't either.
    EXPECT_FALSE(IsPlainTuzzle(MakePieceOfKind(16).get()));
    big->dead = true;
    EXPECT_FALSE(IsPlainTuzzle(big.get()));
}

TEST_F(DropKindTable, CoinTakesTheDropsValue) {
    struct Row {
        int size;
        bool one, five;
    };
    // Only sizes 1 and 5 set a flag; size 2 matches neither coin value and gives a plain coin, as
    // size 0 does.
    for (const Row r : {Row{0, false, false}, Row{1, true, false}, Row{5, false, true}, Row{2, false, false}}) {
        const std::unique_ptr<GameItem> piece = MakeDropPiece(MakeDrop(DropKind::Coin, kNoColour, r.size));
        const auto* coin = dynamic_cast<const Coin*>(piece.get());
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->oneCoin, r.one) << r.size;
        EXPECT_EQ(coin->fiveCoin, r.five) << r.size;
    }
    const std::unique_ptr<GameItem> plain = MakePieceOfKind(DropKind::Coin - 1);
    EXPECT_FALSE(static_cast<Coin&>(*plain).oneCoin || static_cast<Coin&>(*plain).fiveCoin);
}

// --- The feeder's step

class DropFeederTest : public DropBoardTest {
protected:
    // Steps the feeder over the columns in turn until the board is full.
    int FeedUntilFull(int column = 0) {
        int steps = 0;
        // The limit of 1000 ends the loop when drops yield no pieces and the board never fills.
        // Filling 36 empty cells takes 36 steps if each one places a piece.
        while (board.HasEmptyCell() && steps < 1000) {
            if (board.ColumnTop(column) != -1) DropOne(board, column, queue, saved, rules);
            column = (column + 1) % 6;
            ++steps;
        }
        return steps;
    }
    // Lands every piece (each falls in from above the board).
    void Settle() {
        for (int i = 0; i < 100; ++i) board.Update();
    }

    std::vector<Drop> queue;
    std::vector<SavedPieceState> saved;
    FeedRules rules;
};

TEST_F(DropFeederTest, EmptyQueueFillsTheBoardWithLevelColours) {
    platform::SeedRandom(5);
    rules.colours = {1, 3};
    FeedUntilFull();
    EXPECT_FALSE(board.HasEmptyCell());
    std::set<int> colours;
    for (GameItem* item : board.cells) {
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetType(), PieceType::Tuzzle);
        auto* t = static_cast<Tuzzle*>(item);
        colours.insert(t->Colour());
        EXPECT_EQ(t->Size(), 0);
        EXPECT_EQ(t->Amount(), 1);
    }
    EXPECT_EQ(colours, (std::set<int>{1, 3}));
}

TEST_F(DropFeederTest, PieceFallsInFromAboveTheBoard) {
    queue = {MakeDrop(DropKind::Tuzzle, 2, 3)};
    GameItem* piece = DropOne(board, 4, queue, saved, rules);
    ASSERT_NE(piece, nullptr);
    // The piece takes its cell, the bottom one of column 4, at once, while its drawn position
    // starts one square above the board; Settle then brings the two together.
    EXPECT_EQ(board.GetCell(4, 5), piece);
    EXPECT_EQ(piece->GetY(), board.grid_y_origin - board.square_size);
    auto* t = static_cast<Tuzzle*>(piece);
    EXPECT_EQ(t->Colour(), 2);
    EXPECT_EQ(t->Size(), 3);
    EXPECT_EQ(t->Amount(), 4);
    EXPECT_TRUE(queue.empty());
    Settle();
    EXPECT_EQ(piece->GetY(), board.grid_y_origin + 5 * board.square_size);
}

TEST_F(DropFeederTest, KindSixteenWithAnEmptyKindListGivesNoPiece) {
    queue = {MakeDrop(DropKind::RandomKind), MakeDrop(DropKind::Tuzzle, 0)};
    // The record is used up even though no kind can be chosen, so the queue falls from 2 to 1 and
    // the board stays empty.
    EXPECT_EQ(DropOne(board, 0, queue, saved, rules), nullptr);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(board.CountEmptyCells(), 36);
    rules.kinds = {DropKind::RainbowTuzzle};
    queue = {MakeDrop(DropKind::RandomKind)};
    GameItem* piece = DropOne(board, 0, queue, saved, rules);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(static_cast<Tuzzle*>(piece)->Colour(), Tuzzle::kRainbow);
}

TEST_F(DropFeederTest, FullColumnTakesNothingFromTheQueue) {
    for (int r = 0; r < 6; ++r) PutStill(2, r);
    queue = {MakeDrop(DropKind::Tuzzle, 0)};
    // A full column leaves the drop in the queue for a later call, unlike the empty kind list
    // above, which uses it up.
    EXPECT_EQ(DropOne(board, 2, queue, saved, rules), nullptr);
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(DropFeederTest, RockonVariants) {
    struct Row {
        int variant;
        bool rubber, metal, armour;
        int rubberState;
    };
    // Each row gives the variant, then the expected flags. Variants 2 and 3 differ only in the
    // state of the rubber helmet; 6 and 7 add armour to a helmet. Variant 1 is absent because its
    // outfit is drawn at random, which has its own test.
    const Row rows[] = {
        {0, false, false, false, 2}, {2, true, false, false, 1}, {3, true, false, false, 2},
        {4, false, true, false, 2},  {5, false, false, true, 2}, {6, true, false, true, 2},
        {7, false, true, true, 2},   {8, false, false, false, 2},
    };
    for (const Row& row : rows) {
        queue = {MakeDrop(DropKind::RockonGrunt, row.variant)};
        GameItem* piece = DropOne(board, 0, queue, saved, rules);
        ASSERT_NE(piece, nullptr);
        auto& rockon = static_cast<Rockon&>(*piece);
        EXPECT_EQ(rockon.flags.hasRubberHelmet, row.rubber) << row.variant;
        EXPECT_EQ(rockon.flags.hasMetalHelmet, row.metal) << row.variant;
        EXPECT_EQ(rockon.flags.hasArmour, row.armour) << row.variant;
        EXPECT_EQ(rockon.flags.rubberState, row.rubberState) << row.variant;
        // Without this the eight rows would overfill the six cells of column 0 and DropOne would
        // return null.
        board.DeleteItem(*piece);
    }
}

TEST_F(DropFeederTest, RandomRockonVariantFollowsThePercentages) {
    platform::SeedRandom(9);
    rules.odds = RockonOdds{30, 60, 50};
    int rubber = 0, metal = 0, armour = 0;
    for (int i = 0; i < 600; ++i) {
        queue = {MakeDrop(DropKind::RockonWarrior, 1)};
        GameItem* piece = DropOne(board, 0, queue, saved, rules);
        ASSERT_NE(piece, nullptr);
        auto& rockon = static_cast<Rockon&>(*piece);
        rubber += rockon.flags.hasRubberHelmet;
        metal += rockon.flags.hasMetalHelmet;
        armour += rockon.flags.hasArmour;
        board.DeleteItem(*piece);
    }
    // Draws 1..100: below 30 rubber (29 %), below 60 metal (30 %), below 50 armour (49 %).
    EXPECT_NEAR(rubber, 174, 45);
    EXPECT_NEAR(metal, 180, 45);
    EXPECT_NEAR(armour, 294, 45);
}

TEST_F(DropFeederTest, KarmaCoinsAreOneOrFiveCoins) {
    platform::SeedRandom(13);
    rules.gameType = kKarmaGame;
    int fives = 0, ones = 0;
    for (int i = 0; i < 300; ++i) {
        queue = {MakeDrop(DropKind::Coin)};
        GameItem* piece = DropOne(board, 0, queue, saved, rules);
        ASSERT_NE(piece, nullptr);
        const auto& coin = static_cast<Coin&>(*piece);
        fives += coin.fiveCoin;
        ones += coin.oneCoin;
        board.DeleteItem(*piece);
    }
    // One flag per coin makes the sum 300, so the coins don't stay plain here although their
    // records carry size 0; about a third are five-coin pieces.
    EXPECT_EQ(fives + ones, 300);
    EXPECT_NEAR(fives, 100, 30);
    rules.gameType = kArcadeGame;
    queue = {MakeDrop(DropKind::Coin)};
    const auto& plain = static_cast<Coin&>(*DropOne(board, 0, queue, saved, rules));
    EXPECT_FALSE(plain.fiveCoin || plain.oneCoin);
}

TEST_F(DropFeederTest, RestoringDropTakesTheFirstSavedState) {
    // A grunt's saved state carries its helmet; the drop itself asks for none.
    RockonGrunt original;
    original.GiveMetalHelmet();
    PieceStateBuffer buffer;
    original.SaveState(buffer);
    SavedPieceState state;
    state.kind = DropKind::RockonGrunt;
    // Goes back to the start of the buffer so that the copy holds the bytes SaveState wrote.
    buffer.Rewind();
    buffer.Get(state.state.data(), state.state.size());
    saved = {state, SavedPieceState{}};
    // Variant 0 asks for no helmet and restore is true, so a metal helmet on the piece must have
    // come from the first saved state; the second one stays in the list.
    queue = {MakeDrop(DropKind::RockonGrunt, 0, 2, true)};
    GameItem* piece = DropOne(board, 3, queue, saved, rules);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(static_cast<Rockon&>(*piece).flags.hasMetalHelmet);
    EXPECT_EQ(saved.size(), 1u);
}

}  // namespace
