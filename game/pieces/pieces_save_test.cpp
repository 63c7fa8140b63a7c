/*
 * Checks the saved form of items and grids down to single bytes. The fixture's Put fills a board,
 * SaveSprite or SaveGrid turns it into bytes, and the tests load these back whole, cut short or
 * altered. An intact save must come back byte for byte; a damaged one must either fail with a
 * reason in Pieces::LoadFailure or give a grid whose cells and items agree. Many tests patch fixed
 * offsets, so a change to the record layout means changing those numbers too.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/testing/pieces_fixture.h"
#include "platform/random.h"

namespace {

using pieces_testing::PiecesTest;

class PiecesSaveTest : public PiecesTest {
protected:
    // A board with something in every saved field: items at rest, one held
    // and pulled, one shoved, one inactive and one leaving.
    void Dress() {
        // The order of the Puts is the order in the item list, which the grid test relies on:
        // items[2] is the tuzzle at (1, 4).
        Put(0, 5), Put(1, 5, PieceType::Coin), Put(1, 4);
        TestItem& held = Put(2, 5);
        Put(3, 5).inactive = true;
        held.StartDrag(true);
        held.Update();
        CellStep step;
        // The pointer goes to 447, 478, which is 30 right of and 30 above 417, 508, so both drag
        // offsets get a value and their signs differ.
        held.UpdateDrag(217 + 2 * 80 + 40 + 30, 68 + 5 * 80 + 40 - 30, step);
        TestItem& shoved = Put(4, 5, PieceType::Miner);
        shoved.StartShove(1, 0, 6);
        shoved.Update();
        // Put last, so that items.back() is the leaving item in the grid test.
        Put(5, 5).LeaveGrid(Grid());
        // Two different values, one of them negative, so that swapped borders or a lost sign would
        // change the result.
        Grid().x_border_size = 11;
        Grid().y_border_size = -12;
    }
    // Offset of the first item's record within a saved grid (after the
    // 25-byte header, the count and the "Tuzzle" name).
    static constexpr std::size_t kFirstItem = 25 + 4 + 4 + 6;
};

TEST(GameItemBlock, KeepsItsByteLayout) {
    // Neighbouring fields get different values, so that two fields written in each other's place
    // would be noticed.
    GameItemBlock b;
    b.shoveX = 0x01020304;
    b.shoveY = -2;
    b.shoveTargetX = 3;
    b.shoveTargetY = 4;
    b.shoveTicks = 5;
    b.reserved20 = 6;
    b.shoveDelay = 7;
    b.shoveDuration = 8;
    b.shoveWord = 9;
    b.mergeDirections = {true, false, true, false, false, false, false, true};
    b.dragX = 44, b.dragY = 48, b.dragTargetX = 52, b.dragTargetY = 56;
    b.warpX = 60, b.warpY = 64, b.warpCountdown = 68, b.warpPending = true;
    b.springDuration = 76, b.springTicks = 80, b.springStartX = 84, b.springStartY = 88;
    std::uint8_t bytes[GameItemBlock::kSize];
    b.Write(bytes);
    const auto at = [&](std::size_t o) {
        std::int32_t v;
        std::memcpy(&v, bytes + o, 4);  // the test machine is little-endian, like the saved form
        return v;
    };
    // The lowest byte of 0x01020304 comes first, which fixes the byte order apart from the
    // machine's own.
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(at(4), -2);
    // These seven fields were set to 3 to 9 in order, so the value at offset o is o / 4 + 1:
    // offset 8 holds 3 and offset 32 holds 9.
    for (std::size_t o : {8, 12, 16, 20, 24, 28, 32}) EXPECT_EQ(at(o), static_cast<int>(o / 4 + 1)) << o;
    const std::uint8_t flags[8] = {1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes + 36, flags, 8), 0);
    // From here on each 32-bit field was given its own offset as its value. 72 is left out because
    // the one-byte warpPending flag sits there.
    for (std::size_t o : {44, 48, 52, 56, 60, 64, 68, 76, 80, 84, 88}) EXPECT_EQ(at(o), static_cast<int>(o)) << o;
    EXPECT_EQ(bytes[72], 1);
    // The three bytes after the flag must be written as zero. The array isn't initialised, so
    // Write has to fill them itself for saves to compare equal.
    EXPECT_EQ(bytes[73] | bytes[74] | bytes[75], 0);
    GameItemBlock back;
    back.Read(bytes);
    std::uint8_t again[GameItemBlock::kSize];
    back.Write(again);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
}

TEST_F(PiecesSaveTest, ItemRecordIsItsBlockThenTheGridAndSpriteLayers) {
    TestItem& item = Put(2, 3);
    item.falling = true;
    const std::vector<std::uint8_t> bytes = SaveSprite(item);
    // The block takes 92 bytes, then column, row and three flags take 11, and three more flags end
    // at byte 105. A longer record shows that sprite data follows, and makes the reads below stay
    // inside it.
    ASSERT_GT(bytes.size(), 92u + 11u + 3u);
    std::int32_t column, row;
    std::memcpy(&column, bytes.data() + 92, 4);
    std::memcpy(&row, bytes.data() + 96, 4);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(bytes[100], 0);  // leaving
    EXPECT_EQ(bytes[101], 1);  // falling
    EXPECT_EQ(bytes[102], 0);  // dragged
    EXPECT_EQ(bytes[103], 0);  // dead
    EXPECT_EQ(bytes[104], 0);  // inactive
    EXPECT_EQ(bytes[105], 1);  // grid item
}

TEST_F(PiecesSaveTest, ItemRoundTripsByteForByte) {
    Dress();
    for (const auto& item : Grid().items) {
        const std::vector<std::uint8_t> saved = SaveSprite(*item);
        // The copy is made with the saved item's type, and comparing a second save covers fields
        // the test doesn't name.
        TestItem copy(item->GetType());
        ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
        EXPECT_EQ(copy.resets, 1) << "loading resets first";
        EXPECT_EQ(SaveSprite(copy), saved);
    }
}

TEST_F(PiecesSaveTest, GridRoundTripsByteForByteAndRebuildsItsCells) {
    Dress();
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    CauldraGrid loaded;
    ASSERT_TRUE(LoadGrid(loaded, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveGrid(loaded), saved);
    EXPECT_EQ(loaded.items.size(), Grid().items.size());
    EXPECT_EQ(loaded.x_border_size, 11);
    EXPECT_EQ(loaded.square_size, 80);
    EXPECT_TRUE(loaded.allow_diagonal_merges);
    EXPECT_EQ(loaded.board, Grid().board);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            GameItem* was = Grid().GetCell(c, r);
            GameItem* now = loaded.GetCell(c, r);
            // Stops the test on a mismatch, so that was is known to be set wherever now is.
            ASSERT_EQ(was == nullptr, now == nullptr) << c << "," << r;
            if (now != nullptr) {
                EXPECT_EQ(now->GetType(), was->GetType());
            }
        }
    // The leaving item is listed but in no cell; the inactive one is in no cell either.
    const GameItem& leaver = *loaded.items.back();
    EXPECT_TRUE(leaver.leaving);
    EXPECT_EQ(leaver.row, GridSprite::kLeavingRow);
    EXPECT_EQ(loaded.cells[CauldraGrid::CellIndex({5, 5})], nullptr);
    EXPECT_EQ(loaded.cells[CauldraGrid::CellIndex({3, 5})], nullptr);
    EXPECT_EQ(loaded.items[2]->GetY(), Grid().items[2]->GetY());
}

TEST_F(PiecesSaveTest, EveryCutOfASavedGridFailsCleanly) {
    Dress();
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    // Runs from no bytes at all to one byte short, so even a save lacking only its last byte must
    // be refused.
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        CauldraGrid loaded;
        const std::vector<std::uint8_t> part(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_FALSE(LoadGrid(loaded, part)) << cut;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << cut;
        // Items read before the cut may stay, but the one whose record is broken off must not be
        // added. The count therefore stays below the full number, and the cells must still
        // rebuild.
        EXPECT_LT(loaded.items.size(), Grid().items.size()) << cut;
        EXPECT_TRUE(loaded.RebuildCells());
    }
}

TEST_F(PiecesSaveTest, EverySingleByteChangeLoadsOrFailsCleanly) {
    Dress();
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    int failed = 0;
    // Each byte is tried twice, once with its lowest bit turned and once with all bits turned:
    // 0x05 becomes 0x04, then 0xFA. Some results are still valid values, so a load may succeed.
    for (std::size_t i = 0; i < saved.size(); ++i)
        for (std::uint8_t flip : {0x01, 0xFF}) {
            std::vector<std::uint8_t> bad = saved;
            bad[i] ^= flip;
            CauldraGrid loaded;
            if (!LoadGrid(loaded, bad)) {
                ++failed;
                EXPECT_FALSE(Pieces::LoadFailure().empty()) << i;
                continue;
            }
            // What loads is whole: cells agree with the items, one item a cell.
            EXPECT_TRUE(loaded.RebuildCells()) << i;
            for (const auto& item : loaded.items) {
                // A column of -1 may load, while the table of bad values has -2 and 6 refused.
                EXPECT_GE(item->column, -1);
                EXPECT_LE(item->column, 5);
            }
            // A few updates run the loaded timers and offsets, which may hold odd but accepted
            // values.
            for (int t = 0; t < 3; ++t) loaded.Update();
        }
    // Makes sure that the refusing branch was taken at least once.
    EXPECT_GT(failed, 0);
}

TEST_F(PiecesSaveTest, RandomDamageLoadsOrFailsCleanly) {
    Dress();
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    // The fixed seed gives the same damage on every run, so a failing round number can be
    // repeated.
    platform::RandomGenerator random(34);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bad = saved;
        const int changes = 1 + random.Next() % 6;
        for (int i = 0; i < changes; ++i)
            bad[static_cast<std::size_t>(random.Next()) % bad.size()] = static_cast<std::uint8_t>(random.Next());
        // The remainder is below the size, so the data always gets shorter here, possibly empty.
        if (random.Next() % 4 == 0) bad.resize(static_cast<std::size_t>(random.Next()) % bad.size());
        CauldraGrid loaded;
        if (LoadGrid(loaded, bad)) {
            EXPECT_TRUE(loaded.RebuildCells()) << round;
            for (int t = 0; t < 3; ++t) loaded.Update();
            loaded.ApplyGravity();
            // The answer doesn't matter; the call is there to search a board made from damaged
            // data.
            loaded.AnyMergePossible();
        } else {
            EXPECT_FALSE(Pieces::LoadFailure().empty()) << round;
        }
    }
}

struct BadValue {
    const char* what;
    std::size_t offset;  // within the saved grid
    std::int32_t value;
    const char* reason;  // part of the failure text
};

class BadGridValue : public PiecesSaveTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadGridValue, FailsTheLoadWithAReason) {
    const BadValue& k = GetParam();
    Put(0, 5);
    std::vector<std::uint8_t> bytes = SaveGrid(Grid());
    // The patch overwrites four bytes, so all four must lie inside the save.
    ASSERT_LE(k.offset + 4, bytes.size());
    std::memcpy(bytes.data() + k.offset, &k.value, 4);
    CauldraGrid loaded;
    EXPECT_FALSE(LoadGrid(loaded, bytes)) << k.what;
    // Looking for the reason's text shows that the intended check refused the load, not some other
    // one.
    EXPECT_NE(Pieces::LoadFailure().find(k.reason), std::string::npos) << k.what << ": " << Pieces::LoadFailure();
}

// Offsets below 39 lie in the grid's header, the count at 25 or the name length at 29. The others
// are 39 plus a place in the item's record: 39 + 16 is shoveTicks and 39 + 80 springTicks, as in
// the byte layout test, while 39 + 92 is the column and 39 + 96 the row.
INSTANTIATE_TEST_SUITE_P(
    Table, BadGridValue,
    ::testing::Values(BadValue{"square size", 20, -80, "square size"},
                      BadValue{"huge square size", 20, 1 << 30, "square size"},
                      BadValue{"origin", 8, INT32_MIN, "origin"},
                      BadValue{"tuzzle_merges", 16, -1, "tuzzle_merges"},
                      BadValue{"negative count", 25, -1, "item count"},
                      BadValue{"count past the data", 25, 1000000, "item count"},
                      BadValue{"name length", 29, 1 << 30, "no class name"},
                      BadValue{"column", 39 + 92, 6, "column 6"},
                      BadValue{"negative column", 39 + 92, -2, "column -2"},
                      BadValue{"row", 39 + 96, 7, "row 7"},
                      BadValue{"shove ticks past the duration", 39 + 16, 99, "shove"},
                      BadValue{"spring ticks past the duration", 39 + 80, 31, "spring"},
                      BadValue{"warp countdown", 39 + 68, 1000, "warp"},
                      BadValue{"drag offset", 39 + 44, INT32_MAX, "offset"}));

TEST_F(PiecesSaveTest, UnknownClassNameFailsAndKeepsTheItemsBeforeIt) {
    Put(0, 5);
    Put(1, 5);
    std::vector<std::uint8_t> bytes = SaveGrid(Grid());
    const std::vector<std::uint8_t> one = SaveSprite(*Grid().items[0]);
    // Skips the first item's whole record and the four-byte length of the second name. The length
    // stays 6, so only the spelling is wrong.
    const std::size_t second = kFirstItem + one.size() + 4;  // the second name's characters
    bytes[second] = 'X';  // "Xuzzle"
    CauldraGrid loaded;
    EXPECT_FALSE(LoadGrid(loaded, bytes));
    EXPECT_NE(Pieces::LoadFailure().find("unknown class \"Xuzzle\""), std::string::npos) << Pieces::LoadFailure();
    EXPECT_EQ(loaded.items.size(), 1u);
}

TEST_F(PiecesSaveTest, TwoItemsClaimingOneCellFailTheLoad) {
    Put(0, 5);
    Put(1, 5);
    std::vector<std::uint8_t> bytes = SaveGrid(Grid());
    const std::size_t record = SaveSprite(*Grid().items[0]).size();
    // Passes the first record, then the second item's name length (4), name (6) and block (92).
    // Its column changes from 1 to 0 while its row stays 5, so both items claim (0, 5).
    const std::size_t secondColumn = kFirstItem + record + 4 + 6 + 92;
    const std::int32_t zero = 0;
    std::memcpy(bytes.data() + secondColumn, &zero, 4);
    CauldraGrid loaded;
    EXPECT_FALSE(LoadGrid(loaded, bytes));
    EXPECT_NE(Pieces::LoadFailure().find("two items"), std::string::npos) << Pieces::LoadFailure();
}

TEST_F(PiecesSaveTest, RecordOfASpriteOutsideTheGridDoesNotLoadIntoAnItem) {
    TestFreeSprite free;
    const std::vector<std::uint8_t> freeRecord = SaveSprite(free);
    // Put the free sprite's flags and sprite record behind an item's own layers.
    TestItem& item = Put(0, 5);
    std::vector<std::uint8_t> record = SaveSprite(item);
    // Keeps the item's block and grid layer, 103 bytes, and drops its own flags, so the free
    // sprite's flags take their place.
    record.resize(92 + 11);
    record.insert(record.end(), freeRecord.begin(), freeRecord.end());
    TestItem target;
    EXPECT_FALSE(LoadSprite(target, record));
    EXPECT_NE(Pieces::LoadFailure().find("not of a grid item"), std::string::npos) << Pieces::LoadFailure();

    // And the reverse.
    Pieces::ClearLoadFailure();
    const std::vector<std::uint8_t> itemRecord = SaveSprite(item);
    // Starts at byte 103, where the flags begin; the third of them marks a grid item.
    const std::vector<std::uint8_t> itemFlags(itemRecord.begin() + 92 + 11, itemRecord.end());
    TestFreeSprite other;
    EXPECT_FALSE(LoadSprite(other, itemFlags));
    EXPECT_NE(Pieces::LoadFailure().find("outside the grid"), std::string::npos) << Pieces::LoadFailure();
}

TEST_F(PiecesSaveTest, GridClassTableRecognisesOnlyItsNames) {
    // Names must match in full and in case: "tuzzle" is refused although "Tuzzle" is a saved name.
    for (const char* name : {"Balloon::Thought", "GlorpMerge", "", "tuzzle"})
        EXPECT_EQ(MakeGridItemByName(name), nullptr) << name;
}

TEST(PieceStateBuffer, RefusesToPassItsEnd) {
    PieceStateBuffer buffer;
    std::uint8_t chunk[100] = {7};
    EXPECT_TRUE(buffer.Put(chunk, sizeof chunk));
    // The buffer holds 128 bytes: 100 + 29 is one too many, while 100 + 28 just fits. A refused
    // Put writes no part of the chunk and leaves the position at 100.
    EXPECT_FALSE(buffer.Put(chunk, 29));
    EXPECT_EQ(buffer.Position(), 100u);
    EXPECT_TRUE(buffer.Put(chunk, 28));
    buffer.Rewind();
    std::uint8_t back[100] = {};
    EXPECT_TRUE(buffer.Get(back, sizeof back));
    EXPECT_EQ(back[0], 7);
    // Reading has the same limit: after 100 bytes, 29 more would pass the end.
    EXPECT_FALSE(buffer.Get(back, 29));
}

}  // namespace
