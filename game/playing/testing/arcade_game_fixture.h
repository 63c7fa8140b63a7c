#pragma once
// A test on the shared application with an Arcade game running at its first
// level, play under way, for the game tests of the in-game screen.  After
// the test the title comes back and the shared random sequence starts again
// at 1, as a fresh program has it, so the draws made here change nothing
// for the tests that follow.

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace playing_testing {

class ArcadeGameTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playing_ = &Game().StartMode(kArcadeGame);
        ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }, 3000));
    }
    void TearDown() override {
        Game().StartAtTitle();
        platform::SeedRandom(1);
        GameTest::TearDown();
    }
    // The centre of a cell of the board, on the screen.
    KrPoint Centre(int column, int row) const { return game_testing::CellCentre(playing_->grid, GridCell{column, row}); }

    Playing* playing_ = nullptr;
};

}  // namespace playing_testing
