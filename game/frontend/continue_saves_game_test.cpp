// Games saved at every kind of moment of real play come back: a scripted
// player plays each saved mode through its first levels (the refill, the
// frenzy, the level end and its tally, a level's movie, boards settling
// after merges), the game is saved every few updates as the close button
// would save it, and saves taken from each moment are continued from the
// town as a player continues them.  Each must come back with its level,
// score and board and play on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/frontend/start_or_continue_dlg.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

// Each cell as kind * 100 + colour * 10 + size (-1 empty), row by row.
std::vector<int> BoardCells(CauldraGrid& grid) {
    std::vector<int> cells;
    for (int row = 0; row < CauldraGrid::kRows; ++row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            GameItem* item = grid.GetCell(column, row);
            if (item == nullptr || !item->IsLive()) {
                cells.push_back(-1);
                continue;
            }
            auto* tuzzle = item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
            cells.push_back(item->GetType() * 100 + (tuzzle ? tuzzle->Colour() * 10 + tuzzle->Size() : 0));
        }
    return cells;
}

const char* SubstateName(int substate) {
    switch (substate) {
        case Playing::kCountdown: return "countdown";
        case Playing::kPlaying: return "playing";
        case Playing::kFrenzy: return "frenzy";
        case Playing::kRefill: return "refill";
        case Playing::kLevelDone: return "level end";
        case Playing::kTally: return "tally";
        case Playing::kMovie: return "movie";
        default: return "?";
    }
}

// A game saved at one moment, with what a continue must bring back.
struct SavedMoment {
    std::vector<std::uint8_t> bytes;
    int level = 0;
    int score = 0;
    int substate = 0;
    bool settling = false;
    std::vector<int> board;

    // The kind of moment: the substate, a settling board on its own.
    std::string Kind() const { return settling ? std::string("settling board") : SubstateName(substate); }
};

class ContinueSavesTest : public game_testing::OnePlayerGameTest {
protected:
    ContinueSavesTest() : OnePlayerGameTest("KEEPER") {}
    void SetUp() override {
        OnePlayerGameTest::SetUp();
        // A refused save starts a new game at once, without the demonstration.
        App().SetProfileFlag(nullptr, "ShowSelfPlayingDemo");
    }

    // The running game saved now (false when it could not be).
    bool SaveNow(int type, SavedMoment& moment) {
        if (!App().SaveGame()) return false;
        Playing& playing = Game().InGame();
        moment.bytes = saves_testing::Contents(App().SavePath(type));
        moment.level = App().m_Game.level;
        moment.score = App().m_Game.score;
        moment.substate = playing.playSubstate;
        moment.settling = playing.m_Settling;
        moment.board = BoardCells(playing.grid);
        return !moment.bytes.empty();
    }

    // The save put back as the player's save of the type and continued
    // from the town (CONTINUE, then OK on any box); the in-game screen must
    // come.  False, with the reason, when the save was refused or came
    // back other than it was saved.
    ::testing::AssertionResult Continue(int type, const SavedMoment& moment) {
        const std::string path = App().SavePath(type);
        saves_testing::Put(path, moment.bytes);
        Game().StartAtTitle();
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs({StartOrContinueDlg::kContinue, 1, 1, 1, 1});
        App().StartGame(type);
        const bool shown = Game().WaitForState(kPlayingState, 2000);
        const std::string kept = Saves::DamagedSavePath(path);
        if (platform::PathExists(kept)) {
            platform::RemoveFile(kept);
            return ::testing::AssertionFailure() << "the save was refused";
        }
        if (!shown) return ::testing::AssertionFailure() << "no game screen";
        Playing& playing = Game().InGame();
        if (App().m_Game.level != moment.level || App().m_Game.score != moment.score)
            return ::testing::AssertionFailure() << "level " << App().m_Game.level << " score " << App().m_Game.score
                                                 << " came back for level " << moment.level << " score "
                                                 << moment.score;
        if (playing.playSubstate != moment.substate)
            return ::testing::AssertionFailure() << "substate " << playing.playSubstate << " came back for "
                                                 << moment.substate;
        if (BoardCells(playing.grid) != moment.board)
            return ::testing::AssertionFailure() << "another board came back";
        return ::testing::AssertionSuccess();
    }

    // The continued game played on by the scripted player for a number of
    // updates; false, with the reason, when its save was refused meanwhile.
    ::testing::AssertionResult PlayOn(int type, int updates) {
        Playing& playing = Game().InGame();
        game_testing::ScriptedPlayer player(Game(), playing);
        player.PlayUntil([] { return false; }, updates);
        const std::string kept = Saves::DamagedSavePath(App().SavePath(type));
        if (platform::PathExists(kept)) {
            platform::RemoveFile(kept);
            return ::testing::AssertionFailure() << "the continued game was refused while it played";
        }
        return ::testing::AssertionSuccess();
    }
};

// An Arcade level played into its frenzy and on to the next level: saved
// during the refill's wait after the last pattern row, the frenzy, the
// tally and the level's end, each comes back where it was.
TEST_F(ContinueSavesTest, AnArcadeGameSavedFromItsRefillToTheNextLevelComesBack) {
    platform::SeedRandom(7);
    Game().AnswerDialogs(std::vector<int>(20, 1));
    Playing& playing = Game().StartMode(kArcadeGame, 1, false);
    std::map<int, SavedMoment> saved;
    game_testing::ScriptedPlayer player(Game(), playing);
    const auto take = [&] {
        const int s = playing.playSubstate;
        const bool wanted = (s == Playing::kRefill && playing.m_PatternRow < -1) || s == Playing::kFrenzy ||
                            s == Playing::kTally || s == Playing::kLevelDone;
        if (wanted && saved.count(s) == 0) SaveNow(kArcadeGame, saved[s]);
        return App().m_Game.level == 2 || App().m_Game.gameOver;
    };
    ASSERT_TRUE(player.PlayUntil(take, 30000)) << "level 1 ended after " << player.MovesPlayed() << " moves";
    ASSERT_FALSE(App().m_Game.gameOver);
    for (const int s : {Playing::kRefill, Playing::kFrenzy, Playing::kTally, Playing::kLevelDone}) {
        SCOPED_TRACE(SubstateName(s));
        ASSERT_EQ(saved.count(s), 1u);
        EXPECT_TRUE(Continue(kArcadeGame, saved[s]));
        EXPECT_TRUE(PlayOn(kArcadeGame, 200));
    }
}

// A Speedy game saved while its board settles after a merge comes back
// settling, and settles: the drops follow and it takes input again.
TEST_F(ContinueSavesTest, ASpeedyGameSavedWhileItsBoardSettlesComesBackAndPlaysOn) {
    platform::SeedRandom(11);
    Game().AnswerDialogs(std::vector<int>(20, 1));
    Playing& playing = Game().StartMode(kSpeedyGame, 1, false);
    game_testing::ScriptedPlayer player(Game(), playing);
    SavedMoment moment;
    ASSERT_TRUE(player.PlayUntil(
        [&] {
            return playing.m_Settling && !playing.moveUnderWay && playing.playSubstate == Playing::kPlaying &&
                   SaveNow(kSpeedyGame, moment);
        },
        10000));
    ASSERT_TRUE(Continue(kSpeedyGame, moment));
    EXPECT_TRUE(Game().InGame().m_Settling);
    EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput() || App().m_Game.gameOver; }, 1500))
        << "the continued board settles and takes input";
    EXPECT_TRUE(PlayOn(kSpeedyGame, 200));
}

// A Speedy game whose save says its board settles while the board is full
// (no merge emptied a cell, as only damage writes it): the continued board
// settles, no drop is waited for, and the game takes input at once.
TEST_F(ContinueSavesTest, ASpeedyBoardSavedSettlingWhileFullTakesInputAtOnce) {
    platform::SeedRandom(11);
    Playing& playing = Game().StartMode(kSpeedyGame, 1, false);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 3000));
    SavedMoment moment;
    ASSERT_TRUE(SaveNow(kSpeedyGame, moment));
    ASSERT_FALSE(playing.grid.HasEmptyCell());
    constexpr std::size_t kSettlingFlag = Saves::kFlagsOffset + 24;
    moment.bytes[kSettlingFlag] = 1;
    moment.settling = true;
    ASSERT_TRUE(Continue(kSpeedyGame, moment));
    EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput(); }, 50));
    EXPECT_TRUE(PlayOn(kSpeedyGame, 200));
}

}  // namespace
