// An Expert Arcade game lost as a player loses it, by the mouse alone: the
// losing player (game/testing/arcade_route_player.h) drags chains until six
// rockons stand on the side stack; nothing is forced.  On the way, the game
// is saved while five stand there, at the moment nearest to the sixth (a
// rockon above the floor on a tuzzle that can merge away); continued from the
// town, that saved game is lost again in a few moves.  The window tests
// continue the same save (arcade_xvfb.py): with KR_ARCADE_SAVE_OUT set, the
// first case's save is copied there.
//
// The seeds are games this player loses in one to three minutes of play.
// It does not lose every game: a miner who reaches the floor smashes a
// rockon of the stack, and the glorp that brings the rockons brings more
// miners.  That is why the window tests start from the saved stack of five
// rather than from a new game.

#include <gtest/gtest.h>

#include <algorithm>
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

class ArcadeRouteTest : public game_testing::OnePlayerGameTest {
protected:
    ArcadeRouteTest() : OnePlayerGameTest("LOSER") {}
    // How near the game is to its sixth rockon when five stand on the stack,
    // none is on its way and the screen takes input: 2 with a rockon in the
    // row above the floor on a tuzzle that can merge away (a move or two
    // away), 1 with a rockon in the lower half of the board, else 0.
    int Nearness(Playing& playing) {
        if (App().m_Game.stackHeight != 5 || Stacker::AnyStackerMoving() || !playing.CanAcceptInput()) return 0;
        constexpr int kAboveFloor = CauldraGrid::kRows - 2;
        constexpr GridCell kAround[] = {{1, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}};
        auto rockonAt = [&](int column, int row) {
            GameItem* item = playing.grid.GetCell(column, row);
            return item != nullptr && item->IsLive() && item->IsRockon();
        };
        int nearness = 0;
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            for (int row = CauldraGrid::kRows / 2; row < CauldraGrid::kRows; ++row)
                if (rockonAt(column, row)) nearness = std::max(nearness, 1);
            GameItem* below = playing.grid.GetCell(column, kAboveFloor + 1);
            if (!rockonAt(column, kAboveFloor) || below == nullptr || !below->IsLive() || !below->IsTuzzle()) continue;
            for (const GridCell d : kAround) {
                GameItem* other = playing.grid.GetCell(column + d.column, kAboveFloor + 1 + d.row);
                if (other != nullptr && other->IsLive() && other->CanMergeWith(below)) return 2;
            }
        }
        return nearness;
    }
};

struct RouteCase {
    std::uint32_t seed;
};

constexpr int kRouteUpdatesPerSecond = 125;
constexpr int kRouteGameLimit = 240 * kRouteUpdatesPerSecond;
constexpr int kSavedStackLimit = 60 * kRouteUpdatesPerSecond;

TEST_F(ArcadeRouteTest, AnExpertGameIsLostByMergesAloneAndItsSavedStackOfFiveIsLostAgain) {
    const RouteCase cases[] = {{99}, {1}, {2024}};
    const char* out = std::getenv("KR_ARCADE_SAVE_OUT");
    bool copied = false;
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.seed);
        Game().StartAtTitle();
        platform::SeedRandom(c.seed);
        Game().AnswerDialogs(std::vector<int>(20, 1));  // award popups
        Playing& playing = Game().StartMode(kArcadeGame, 1, true);
        LosingPlayer player(Game(), playing);
        const int start = App().updates;
        // The nearest stack of five on the way is saved.
        std::vector<std::uint8_t> five;
        int savedNearness = 0;
        ASSERT_TRUE(player.PlayUntil(
            [&] {
                const int nearness = savedNearness < 2 ? Nearness(playing) : 0;
                if (nearness > savedNearness && App().SaveGame()) {
                    five = saves_testing::Contents(App().SavePath(kArcadeGame));
                    savedNearness = nearness;
                }
                return App().m_Game.gameOver;
            },
            kRouteGameLimit))
            << "stack " << App().m_Game.stackHeight << " after " << player.MovesPlayed() << " moves";
        const int lost = App().updates - start;
        std::printf("seed %u: lost after %d updates (%.1f s of play), %d moves, %d merges, score %d\n", c.seed, lost,
                    lost / double(kRouteUpdatesPerSecond), player.MovesPlayed(), player.MergesDragged(),
                    App().m_Game.score);
        EXPECT_EQ(App().m_Game.stackHeight, 6);
        ASSERT_FALSE(five.empty()) << "no stack of five was saved on the way";
        const std::string path = App().SavePath(kArcadeGame);
        EXPECT_FALSE(platform::PathExists(path)) << "the game over deletes the save";
        if (out != nullptr && !copied) {
            saves_testing::Put(out, five);
            copied = true;
        }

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
        LosingPlayer again(Game(), Game().InGame());
        const int continued = App().updates;
        ASSERT_TRUE(again.PlayUntil([&] { return App().m_Game.gameOver; }, kSavedStackLimit))
            << "stack " << App().m_Game.stackHeight << " after " << again.MovesPlayed() << " moves";
        std::printf("seed %u: the saved stack of five lost after %d updates, %d moves\n", c.seed,
                    App().updates - continued, again.MovesPlayed());
        EXPECT_EQ(App().m_Game.stackHeight, 6);
        // The game over's button follows, fully drawn, and leads on.
        KrOverlay& done = App().m_Overlays.GameOverDone;
        const int overAt = App().updates;
        ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown() && (done.GetTint() >> 24) == 255; }, 600))
            << "shown " << done.IsShown() << " tint " << std::hex << done.GetTint();
        std::printf("seed %u: the button drawn after %d updates\n", c.seed, App().updates - overAt);
    }
    if (out != nullptr) {
        EXPECT_TRUE(copied);
    }
}

}  // namespace
