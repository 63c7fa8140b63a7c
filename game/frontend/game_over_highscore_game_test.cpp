// An Arcade game lost as it is lost in play: the side stack reaches six,
// the game over runs, and the "done" button leads on by the score: to the
// highscore screen with the table and the new row marked, then the town;
// or, for a score that beats no row of the table, to the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/app/highscores.h"
#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/highscore_state.h"
#include "game/frontend/highscores_dialog.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {


constexpr const char* kPlayer = "STACKER";

// The stored tables a case changes, read before and written back after.
class StoredTables {
public:
    explicit StoredTables(HighScores tables) : tables_(tables) {
        for (std::size_t i = 0; i < kNames.size(); ++i) tables_.Load(kNames[i], saved_[i].data(), kHighScoreRows);
    }
    ~StoredTables() {
        for (std::size_t i = 0; i < kNames.size(); ++i) tables_.Save(kNames[i], saved_[i].data(), kHighScoreRows);
    }
    StoredTables(const StoredTables&) = delete;
    StoredTables& operator=(const StoredTables&) = delete;

private:
    static constexpr std::array<const char*, 2> kNames{"Arcade", "Expert Arcade"};
    HighScores tables_;
    std::array<HighScoreTable, 2> saved_{};
};

class GameOverHighscoreTest : public game_testing::OnePlayerGameTest {
protected:
    GameOverHighscoreTest() : OnePlayerGameTest(kPlayer) {}
    HighscoreState& Screen() { return *static_cast<HighscoreState*>(App().GetState(kHighscoreState)); }
};

struct Case {
    const char* what;
    std::int32_t score;
    bool expert;
    // Rows of the stored table (scores from 100000 down by 10000 each);
    // the default table has ten.
    int rows;
    // -1: the title follows; else the row the score takes.
    int rank;
};

TEST_F(GameOverHighscoreTest, AStackOfSixEndsTheGameAndTheDoneButtonLeadsToTheHighscoreOrTheTitle) {
    const Case cases[] = {
        {"no points enter no table", 0, false, 10, -1},
        {"below the lowest of ten rows", 2600, false, 10, -1},
        {"equal to the lowest row", 10000, false, 10, -1},
        {"above the lowest row", 15000, false, 10, 9},
        {"a table with free rows takes any score", 2600, false, 3, 3},
        {"between two rows", 85000, false, 10, 2},
        {"Expert goes into the Expert table", 15000, true, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().StartAtTitle();
        StoredTables keep(App().GetHighScores());
        const char* tableName = c.expert ? "Expert Arcade" : "Arcade";
        const char* otherName = c.expert ? "Arcade" : "Expert Arcade";
        HighScoreTable table{};
        for (int i = 0; i < c.rows; ++i) {
            table[static_cast<std::size_t>(i)].name = "ROW" + std::to_string(i);
            table[static_cast<std::size_t>(i)].score = 100000 - 10000 * i;
        }
        App().GetHighScores().Save(tableName, table.data(), kHighScoreRows);
        HighScoreTable otherBefore{};
        App().GetHighScores().Load(otherName, otherBefore.data(), kHighScoreRows);

        Playing& playing = Game().StartMode(kArcadeGame, 1, c.expert);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
        App().m_Game.score = c.score;
        playing.SetStackHeight(6, true);
        ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, 10));
        KrOverlay& done = App().m_Overlays.GameOverDone;
        ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 260));
        Game().Step(5);

        // The highscore screen's table, as the dialog shows it, then OK.
        int page = -1;
        std::vector<std::string> lines;
        DialogScript script(App());
        script.Then([&](KrDxDialog& d) {
            auto* dialog = dynamic_cast<HighscoresDlg*>(&d);
            if (dialog == nullptr) return false;
            page = dialog->Page();
            for (int i = 0; i < dialog->List().GetItemCount(); ++i) lines.push_back(dialog->List().GetItemText(i));
            dialog->EndDialog(HighscoresDlg::kOkId);
            return true;
        });
        Game().Click(done.GetCenterX(), done.GetCenterY());
        ASSERT_TRUE(Game().StepUntil([&] { return Game().State() != kPlayingState && Game().State() != kHighscoreState; },
                                     50));
        const int dialogs = script.DialogsSeen();

        HighScoreTable after{};
        App().GetHighScores().Load(tableName, after.data(), kHighScoreRows);
        HighScoreTable otherAfter{};
        App().GetHighScores().Load(otherName, otherAfter.data(), kHighScoreRows);
        EXPECT_EQ(otherAfter, otherBefore) << "the other table is untouched";
        if (c.rank < 0) {
            EXPECT_EQ(Game().State(), kIntroState);
            EXPECT_EQ(dialogs, 0);
            EXPECT_EQ(after, table) << "the table is as it was";
            continue;
        }
        EXPECT_EQ(Game().State(), kVuzivedorState);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(page, c.expert ? 2 : 0);
        const auto at = static_cast<std::size_t>(c.rank);
        EXPECT_EQ(after[at].name, kPlayer);
        EXPECT_EQ(after[at].score, c.score);
        ASSERT_GT(lines.size(), at);
        EXPECT_EQ(lines[at], std::to_string(c.rank + 1) + "\t" + kPlayer + "\t\t" + std::to_string(c.score));
        // The rows below moved down one; the last row of a full table fell out.
        const int kept = std::min(c.rows + 1, kHighScoreRows);
        EXPECT_EQ(static_cast<int>(lines.size()), kept);
        for (int i = c.rank + 1; i < kept; ++i)
            EXPECT_EQ(after[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i - 1)]) << i;
    }
}

}  // namespace
