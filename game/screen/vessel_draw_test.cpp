// The vessel drawn over the real content through the engine, into memory:
// its pictures land where the game places them and fit the field of 6 x 6
// squares of 80 pixels at (175, 58).
#include <gtest/gtest.h>

#include <cstdint>

#include "game/app/overlays.h"
#include "game/screen/cauldra_parts.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/tube_drops.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class VesselDrawTest : public GameTest {
protected:
    void TearDown() override {
        CauldraContext::SetGameTypeSource(nullptr);
        GameTest::TearDown();
    }
};

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
int Light(std::uint32_t p) { return Red(p) + Green(p) + Blue(p); }
bool Brass(std::uint32_t p) { return Red(p) > Blue(p) + 40 && Green(p) > Blue(p); }

TEST_F(VesselDrawTest, TheNormalLookIsOneMachineAroundTheField) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.Cauldra.Normal.Base.HasImage());
    CauldraContext::SetGameTypeSource([] { return 0; });
    const game_testing::Frame before = Game().DrawFrame();

    Cauldras looks;
    looks.LayoutAll(bank);
    looks.ShowOnly(0);
    CauldraFloor back(16), front(7);
    back.CopyAttributes(bank.Cauldra.Normal.Floor);
    front.CopyAttributes(bank.Cauldra.Normal.FloorFront);
    back.SetRest(150, 539);
    front.SetRest(150, 539);
    back.Show();
    front.Show();
    BallProgressChamber chamber;
    chamber.Layout();
    chamber.SetLayer(18);
    chamber.Show();
    const game_testing::Frame vessel = Game().DrawFrame();

    // The opaque back plate and the right tower cover their rectangles.
    EXPECT_GT(vessel.ShareChangedFrom(before, KrRect{62, 1, 643, 561}), 0.8);
    EXPECT_GT(vessel.ShareChangedFrom(before, KrRect{643, 2, 800, 600}), 0.8);
    // The tank's squares lie on the field's squares: each square's middle is
    // lighter than the seam between two squares.
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 6; ++r) {
            const int x = 175 + 80 * c, y = 58 + 80 * r;
            EXPECT_GT(Light(vessel.At(x + 40, y + 40)), Light(vessel.At(x + 1, y + 40)) + 6) << c << "," << r;
            EXPECT_GT(Light(vessel.At(x + 40, y + 40)), Light(vessel.At(x + 40, y + 1)) + 6) << c << "," << r;
        }
    }
    // The brass frame runs round the field; the tower takes its right side on.
    EXPECT_TRUE(Brass(vessel.At(163, 300)));
    EXPECT_TRUE(Brass(vessel.At(400, 46)));
    EXPECT_TRUE(Brass(vessel.At(666, 300))) << "the frame continues on the right tower";
    EXPECT_FALSE(Brass(vessel.At(400, 300))) << "the field itself is dark glass";
    // The front floor's brass lip under the field.
    EXPECT_TRUE(Brass(vessel.At(400, 559)));
    // The ball chamber's cap over the box and the dark inside of the flask.
    EXPECT_TRUE(Brass(vessel.At(90, 100)));
    EXPECT_LT(Light(vessel.At(95, 300)), 200);
    // The stack well of the tower is dark, its frame steel.
    EXPECT_LT(Light(vessel.At(735, 400)), 120);

    // Balls settle in the flask's lower part, behind its glass.
    std::int32_t quota = 510;
    chamber.link.quota = &quota;
    chamber.Show();
    chamber.AddBallsOfKind(90, 2);
    for (int u = 0; u < 2500; ++u) chamber.Update();
    const game_testing::Frame filled = Game().DrawFrame();
    EXPECT_GT(filled.ShareChangedFrom(vessel, KrRect{64, 460, 136, 496}), 0.5) << "the pile at the bottom";
    EXPECT_LT(filled.ShareChangedFrom(vessel, KrRect{64, 140, 136, 300}), 0.05) << "nothing high up";
    EXPECT_EQ(filled.ShareChangedFrom(vessel, KrRect{175, 58, 655, 538}), 0.0) << "no ball leaves the flask";

    // The switch look shows the six switches under the columns.
    looks.ShowOnly(2);
    back.Hide();
    front.Hide();
    chamber.Hide();
    const game_testing::Frame switches = Game().DrawFrame();
    for (int c = 0; c < 6; ++c)
        EXPECT_GT(switches.ShareChangedFrom(vessel, KrRect{192 + 80 * c, 540, 232 + 80 * c, 596}), 0.2) << c;
    looks.ShowOnly(0);
    CauldraParts::Hide(*looks.normal);
}

TEST_F(VesselDrawTest, TheTubeCurvesAreBuiltOnce) {
    TuzzlesBase& app = App();
    const bool had = app.m_pSmoothLeftTubeSwirly != nullptr;
    TubeCurves::Create(app);
    KrSmoothParametricFunction* first = app.m_pSmoothLeftTubeSwirly;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(app.m_pSmoothLeftTubeInside, nullptr);
    TubeCurves::Create(app);
    EXPECT_EQ(app.m_pSmoothLeftTubeSwirly, first);
    EXPECT_EQ(TubeCurves::Path(TubeCurves::kSwirly), first);
    if (!had) {
        TubeCurves::Delete(app);
        EXPECT_EQ(app.m_pSmoothLeftTubeShorty, nullptr);
    }
}

}  // namespace
