// The specials, the clock and the miner drawn through the engine on the game
// harness (the real image bank and content), against references placed by
// hand from the same pictures.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/overlays/tiled_overlay.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/special_tuzzles.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class SpecialsDrawTest : public GameTest {};

// A copy of a picture showing one tile on the pieces' layer, centred or by its corner.
std::unique_ptr<KrTiledOverlay> Placed(KrTiledOverlay& picture, int tile, int x, int y, bool centred) {
    // These settings follow CopyFrom on purpose: they override whatever the bank's picture carried
    // at that moment, so the reference depends on the arguments alone.
    auto copy = std::make_unique<KrTiledOverlay>(GridSprite::kGridLayer);
    copy->CopyFrom(picture, false);
    copy->SetLayer(GridSprite::kGridLayer);
    copy->SetAngle(0);
    copy->SetScale(1, 1);
    copy->SetTransparency(0);
    copy->SetTile(tile);
    if (centred)
        copy->SetCenter(x, y);
    else
        copy->SetPos(x, y);
    copy->Show();
    return copy;
}

// Holds makers instead of finished objects, so that a piece and its reference exist only while
// their own frame is drawn.
struct DrawCase {
    const char* name;
    std::function<std::unique_ptr<GameItem>()> make;
    // The hand-placed picture for the piece standing at (x, y) with its drawn centre at (cx, cy).
    std::function<std::unique_ptr<KrTiledOverlay>(Overlays&, int cx, int cy)> reference;
};

TEST_F(SpecialsDrawTest, EachPieceShowsItsPictureWhereItStands) {
    // Must stay constexpr: the miner's reference lambda uses x and y without capturing them, which
    // the language allows only for constants.
    constexpr int x = 300, y = 200;
    const KrRect area{x - 60, y - 60, x + 100, y + 100};
    const DrawCase cases[] = {
        {"exploding", [] { return std::make_unique<ExplodingTuzzle>(); },
         [](Overlays& bank, int cx, int cy) { return Placed(bank.ExplodingTuzzle, 0, cx, cy, true); }},
        {"colour blast", [] { return std::make_unique<ColorblastTuzzle>(); },
         [](Overlays& bank, int cx, int cy) { return Placed(bank.ColorBlast, 0, cx, cy, true); }},
        {"glorp mass", [] { return std::make_unique<GlorpmassTuzzle>(); },
         [](Overlays& bank, int cx, int cy) { return Placed(bank.GlorpmassTuzzle, 0, cx, cy, true); }},
        {"miner",
         [] {
             // No update runs in this test, so the resting animation is started by hand. Its
             // reference is placed by the corner, 3 right and 4 down from the position, and
             // ignores the centre.
             auto miner = std::make_unique<Miner>();
             miner->PlayTweened("IDLE", true);
             return miner;
         },
         [](Overlays& bank, int, int) { return Placed(bank.Miner.Rest, 0, x + 3, y + 4, false); }},
    };
    Overlays& bank = App().m_Overlays;
    const game_testing::Frame empty = Game().DrawFrame();
    for (const DrawCase& c : cases) {
        game_testing::Frame drawn;
        int cx = 0, cy = 0;
        {
            // The piece lives in this inner scope and is gone before the reference is drawn;
            // otherwise both would share one frame. Its centre is read while it still exists.
            std::unique_ptr<GameItem> piece = c.make();
            piece->SetPos(x, y);
            cx = piece->CenterX();
            cy = piece->CenterY();
            drawn = Game().DrawFrame();
        }
        game_testing::Frame expected;
        {
            std::unique_ptr<KrTiledOverlay> reference = c.reference(bank, cx, cy);
            // A reference without an image would be compared as a blank frame, so the test stops
            // here instead.
            ASSERT_TRUE(reference->HasImage()) << c.name;
            expected = Game().DrawFrame();
        }
        // The area is 160 by 160, so at least about 1280 pixels must differ from the empty frame
        // and fewer than about 256 from the reference. The first check keeps two blank frames from
        // passing as equal.
        EXPECT_GT(drawn.ShareChangedFrom(empty, area), 0.05) << c.name;
        EXPECT_LT(drawn.ShareChangedFrom(expected, area), 0.01) << c.name;
    }
}

TEST_F(SpecialsDrawTest, TheClockShowsItsCountOnItsFace) {
    ClockBonus clock;
    clock.SetPos(300, 200);
    clock.Update();
    const game_testing::Frame thirty = Game().DrawFrame();
    // No update follows this change, so the next frame shows the new number only if drawing reads
    // the count itself.
    clock.count = 7;
    const game_testing::Frame seven = Game().DrawFrame();
    // The clock draws with a strip of its own, and the bank's strip must have its image as well.
    KrTiledOverlay& strip = *ClockBonus::OwnPicture(ClockBonus::kClockStrip);
    ASSERT_TRUE(strip.HasImage());
    EXPECT_TRUE(App().m_Overlays.ClockStrip.HasImage());
    EXPECT_EQ(strip.GetX(), clock.DrawnX() + 5);
    // A band 30 high, starting 24 below the top of the strip, so that changes elsewhere on the
    // clock do not count.
    const KrRect face{strip.GetX(), strip.GetY() + 24, strip.GetX() + strip.ScaledWidth(), strip.GetY() + 24 + 30};
    EXPECT_GT(seven.ShareChangedFrom(thirty, face), 0.02);
    // Zero has to change the face too, as measured against the first frame.
    clock.count = 0;
    const game_testing::Frame none = Game().DrawFrame();
    EXPECT_GT(none.ShareChangedFrom(thirty, face), 0.02);
}

}  // namespace
