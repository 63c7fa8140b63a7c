/*
 * Tests the demonstration in two ways: its script and colour tables are checked as plain data, and
 * the running state is stepped through the game harness. The fixture gives each running test a
 * fresh player, so no stored choice skips the demonstration. The longer tests step until the
 * script reaches a known point, told by Moving(), the pointer's tile or the caption, and then look
 * at the board, drawn frames or the profile.
 */
#include "game/frontend/tutorial_state.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/glorp_fader.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

// The board a lesson's first 36 drops build, as the demonstration drops
// them: columns 0..5 in turn from the bottom row up.  Rows top first.
std::vector<std::string> StartingBoard(int lesson) {
    const char* letters = "RGBYOWP";
    std::vector<std::string> rows(6, std::string(6, ' '));
    const std::vector<std::int32_t> colours = TutorialState::LessonColours(lesson);
    // Drop n lands in column n % 6, row 5 - n / 6: in lesson 1 drop 8 has colour 6 and gives the P
    // in column 2 of row 4.
    for (int n = 0; n < 36; ++n) rows[static_cast<std::size_t>(5 - n / 6)][static_cast<std::size_t>(n % 6)] = letters[colours[static_cast<std::size_t>(n)]];
    return rows;
}

TEST(TutorialScript, TheLessonsStartFromTheirBoards) {
    EXPECT_EQ(StartingBoard(1), (std::vector<std::string>{"PRGRGR", "GRORPR", "PGRROG", "BOGPRG", "PGPGBG", "OOWWOR"}));
    EXPECT_EQ(StartingBoard(2), (std::vector<std::string>{"POGGGO", "GRORPR", "PGRROG", "ROGPRG", "RGPGBG", "ROWOOR"}));
    EXPECT_EQ(StartingBoard(3), (std::vector<std::string>{"YPPPPY", "BGPYOP", "BBGBYG", "RWOROG", "WWYPOP", "BBRRPO"}));
    // The 36 of the board and 14 chosen refills; a lost one would shift every colour after it.
    EXPECT_EQ(TutorialState::LessonColours(3).size(), 50u);
    // Every move of the script stays on the board.
    for (const TutorialState::Step& step : TutorialState::Script()) {
        if (step.kind != TutorialState::Step::kMove) continue;
        EXPECT_TRUE(CauldraGrid::IsValidCell(step.fromColumn, step.fromRow));
        EXPECT_TRUE(CauldraGrid::IsValidCell(step.toColumn, step.toRow));
        // Diagonal neighbours pass, as the demonstration's board allows diagonal merges.
        EXPECT_LE(std::abs(step.toColumn - step.fromColumn), 1);
        EXPECT_LE(std::abs(step.toRow - step.fromRow), 1);
    }
}

class TutorialTest : public GameTest {
protected:
    // Profile 0 is deleted until none is left; the guard ends the loop after 50 rounds if a
    // deletion does not take. The new player has no ShowSelfPlayingDemo entry, which is what makes
    // StartTarget pick the demonstration.
    void SetUp() override {
        GameTest::SetUp();
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().CreatePlayer("PUPIL");
    }
    // The title comes first, so that the demonstration is no longer current when its player is
    // deleted.
    void TearDown() override {
        Game().StartAtTitle();
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    TutorialState& Tutorial() { return *static_cast<TutorialState*>(App().GetState(kTutorialState)); }
    std::string Row(int row) {
        const char* letters = "RGBYOWP";
        std::string text;
        for (int column = 0; column < 6; ++column) {
            auto* tuzzle = dynamic_cast<Tuzzle*>(Tutorial().Board().GetCell(column, row));
            text += tuzzle != nullptr ? letters[tuzzle->Colour()] : '.';
        }
        return text;
    }
};

TEST_F(TutorialTest, TheDemonstrationFillsItsBoardAndPlaysTheFirstMoves) {
    App().SwitchToState(kTutorialState);
    ASSERT_EQ(Game().State(), kTutorialState);
    EXPECT_EQ(&Pieces::CurrentGrid(), &Tutorial().Board());
    EXPECT_TRUE(Tutorial().OkButton().IsShown());
    EXPECT_TRUE(Tutorial().Pointer().IsShown());
    // The first lesson's board drops in, as the lesson's table shows it.
    ASSERT_TRUE(Game().StepUntil([&] { return Tutorial().Moving(); }, 3000));
    // Moving() turns true only after the lesson, caption and drop steps, so the board is full and
    // its pause over when the rows are read.
    EXPECT_EQ(Row(0), "PRGRGR");
    EXPECT_EQ(Row(5), "OOWWOR");
    EXPECT_NE(Tutorial().Caption().GetText().find("Drag Glorps"), std::string::npos);
    // The pointer glides to the first tuzzle and merges it downwards.
    const int before = dynamic_cast<Tuzzle*>(Tutorial().Board().GetCell(5, 1))->Amount();
    // Cell (5, 1) is the target of the script's first move and outlives it, so its amount had to
    // be read before the pieces join.
    ASSERT_TRUE(Game().StepUntil([&] { return !Tutorial().Moving(); }, 1000));
    // 40 steps stay within kMoveDelay, so the next scripted drop has not begun when the cell is
    // looked up again.
    Game().Step(40);
    auto* merged = dynamic_cast<Tuzzle*>(Tutorial().Board().GetCell(5, 1));
    ASSERT_NE(merged, nullptr);
    EXPECT_GT(merged->Amount(), before);
    // The DEMO sign blinks.
    const bool shown = Tutorial().Demo().IsShown();
    // Any 90 ticks in a row hold exactly one multiple of kDemoBlink, so the sign has toggled once,
    // wherever the count stood.
    Game().Step(90);
    EXPECT_NE(Tutorial().Demo().IsShown(), shown);
}

TEST_F(TutorialTest, TheCheckBoxKeepsTheChoiceAndOkGoesOnToTheGame) {
    App().SwitchToState(kTutorialState);
    Game().Step(5);
    App().PostButtonRelease(&Tutorial().CheckBox());
    Game().Step();
    // The value is set by hand, so what the handler stores does not depend on how a release
    // toggles the box.
    Tutorial().CheckBox().checked = 1;
    App().PostButtonRelease(&Tutorial().CheckBox());
    Game().Step();
    EXPECT_EQ(static_cast<TuzzlesBase&>(App()).GetProfileInt(nullptr, "ShowSelfPlayingDemo"), 1);
    Tutorial().CheckBox().checked = 0;
    App().PostButtonRelease(&Tutorial().CheckBox());
    Game().Step();
    EXPECT_EQ(static_cast<TuzzlesBase&>(App()).GetProfileInt(nullptr, "ShowSelfPlayingDemo"), 0);
    App().PostButtonRelease(&Tutorial().OkButton());
    Game().Step();
    // Only the start of the wipe is checked; the state changes later, when the wipe has covered
    // the screen.
    EXPECT_FALSE(App().m_pGlorpFader->IsIdle());
}

TEST_F(TutorialTest, ThePointerShowsTheCursorPictureGlidingPressingAndDragging) {
    // A new player's first Arcade start: the glorp wipe into the demonstration.
    App().StartGame(kArcadeGame);
    ASSERT_TRUE(Game().WaitForState(kTutorialState, 1000));
    KrSprite& pointer = Tutorial().Pointer();
    KrTiledOverlay& cursor = App().m_Overlays.Cursor;
    ASSERT_TRUE(cursor.HasImage()) << "the bank's cursor picture is loaded by the start-up";
    ASSERT_GT(cursor.GetTileWidth(), 0);
    EXPECT_EQ(pointer.GetImageHolder(), cursor.GetImageHolder()) << "the pointer shares the cursor picture";
    EXPECT_EQ(pointer.GetTileCount(), 30);
    EXPECT_EQ(pointer.GetTileWidth(), cursor.GetTileWidth());
    EXPECT_EQ(pointer.GetTileHeight(), cursor.GetTileHeight());
    EXPECT_EQ(pointer.GetTileWidth() * 10, cursor.GetImageWidth());
    EXPECT_EQ(pointer.GetTileHeight() * 3, cursor.GetImageHeight());
    // A wipe still on the screen could cover the pointer and spoil the compared frames.
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_pGlorpFader->IsIdle(); }, 1000));

    // Drawn: the frame differs where it is, and only there, from one without it.
    const KrRect screen = App().GetScreenRect();
    // Draws the same moment twice, with and without the pointer and with no step between, so the
    // pointer alone can account for the difference. It must change more than a twentieth of its
    // tile's area and nothing outside its rectangle.
    const auto drawnAlone = [&](const char* what) {
        SCOPED_TRACE(what);
        const KrRect at = pointer.GetRect();
        EXPECT_TRUE(at.left >= screen.left && at.top >= screen.top && at.right <= screen.right &&
                    at.bottom <= screen.bottom)
            << "the pointer at " << at.left << "," << at.top << " lies on the screen";
        const game_testing::Frame with = Game().DrawFrame();
        pointer.Disable();
        const game_testing::Frame without = Game().DrawFrame();
        pointer.Enable();
        const game_testing::Frame::Difference d = with.DifferenceFrom(without);
        EXPECT_GT(d.pixels, pointer.GetTileWidth() * pointer.GetTileHeight() / 20) << d.Describe();
        EXPECT_TRUE(d.box.left >= at.left && d.box.top >= at.top && d.box.right <= at.right &&
                    d.box.bottom <= at.bottom)
            << d.Describe();
        return with;
    };

    // Gliding to the first tuzzle of the script: tile 0, moving.
    ASSERT_TRUE(Game().StepUntil([&] { return Tutorial().Moving(); }, 3000));
    Game().Step();
    EXPECT_EQ(pointer.GetCurrentTile(), 0);
    const KrPoint gliding = pointer.GetPos();
    // The first glide takes 65 steps, so the pointer is still under way here.
    Game().Step();
    EXPECT_NE(pointer.GetPos(), gliding) << "the pointer glides";
    const game_testing::Frame glide = drawnAlone("gliding");

    // Pressing and dragging: tile 4, pulled along towards the target cell.
    ASSERT_TRUE(Game().StepUntil([&] { return pointer.GetCurrentTile() == 4; }, 500));
    // UpdatePointer sets tile 4 once a piece is held, so the pull has just begun.
    const KrPoint pressed = pointer.GetPos();
    Game().Step();
    ASSERT_TRUE(Tutorial().Moving());
    EXPECT_EQ(pointer.GetCurrentTile(), 4);
    // The move from (5, 0) to (5, 1) adds 3 pixels to y each tick.
    EXPECT_GT(pointer.GetY(), pressed.y) << "the first move drags downwards";
    const game_testing::Frame drag = drawnAlone("dragging");
    EXPECT_NE(glide.pixels, drag.pixels);
    const std::string shots = std::string(KR_BINARY_DIR) + "/game/screenshots/";
    glide.SavePng(shots + "tutorial_pointer_gliding.png");
    drag.SavePng(shots + "tutorial_pointer_dragging.png");
}

TEST_F(TutorialTest, TheDemonstrationIsAShowThatPaysNothingIntoTheGame) {
    TuzzlesBase& app = App();
    const auto coins = [&](const char* key) { return app.GetProfileInt(PaymentRules::kCoinsSection, key); };
    const int totalBefore = coins("TotalCoins");
    app.StartGame(kArcadeGame);
    ASSERT_TRUE(Game().WaitForState(kTutorialState, 1000));

    // One whole round of the three lessons, whose scrubbers splat grown
    // tuzzles for points and, in the last lesson, for coins.
    bool pointsShown = false, coinsShown = false;
    // Popups are deleted from the object list once dead, so this runs after each step and
    // remembers what it has seen.
    const auto notePopups = [&] {
        for (GameSprite* object : app.m_ObjectList) {
            pointsShown = pointsShown || dynamic_cast<PopupPoint*>(object) != nullptr;
            coinsShown = coinsShown || dynamic_cast<EarnedPopup*>(object) != nullptr;
        }
    };
    const auto lesson = [&](const char* words) {
        return Tutorial().Caption().GetText().find(words) != std::string::npos;
    };
    // Lesson 1's caption also stands at the start; it marks a finished round only once lesson 3's
    // has been seen.
    bool planned = false;
    ASSERT_TRUE(Game().StepUntil(
        [&] {
            notePopups();
            planned = planned || lesson("Plan your moves");
            return planned && lesson("Drag Glorps");
        },
        40000));
    EXPECT_TRUE(pointsShown) << "the scrubbers' points still pop up";
    EXPECT_TRUE(coinsShown) << "the scrubbers' coins still pop up";

    // OK: the game starts as it would have without the demonstration.
    App().PostButtonRelease(&Tutorial().OkButton());
    ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
    const Playing& playing = *static_cast<Playing*>(App().GetState(kPlayingState));
    // StartGame reset the counters before the demonstration ran, so points paid in by its pieces
    // could show here.
    EXPECT_EQ(app.m_Game.score, 0);
    EXPECT_EQ(playing.m_LevelScore, 0);
    EXPECT_EQ(playing.m_ComboDisplay.count, 0);
    EXPECT_EQ(coins(PaymentRules::kCoinsKey), 0);
    EXPECT_EQ(coins("TotalCoins"), totalBefore);
}

}  // namespace
