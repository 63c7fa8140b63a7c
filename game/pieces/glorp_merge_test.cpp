/*
 * Plays merges through their 20 updates and checks the state they pass through: start and target
 * points, stretch, opacity, picture index and death. The fixture puts a bank of body strips in the
 * global Pieces context, since a merge takes its picture from there both on starting and on
 * loading. Geometry is checked one direction at a time through a parameter table. The saved form
 * is tested by a byte-exact round trip, by cutting it short at each length and by planting bad
 * values at fixed offsets.
 */
#include "game/pieces/glorp_merge.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "foundation/errors/foundation_error.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "game/app/overlays.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/testing/pieces_fixture.h"

namespace {

using pieces_testing::PiecesTest;

class GlorpMergeTest : public PiecesTest {
protected:
    // The bank must be installed before a test starts or loads a merge. The strips are given a
    // width of 80, the tile width the tests expect back.
    GlorpMergeTest() : bank(std::make_unique<Overlays>()) {
        for (auto& body : bank->TuzzleBody) body.CreateStrip(80, 1, 80);
        Pieces::SetBank(bank.get());
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the bank still exists and never dangles between tests.
    ~GlorpMergeTest() override { Pieces::SetBank(nullptr); }

    // A merge of the tuzzle at absorbed into the one at absorber.
    void Begin(GlorpMerge& merge, GridCell absorbed, GridCell absorber, int colour = kBlue, int size = 1) {
        // Start takes the absorber's cell first, but then the absorbed corner before the
        // absorber's, and the absorbed cell last. The two cells share a type, as do the two
        // points, so a swapped pair would still compile and merely reverse part of the merge.
        merge.Start(absorber, Grid().CellToPixel(absorbed), Grid().CellToPixel(absorber), absorbed, colour, size);
    }
    // CellToPixel gives a cell's corner; 40 is half of the 80-pixel cell.
    static KrPoint Centre(CauldraGrid& grid, GridCell cell) {
        const KrPoint p = grid.CellToPixel(cell);
        return {p.x + 40, p.y + 40};
    }
    static void Run(GlorpMerge& merge, int ticks) {
        for (int i = 0; i < ticks; ++i) merge.Update();
    }

    std::unique_ptr<Overlays> bank;
};

// Horizontal neighbours lie one cell apart, hence a distance of 80 and a direction of (1, 0).
TEST_F(GlorpMergeTest, StartsBetweenTheCentresWithTheBodyOfItsSizeAndColour) {
    GlorpMerge merge;
    Begin(merge, {1, 2}, {2, 2}, kPink, 2);
    EXPECT_EQ(merge.State().from, Centre(Grid(), {1, 2}));
    EXPECT_EQ(merge.State().to, Centre(Grid(), {2, 2}));
    EXPECT_EQ(merge.State().dx, 1);
    EXPECT_EQ(merge.State().dy, 0);
    EXPECT_DOUBLE_EQ(merge.State().distance, 80.0);
    // The picture index steps by 8 for each size, then by colour, plus one: size 2 starts from 16.
    EXPECT_EQ(merge.State().body, 2 * 8 + kPink + 1);
    EXPECT_EQ(merge.GetTileWidth(), 80);
    EXPECT_EQ(merge.GetType(), PieceType::GlorpMerge);
    EXPECT_FALSE(merge.IsGridItem());
}

TEST_F(GlorpMergeTest, OpacityFadesOverTwentyTicksAndTheSpriteDies) {
    GlorpMerge merge;
    Begin(merge, {1, 2}, {2, 2});
    // The wanted opacities fit 80 x (1 - (tick / 20)^2), cut to a whole number: tick 2 gives 79.2
    // and so 79, tick 10 gives 60, tick 19 gives 7.8 and so 7. Ticks without a listed value get -1
    // and are checked only for the sprite still being alive.
    const int expected[] = {79, 79, 78};
    for (int tick = 1; tick <= 19; ++tick) {
        merge.Update();
        const int want = tick <= 3 ? expected[tick - 1] : tick == 10 ? 60 : tick == 19 ? 7 : -1;
        if (want >= 0) {
            EXPECT_EQ(merge.State().opacity, want) << tick;
        }
        EXPECT_FALSE(merge.dead) << tick;
    }
    // The twentieth update is the one that ends the sprite; the nineteenth must not.
    merge.Update();
    EXPECT_TRUE(merge.dead);
}

struct DirectionCase {
    const char* what;
    GridCell absorbed, absorber;
    int tick;
    double scaleX, scaleY;
    int currentDx, currentDy;  // current minus the absorbed centre
};

class MergeDirection : public GlorpMergeTest, public ::testing::WithParamInterface<DirectionCase> {};

// Positions are compared as offsets from the absorbed centre, so the table does not depend on
// where the grid lies on the screen.
TEST_P(MergeDirection, StretchesAndShrinksByTheTable) {
    const DirectionCase& k = GetParam();
    GlorpMerge merge;
    Begin(merge, k.absorbed, k.absorber);
    Run(merge, k.tick);
    EXPECT_DOUBLE_EQ(merge.State().scaleX, k.scaleX) << k.what;
    EXPECT_DOUBLE_EQ(merge.State().scaleY, k.scaleY) << k.what;
    const KrPoint from = Centre(Grid(), k.absorbed);
    EXPECT_EQ(merge.State().current.x - from.x, k.currentDx) << k.what;
    EXPECT_EQ(merge.State().current.y - from.y, k.currentDy) << k.what;
}

// Ticks 5 and 15 lie equally far from the midpoint at tick 10, so a horizontal merge is 120 pixels
// long at both. Going left, the stretch needs an offset of 80 - 120 = -40, because the sprite's
// position has to move back as it lengthens; going right it needs none until it shrinks. Vertical
// merges jump by a whole row instead, and a downward one is already back to plain scale at tick
// 15.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeDirection,
    ::testing::Values(
        // Right: (80 + 40) / 80 from the absorbed centre, then anchored toward the absorber.
        DirectionCase{"right, stretching", {1, 2}, {2, 2}, 5, 1.5, 1, 0, 0},
        DirectionCase{"right, shrinking", {1, 2}, {2, 2}, 15, 1.5, 1, 80 + 80 - 120, 0},
        DirectionCase{"left, stretching", {2, 2}, {1, 2}, 5, 1.5, 1, 80 - 120, 0},
        DirectionCase{"left, shrinking", {2, 2}, {1, 2}, 15, 1.5, 1, -80, 0},
        DirectionCase{"up, stretching in place", {2, 3}, {2, 2}, 5, 1, 1.5, 0, 0},
        DirectionCase{"up, shrinking at the target row", {2, 3}, {2, 2}, 15, 1, 1.5, 0, -80},
        DirectionCase{"down, stretching in place", {2, 2}, {2, 3}, 5, 1, 1.5, 0, 0},
        DirectionCase{"down, plain at the target row", {2, 2}, {2, 3}, 15, 1, 1, 0, 80},
        DirectionCase{"diagonal", {2, 2}, {3, 3}, 5, 1, 1, 0, 0}));

// A diagonal step has no stretch to show, so opacity is expected to be 0 from the first update to
// the last one before death.
TEST_F(GlorpMergeTest, DiagonalMergeIsInvisibleThroughout) {
    GlorpMerge merge;
    Begin(merge, {2, 2}, {3, 1});
    for (int tick = 1; tick < 20; ++tick) {
        merge.Update();
        EXPECT_EQ(merge.State().opacity, 0) << tick;
    }
}

// The scale and position reach the sprite through Draw, so they are read back only after it. At
// tick 5 the current point is still the absorbed centre, and the sprite's corner is 40 pixels up
// and left of it whatever the scale.
TEST_F(GlorpMergeTest, DrawsItsFirstTileScaledAndFadedAboutItsCentre) {
    GlorpMerge merge;
    Begin(merge, {1, 2}, {2, 2});
    Run(merge, 5);
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    merge.Draw(g);
    EXPECT_DOUBLE_EQ(merge.GetScaleX(), 1.5);
    const KrPoint from = Centre(Grid(), {1, 2});
    EXPECT_EQ(merge.GetX(), from.x - 40);
    EXPECT_EQ(merge.GetY(), from.y - 40);
    EXPECT_EQ(merge.GetCurrentTile(), 0);
}

TEST_F(GlorpMergeTest, RoundTripsByteForByteAndRederivesItsBody) {
    GlorpMerge merge;
    // A vertical merge makes scaleY the changing value, which the comparison after one more update
    // relies on.
    Begin(merge, {4, 1}, {4, 2}, kRainbow, 6);
    Run(merge, 7);
    const std::vector<std::uint8_t> saved = SaveSprite(merge);
    ASSERT_GE(saved.size(), GlorpMerge::kBlockSize + 3);
    GlorpMerge copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.State().body, 6 * 8 + kRainbow + 1);
    EXPECT_EQ(copy.GetTileWidth(), 80) << "the picture comes back from the bank";
    EXPECT_EQ(SaveSprite(copy), saved);
    // Stepping both once shows that the copy carries on from the saved tick rather than starting
    // again.
    copy.Update();
    merge.Update();
    EXPECT_EQ(copy.State().scaleY, merge.State().scaleY);

    // Each proper prefix of the record, the empty one included, has to be refused.
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        GlorpMerge part;
        EXPECT_FALSE(LoadSprite(part, std::vector<std::uint8_t>(saved.begin(), saved.begin() + cut))) << cut;
    }
}

TEST_F(GlorpMergeTest, BadIndexesInASavedBlockFailTheLoad) {
    GlorpMerge merge;
    Begin(merge, {4, 1}, {4, 2});
    const std::vector<std::uint8_t> saved = SaveSprite(merge);
    // The offsets are those of int32 fields in the saved block. Several values sit just past a
    // limit: size 7 after 6, colour 8 after 7, tick 21 after 20.
    const struct {
        std::size_t offset;
        std::int32_t value;
        const char* reason;
    } cases[] = {{28, 7, "size"},      {28, -1, "size"},      {24, 8, "colour"},        {24, -3, "colour"},
                 {32, 21, "ticks"},    {40, 2, "direction"},  {76, 1000, "picture"},    {16, 1 << 30, "position"}};
    for (const auto& c : cases) {
        // Each case damages a fresh copy of the good record, so a single field is wrong at a time.
        std::vector<std::uint8_t> bad = saved;
        Pieces::PutInt32(bad.data() + c.offset, c.value);
        GlorpMerge copy;
        // Clearing the old reason makes sure that the text searched below comes from this load.
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(LoadSprite(copy, bad)) << c.offset;
        EXPECT_NE(Pieces::LoadFailure().find(c.reason), std::string::npos) << Pieces::LoadFailure();
    }
    // NaN compares false with both ends of a range, so a plain "too low or too high" check would
    // let it through.
    std::vector<std::uint8_t> nan = saved;
    Pieces::PutDouble(nan.data() + 56, std::nan(""));
    GlorpMerge copy;
    EXPECT_FALSE(LoadSprite(copy, nan));
}

TEST_F(GlorpMergeTest, SizeSevenIsAnUnrecoverableError) {
    struct Raised : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // The handler throws, which brings control back to the test. The type is local, so the catch
    // takes only this error, and joining message and function with a bar lets one comparison cover
    // both.
    FatalErrorGuard guard([](const FatalErrorInfo& info) {
        throw Raised(std::string(info.message) + "|" + info.function);
    });
    GlorpMerge merge;
    try {
        Begin(merge, {1, 1}, {2, 1}, kRed, 7);
        FAIL() << "no error";
    } catch (const Raised& e) {
        EXPECT_STREQ(e.what(), "GlorpMerge: Tried to set overlay with m.nSize=7 (m.Color=0)|GlorpMerge::SetOverlayForSize");
    }
}

}  // namespace
