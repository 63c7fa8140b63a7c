// An Expert Arcade game lost as a player loses it, by the mouse alone: the
// losing player (game/testing/arcade_route_player.h) drags chains until six
// rockons stand on the side stack; nothing is forced.  On the way, the game
// is saved while five stand there and a sixth stands in the floor row with
// the level far from its end: continued from the town, that saved game is
// lost by the first merge, whatever the drops, even after the player has
// looked at the board for a while.  The window tests continue the same save
// (arcade_xvfb.py): with KR_ARCADE_SAVE_OUT set, that save is copied there.
//
// Seeds are tried from 1 until a game is lost with such a moment on the way
// (seed 1 is, after about two minutes of play).  This player does not lose
// every game: a miner who reaches the floor smashes a rockon of the stack,
// and the glorp that brings the rockons brings more miners.  That is why the
// window tests start from the saved stack of five rather than from a new
// game.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/frontend/start_or_continue_dlg.h"
#include "game/pieces/stacker.h"
#include "game/playing/playing.h"
#include "game/saves/testing/file_bytes.h"
#include "game/testing/arcade_route_player.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

using game_testing::LosingPlayer;

constexpr int kRouteUpdatesPerSecond = 125;
constexpr int kRouteGameLimit = 240 * kRouteUpdatesPerSecond;
// The continued game waits this long before its first move, as a window
// test's player looks at the board first, and is lost soon after.
constexpr int kLookAtBoard = 5 * kRouteUpdatesPerSecond;
// The one merge lets the rockon out; it hops along the floor onto the stack.
constexpr int kLetOutAndStacked = 10 * kRouteUpdatesPerSecond;
// Games are played, a seed each, until one is lost on the way of a
// stack of five a merge away from losing (about one in four is).
constexpr std::uint32_t kSeedsTried = 16;
// The fullest chamber (per cent) a saved stack of five may have.
constexpr int kFullestSaved = 50;

class ArcadeRouteTest : public game_testing::OnePlayerGameTest {
protected:
    ArcadeRouteTest() : OnePlayerGameTest("LOSER") {}
    // Five rockons stand on the stack, none is on its way, the screen takes
    // input, a sixth rockon stands in the floor row and the chamber is less
    // than half full: the next merge anywhere lets that rockon out through
    // the floor (the board's fall after a merge lets out what stands in the
    // floor row) and loses the game, however the drops fall.  A fuller
    // chamber could end the level first, and its refill smashes the rockons
    // on the board while a player who has just continued the game still
    // looks at it.
    bool OneMergeFromLosing(Playing& playing) {
        if (App().m_Game.stackHeight != 5 || Stacker::AnyStackerMoving() || !playing.CanAcceptInput()) return false;
        if (playing.m_TuzzleChamber == nullptr || playing.m_TuzzleChamber->IsFilledPercent(kFullestSaved)) return false;
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            GameItem* item = playing.grid.GetCell(column, CauldraGrid::kRows - 1);
            if (item != nullptr && item->IsLive() && item->IsRockon()) return true;
        }
        return false;
    }
};

TEST_F(ArcadeRouteTest, AnExpertGameIsLostByMergesAloneAndItsSavedStackOfFiveIsLostAgain) {
    const char* out = std::getenv("KR_ARCADE_SAVE_OUT");
    bool found = false;
    for (std::uint32_t seed = 1; seed <= kSeedsTried && !found; ++seed) {
        SCOPED_TRACE(seed);
        Game().StartAtTitle();
        platform::SeedRandom(seed);
        Game().AnswerDialogs(std::vector<int>(20, 1));  // award popups
        Playing& playing = Game().StartMode(kArcadeGame, 1, true);
        LosingPlayer player(Game(), playing);
        const int start = App().updates;
        // The first stack of five a merge away from losing is saved.
        std::vector<std::uint8_t> five;
        const bool lost = player.PlayUntil(
            [&] {
                if (five.empty() && OneMergeFromLosing(playing) && App().SaveGame())
                    five = saves_testing::Contents(App().SavePath(kArcadeGame));
                return App().m_Game.gameOver;
            },
            kRouteGameLimit);
        const int played = App().updates - start;
        std::printf("seed %u: %s after %d updates (%.1f s of play), %d moves, %d merges, score %d%s\n", seed,
                    lost ? "lost" : "not lost", played, played / double(kRouteUpdatesPerSecond),
                    player.MovesPlayed(), player.MergesDragged(), App().m_Game.score,
                    lost && five.empty() ? ", no stack of five a merge away from losing" : "");
        if (!lost || five.empty()) continue;
        found = true;
        EXPECT_EQ(App().m_Game.stackHeight, 6);
        const std::string path = App().SavePath(kArcadeGame);
        EXPECT_FALSE(platform::PathExists(path)) << "the game over deletes the save";
        if (out != nullptr) saves_testing::Put(out, five);

        // The stack of five continued from the town's PLAY, and lost again.
        saves_testing::Put(path, five);
        Game().StartAtTitle();
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs({StartOrContinueDlg::kContinue});
        App().StartGame(kArcadeGame);
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
        ASSERT_EQ(App().m_Game.stackHeight, 5);
        ASSERT_TRUE(App().m_Game.expert);
        Game().AnswerDialogs(std::vector<int>(20, 1));
        const int continued = App().updates;
        Game().StepUntil([] { return false; }, kLookAtBoard);
        EXPECT_FALSE(App().m_Game.gameOver);
        LosingPlayer again(Game(), Game().InGame());
        ASSERT_TRUE(again.PlayMove());
        ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, kLetOutAndStacked))
            << "stack " << App().m_Game.stackHeight << " after one move";
        std::printf("seed %u: the saved stack of five lost %d updates after its first move\n", seed,
                    App().updates - continued - kLookAtBoard);
        EXPECT_EQ(App().m_Game.stackHeight, 6);
        // The game over's button follows, fully drawn, and leads on.
        KrOverlay& done = App().m_Overlays.GameOverDone;
        const int overAt = App().updates;
        ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown() && (done.GetTint() >> 24) == 255; }, 600))
            << "shown " << done.IsShown() << " tint " << std::hex << done.GetTint();
        std::printf("seed %u: the button drawn after %d updates\n", seed, App().updates - overAt);
    }
    EXPECT_TRUE(found) << "no game lost with a stack of five a merge away from losing on the way";
}

}  // namespace
