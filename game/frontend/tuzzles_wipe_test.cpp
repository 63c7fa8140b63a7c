// The application's glorp wipe and particle prototypes.

#include <gtest/gtest.h>

#include "game/frontend/tuzzles.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::FreshGameTest;

class TuzzlesWipeTest : public FreshGameTest {};

TEST_F(TuzzlesWipeTest, TheApplicationOwnsTheWipeAndThePrototypes) {
    Tuzzles& app = App();
    EXPECT_EQ(app.m_pGlorpFader, &app.m_GlorpFader);
    EXPECT_EQ(app.m_pParticlePrototypes, &app.m_ParticlePrototypes);
    // Shown on layer 3 for the whole run, idle.
    EXPECT_EQ(app.m_GlorpFader.GetLayer(), 3);
    EXPECT_TRUE(app.m_GlorpFader.IsShown());
    EXPECT_TRUE(app.m_GlorpFader.IsEnabled());
    EXPECT_TRUE(app.m_GlorpFader.IsIdle());
    // The steam puffs read the application's steam preset.
    app.m_ParticlePrototypes.m_SteamEmitter.SetStrength(6);
    EXPECT_EQ(SteamParticle::CurrentStrength(), 6);
    // Sets the strength back, since SteamParticle reads it through a static function and not
    // through an object of this test.
    app.m_ParticlePrototypes.m_SteamEmitter.SetStrength(0);
}

TEST_F(TuzzlesWipeTest, TheUpdateHookStepsTheWipeIntoItsTargetState) {
    Tuzzles& app = App();
    app.m_GlorpFader.Start(kHighscoreState);
    // The wipe switches states on its 120th update: after 119 the old state must still be current,
    // and one more brings in the highscore state.
    for (int i = 0; i < 119; ++i) app.OnUpdate();
    EXPECT_NE(app.CurrentStateIndex(), kHighscoreState);
    app.OnUpdate();
    EXPECT_EQ(app.CurrentStateIndex(), kHighscoreState);
    EXPECT_EQ(app.m_GlorpFader.GetPhase(), GlorpFader::kCovered);
    // Once covered, the wipe waits for the new screen to call StartDrip; kSlideUpdates further
    // updates then bring it back to idle.
    app.m_GlorpFader.StartDrip();
    for (int i = 0; i < GlorpFader::kSlideUpdates; ++i) app.OnUpdate();
    EXPECT_TRUE(app.m_GlorpFader.IsIdle());
}

}  // namespace
