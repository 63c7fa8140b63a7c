// The player's data on the whole application: numbers read back from a
// player's file, the Ongoing highscore rows a player's saved games leave,
// the row a finished game marks, and the start-or-continue question ended
// by closing the window.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ini/ini_section.h"
#include "game/app/highscores.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/highscore_state.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"

namespace player_data_test {

constexpr const char* kPlayer = "KEEPER";

// The stored tables a test changes, read before and written back after.
class KeptTables {
public:
    explicit KeptTables(game_testing::HarnessApp& app) : app_(app) {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            app_.GetHighScores().Load(HighScoreTableName(static_cast<int>(i)), saved_[i].data(), kHighScoreRows);
    }
    ~KeptTables() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            const char* name = HighScoreTableName(static_cast<int>(i));
            if (*name == '\0') continue;
            app_.GetHighScores().DeleteTable(name);
            app_.GetHighScores().Save(name, saved_[i].data(), kHighScoreRows);
            app_.GetHighScores().Load(name, app_.m_HighScores[i].data(), kHighScoreRows);
        }
    }
    KeptTables(const KeptTables&) = delete;
    KeptTables& operator=(const KeptTables&) = delete;

private:
    game_testing::HarnessApp& app_;
    std::array<HighScoreTable, kUnusedTable> saved_{};
};

class PlayerDataTest : public game_testing::OnePlayerGameTest {
protected:
    PlayerDataTest() : OnePlayerGameTest(kPlayer) {}

    void Store(const char* section, const char* key, const std::string& text) {
        const KrInifile::SectionHandle handle = section != nullptr
                                                    ? KrInifile::SectionHandle::Open(App().m_Profile, section)
                                                    : KrInifile::GetGlobalSection(App().m_Profile);
        handle.SetString(key, text);
    }
    // The rows of a stored table with the name.
    int RowsOf(const char* table, const std::string& name) {
        HighScoreTable rows{};
        App().GetHighScores().Load(table, rows.data(), kHighScoreRows);
        int count = 0;
        for (const HighScoreEntry& row : rows) {
            if (row.score == 0) break;
            if (row.name == name) ++count;
        }
        return count;
    }
    void AddRow(const char* table, const std::string& name, int score) {
        HighScoreTable rows{};
        App().GetHighScores().Insert(table, rows.data(), kHighScoreRows, true, name, score);
    }
    // An Expert game of the type saved part-way, the town current.
    void SaveAnExpertGame(int type) {
        Game().StartMode(type, 3, true);
        Game().Step(100);
        App().m_Game.score = 777;
        ASSERT_TRUE(App().SaveGame());
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
    }
};

// Stored numbers are the plain decimals the game writes: an expression, or
// a number too long for 32 bits, reads as the key's default (the damaged
// "1+1+..." that took minutes to evaluate is never evaluated).
TEST_F(PlayerDataTest, StoredNumbersArePlainDecimalsAndAnythingElseReadsAsTheDefault) {
    struct Case {
        const char* text;
        int coins;
    };
    std::string damaged = "1";
    for (int i = 0; i < 20000; ++i) damaged += "+1";
    const Case cases[] = {{"120", 120}, {"1+1", 0}, {"(5)", 0}, {"99999999999", 0}, {damaged.c_str(), 0}};
    for (const Case& c : cases) {
        Store("COINS", "TotalCoins", c.text);
        EXPECT_EQ(App().GetTotalCoins(), c.coins) << std::string(c.text).substr(0, 20);
    }
    Store(nullptr, "LastMapLocation", "2*2");
    EXPECT_EQ(App().GetProfileInt(nullptr, "LastMapLocation"), -1) << "the key's own default";
    Store(nullptr, "LongestChain", "3+4");
    EXPECT_EQ(App().GetAwards().LongestChain(), 0);
    Store(nullptr, "LongestChain", "7");
    EXPECT_EQ(App().GetAwards().LongestChain(), 7);
}

// A damaged "DifficultyToPlay" is no standing Expert choice: only 1 is.
TEST_F(PlayerDataTest, OnlyAStoredOneIsAStandingExpertChoice) {
    Store(nullptr, "HasPlayedBefore0", "1");
    Store(nullptr, "ExpertUnlocked", "1");
    Store(nullptr, "AlwaysPlayDifficulty", "1");
    Store(nullptr, "ShowSelfPlayingDemo", "1");
    for (const auto& [stored, expert] : std::vector<std::pair<const char*, bool>>{
             {"77", false}, {"-1", false}, {"2", false}, {"1", true}, {"0", false}}) {
        Store(nullptr, "DifficultyToPlay", stored);
        App().SwitchToState(kVuzivedorState);
        const int answered = Game().DialogsAnswered();
        App().StartGame(kArcadeGame);
        EXPECT_EQ(App().m_Game.expert, expert) << stored;
        EXPECT_EQ(Game().DialogsAnswered(), answered) << "a standing choice asks nothing";
        Game().StartAtTitle();
    }
}

// The Expert Ongoing rows of a name go wherever its normal ones go: on
// CONTINUE, on NEW GAME, and when a player of that name is created or
// deleted.
TEST_F(PlayerDataTest, ExpertOngoingRowsAreClearedLikeTheNormalOnes) {
    KeptTables kept(App());
    struct Case {
        int type;
        int answer;
        const char* table;
    };
    for (const Case& c : {Case{kArcadeGame, StartOrContinueDlg::kContinue, "Expert Arcade Ongoing"},
                          Case{kKarmaGame, StartOrContinueDlg::kNewGame, "Expert Karma Ongoing"}}) {
        SCOPED_TRACE(c.table);
        SaveAnExpertGame(c.type);
        AddRow(c.table, kPlayer, 777);
        AddRow(c.table, "SOMEONE", 500);
        ASSERT_EQ(RowsOf(c.table, kPlayer), 1);
        Game().AnswerDialogs({c.answer, 1, 1, 12});
        App().StartGame(c.type);
        EXPECT_EQ(RowsOf(c.table, kPlayer), 0);
        EXPECT_EQ(RowsOf(c.table, "SOMEONE"), 1) << "another player's row stays";
        const std::size_t index = c.type == kArcadeGame ? kExpertArcadeOngoingTable : kExpertKarmaOngoingTable;
        EXPECT_NE(App().m_HighScores[index][0].name, kPlayer) << "the table in memory is reloaded";
        Game().StartAtTitle();
        platform::RemoveFile(App().SavePath(c.type));
    }

    AddRow("Expert Arcade Ongoing", "GHOST", 900);
    AddRow("Expert Karma Ongoing", "GHOST", 900);
    App().CreatePlayer("GHOST");
    EXPECT_EQ(RowsOf("Expert Arcade Ongoing", "GHOST"), 0);
    EXPECT_EQ(RowsOf("Expert Karma Ongoing", "GHOST"), 0);
    AddRow("Expert Karma Ongoing", "GHOST", 900);
    ASSERT_TRUE(App().DeletePlayer(App().m_CurrentPlayer));
    EXPECT_EQ(RowsOf("Expert Karma Ongoing", "GHOST"), 0) << "no row outlives its player";
}

// After a game the highscore list marks the row that game made, also when
// another player's Ongoing row stands above it.
TEST_F(PlayerDataTest, TheHighscoreListMarksTheRowTheFinishedGameMade) {
    KeptTables kept(App());
    HighScoreTable table{};
    for (int i = 0; i < 10; ++i) {
        table[static_cast<std::size_t>(i)].name = "ROW" + std::to_string(i);
        table[static_cast<std::size_t>(i)].score = 100000 - 10000 * i;
    }
    App().GetHighScores().Save("Arcade", table.data(), kHighScoreRows);
    App().GetHighScores().DeleteTable("Arcade Ongoing");
    AddRow("Arcade Ongoing", "OTHER", 95000);
    App().GetHighScores().Load("Arcade Ongoing", App().m_HighScores[kArcadeOngoingTable].data(), kHighScoreRows);

    Playing& playing = Game().StartMode(kArcadeGame, 1, false);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
    App().m_Game.score = 75000;  // the fourth row of the table, the fifth line of the list
    playing.SetStackHeight(6, true);
    KrOverlay& done = App().m_Overlays.GameOverDone;
    ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 300));
    Game().Step(5);

    std::vector<std::string> marked;
    DialogScript script(App());
    script.Then([&](KrDxDialog& d) {
        auto* dialog = dynamic_cast<HighscoresDlg*>(&d);
        if (dialog == nullptr) return false;
        for (int i = 0; i < dialog->List().GetItemCount(); ++i)
            if (dialog->List().IsItemAlternate(i)) marked.push_back(dialog->List().GetItemText(i));
        dialog->EndDialog(HighscoresDlg::kOkId);
        return true;
    });
    Game().Click(done.GetCenterX(), done.GetCenterY());
    ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 100));
    EXPECT_EQ(marked, std::vector<std::string>{"5\t" + std::string(kPlayer) + "\t\t75000"});
}

// Closing the window while the question is open answers nothing: the save
// and its Ongoing row stay, and no new game starts.  The close ends the
// application, so the next test builds the shared one again (over a new
// registry and data folder).
class PlayerDataCloseTest : public ::testing::Test {
protected:
    void TearDown() override { game_testing::GameHarness::TearDown(); }
};

TEST_F(PlayerDataCloseTest, ClosingTheWindowOnTheContinueQuestionCancels) {
    game_testing::GameHarness& game = game_testing::GameHarness::Shared();
    game.StartAtTitle();
    game_testing::HarnessApp& app = game.App();
    for (int guard = 0; guard < 50 && app.PlayerExists(0); ++guard) app.DeletePlayer(0);
    app.CreatePlayer(kPlayer);
    game.StartMode(kKarmaGame, 3, false);
    game.Step(100);
    app.m_Game.score = 4321;
    ASSERT_TRUE(app.SaveGame());
    HighScoreTable rows{};
    app.GetHighScores().Insert("Karma Ongoing", rows.data(), kHighScoreRows, true, kPlayer, 4321);
    app.SwitchToState(kVuzivedorState);
    app.m_Game.Reset();

    const std::function<void()> harnessHook = app.afterUpdate;
    bool closed = false;
    app.afterUpdate = [&] {
        if (harnessHook) harnessHook();
        if (!closed && app.IsModalDialogOpen()) {
            closed = true;
            game.RequestClose();
        }
    };
    app.StartGame(kKarmaGame);
    app.afterUpdate = harnessHook;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(platform::PathExists(app.SavePath(kKarmaGame)));
    HighScoreTable after{};
    app.GetHighScores().Load("Karma Ongoing", after.data(), kHighScoreRows);
    bool rowKept = false;
    for (const HighScoreEntry& row : after) rowKept = rowKept || (row.name == kPlayer && row.score == 4321);
    EXPECT_TRUE(rowKept) << "the save's Ongoing row stays";
    EXPECT_TRUE(app.m_GlorpFader.IsIdle()) << "no new game is on its way";
    EXPECT_EQ(app.m_Game.score, 0);
}

}  // namespace player_data_test
