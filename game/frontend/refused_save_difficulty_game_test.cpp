// A saved game that cannot be read, continued from the town by a player who
// may play Expert: the player is told that a new game starts and is asked
// the difficulty.  Cancelling that question leaves the player in the town,
// which works as before: its PLAY starts a game.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/text_box.h"
#include "game/app/difficulty.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/town_locations.h"
#include "game/frontend/tuzzles.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/playing.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"

namespace {

class RefusedSaveDifficultyGameTest : public game_testing::OnePlayerGameTest {
protected:
    RefusedSaveDifficultyGameTest() : OnePlayerGameTest("VETERAN") {}

    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }

    void ClickOn(KrOverlay& overlay) {
        Game().MouseMove(overlay.GetCenterX(), overlay.GetCenterY());
        Game().Click(overlay.GetCenterX(), overlay.GetCenterY());
    }

    bool TownAtRest() {
        return Game().State() == kVuzivedorState && !Town().IsAnimating() && App().m_ScreenFader.IsIdle();
    }

    // The title's PLAY, then the town at rest.
    void ToTheTown() {
        ASSERT_TRUE(Game().EnterTownFromTitle());
        Game().CloseFactoryGuide();
    }

    void SelectTemple() {
        const int highlight = Town().locations[town::kTheTemple].highlight;
        ASSERT_GE(highlight, 0);
        ClickOn(Town().Highlights()[static_cast<std::size_t>(highlight)]);
        ASSERT_EQ(Town().selected, town::kTheTemple);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsSelectionFlying(); }, 200));
        Game().Step(60);  // longer than a double click
    }

    // Every text a dialog shows, one line each.
    static std::string Said(KrDxDialog& d) {
        std::string said;
        for (const auto& line : d.Texts()) said += line->text + "\n";
        for (KrOverlay* child : d.Children())
            if (auto* box = dynamic_cast<KrTextBox*>(child)) said += box->GetText() + "\n";
        return said;
    }
};

TEST_F(RefusedSaveDifficultyGameTest, CancellingTheDifficultyAfterARefusedSaveLeavesAWorkingTown) {
    // A player who owns The Temple, has played Karma and has unlocked Expert.
    App().SetProfileInt(nullptr, "BOUGHT_LOC1", 1);
    App().SetProfileInt(nullptr, "BOUGHT_LOC3", 1);
    App().SetProfileInt(nullptr, "HasPlayedBefore2", 1);
    App().SetProfileInt(nullptr, "ExpertUnlocked", 1);

    const int cancel = static_cast<int>(kAskExpertCancel);
    struct Answer {
        const char* asks;  // what the dialog says, in part
        int id;
    };
    struct Case {
        const char* what;
        int cutTo;  // bytes the save keeps
        std::vector<Answer> dialogs;
    };
    const Case cases[] = {
        {"continued, and cut inside its first part",
         2000,
         {{"CONTINUE PREVIOUS GAME?", StartOrContinueDlg::kContinue},
          {"A NEW GAME STARTS.", 1},
          {"NORMAL game or EXPERT game?", cancel}}},
        {"its version cut short, never offered",
         3,
         {{"A NEW GAME STARTS.", 1}, {"NORMAL game or EXPERT game?", cancel}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A Karma game under way, saved, and its file cut.
        Game().StartAtTitle();
        Game().StartMode(kKarmaGame, 3, true);
        Game().Step(200);
        App().m_Game.score = 4321;
        ASSERT_TRUE(App().SaveGame());
        const std::string path = App().SavePath(kKarmaGame);
        std::vector<std::uint8_t> bytes = saves_testing::Contents(path);
        ASSERT_GT(bytes.size(), static_cast<std::size_t>(c.cutTo));
        bytes.resize(static_cast<std::size_t>(c.cutTo));
        saves_testing::Put(path, bytes);

        Game().StartAtTitle();
        App().m_Game.Reset();
        ASSERT_NO_FATAL_FAILURE(ToTheTown());
        ASSERT_NO_FATAL_FAILURE(SelectTemple());
        std::vector<std::string> said;
        {
            DialogScript script(App());
            for (const Answer& a : c.dialogs) {
                script.Then([&said, id = a.id](KrDxDialog& d) {
                    said.push_back(Said(d));
                    d.EndDialog(id);
                    return true;
                });
            }
            ClickOn(Town().PlayButton());
            ASSERT_TRUE(Game().StepUntil([&] { return said.size() == c.dialogs.size(); }, 1000))
                << said.size() << " dialogs";
            Game().Step(100);
        }
        for (std::size_t k = 0; k < said.size(); ++k) {
            EXPECT_NE(said[k].find(c.dialogs[k].asks), std::string::npos)
                << "dialog " << k << " says:\n" << said[k];
        }

        // Back in the town as it was: nothing under way, the screen bright.
        EXPECT_EQ(Game().State(), kVuzivedorState);
        EXPECT_TRUE(TownAtRest());
        EXPECT_EQ(App().m_ScreenFader.Current(), 0) << "the screen is not left dimmed";
        EXPECT_TRUE(App().m_GlorpFader.IsIdle());
        EXPECT_FALSE(App().m_PendingSave);
        EXPECT_FALSE(platform::PathExists(path)) << "the refused save is not offered again";
        EXPECT_EQ(saves_testing::Contents(Saves::DamagedSavePath(path)), bytes) << "it is kept aside";

        // The town's PLAY then starts a new game: NORMAL this time.
        Game().AnswerDialogs({static_cast<int>(kAskExpertNormal)});
        ClickOn(Town().PlayButton());
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
        EXPECT_EQ(Game().InGame().gameType, kKarmaGame);
        EXPECT_FALSE(App().m_Game.expert);
        EXPECT_EQ(App().m_Game.level, 1);
        EXPECT_EQ(App().m_Game.score, 0);
        Game().AnswerDialogs({});
        platform::RemoveFile(Saves::DamagedSavePath(path));
    }
}

}  // namespace
