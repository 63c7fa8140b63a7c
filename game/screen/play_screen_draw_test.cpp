// The play screen's popups, machines, letters, selector and guide drawn
// over the real content on the game harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/factory_guide.h"
#include "game/screen/hud_machines.h"
#include "game/screen/puzzle_select.h"
#include "game/screen/scaly_letters.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::Frame;
using game_testing::GameTest;

// Counts the pixels that differ inside a half-open rectangle: left and top belong to it, right and
// bottom do not. It is clipped to frame a alone, so b has to be at least as large. A rectangle
// lying wholly outside the frame counts 0, so a check for no change there would prove nothing.
int ChangedPixels(const Frame& a, const Frame& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The shared harness is built again for later tests: these draw many
// frames, which moves the title's animations on.
class PlayScreenDrawTest : public GameTest {
protected:
    static void TearDownTestSuite() { game_testing::GameHarness::TearDown(); }
};

TEST_F(PlayScreenDrawTest, MysteryBoxFramesAndPrizes) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.Mystery.TheBox.HasImage());
    const Frame before = Game().DrawFrame();
    MysteryBox box;
    box.SetLayer(0);
    box.Show();
    const Frame built = Game().DrawFrame();
    const int w = bank.Mystery.TheBox.GetTileWidth();
    const int h = bank.Mystery.TheBox.GetTileHeight();
    EXPECT_GT(ChangedPixels(before, built, 678, 305, 678 + w, 305 + h), w * h / 8) << "the box at its place";
    EXPECT_EQ(ChangedPixels(before, built, 0, 0, 600, 600), 0) << "nothing left of it";
    // The state is written directly instead of running the box there by updates, so each frame
    // shows one chosen moment.
    box.state.stageFrame = 9;
    box.state.charge = 100;
    const Frame egg = Game().DrawFrame();
    // Compared with the frame of the box, not the empty one, so the box itself does not count. The
    // strip ends at row 300, above the box's own top at 305.
    EXPECT_GT(ChangedPixels(built, egg, 697, 220, 697 + bank.Mystery.TheEgg.GetTileWidth(), 300), 50) << "the raised egg";
    box.state.stageFrame = -1;
    box.state.crittersComplete = true;
    box.state.shades = 2;
    const Frame prizes = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, prizes, 0, 508, 60, 600), 100) << "the fifth critter in the bottom-left corner";
    EXPECT_GT(ChangedPixels(before, prizes, 743, 12, 800, 60), 50) << "the second pair of shades";
    box.Hide();
}

TEST_F(PlayScreenDrawTest, EnergyBeamShrinksWithThePowerLevel) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.Beam.Beamlet[0].HasImage());
    const Frame before = Game().DrawFrame();
    EnergyBeam beam;
    beam.SetUpArcade();
    beam.SetLayer(0);
    beam.powerOverride = 0;
    beam.state.updateCounter = 40;
    beam.Show();
    const Frame full = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, full, 704, 200, 744, 440), 200) << "a long beam at level 0";
    beam.powerOverride = 5;
    beam.SetLevel(5);
    const Frame short5 = Game().DrawFrame();
    // These rows lie inside the strip checked at level 0, and now have to match the empty frame
    // pixel for pixel.
    EXPECT_EQ(ChangedPixels(before, short5, 704, 260, 744, 420), 0) << "60 pixels of beam at level 5";
    EXPECT_GT(ChangedPixels(before, short5, 690, 115, 760, 150), 0) << "the heating pin";
    beam.SetLevel(6);
    beam.powerOverride = 6;
    const Frame lost = Game().DrawFrame();
    EXPECT_EQ(ChangedPixels(before, lost, 704, 205, 744, 600), 0) << "only the pin at level 6";
    beam.Hide();
}

TEST_F(PlayScreenDrawTest, PopupsDrawAroundTheirPlaces) {
    const Frame before = Game().DrawFrame();
    SuperGlorp super;
    super.Setup(400, 300, SuperGlorp::kSuper);
    super.SetLayer(0);
    for (int i = 0; i < 40; ++i) super.Update();
    const Frame burst = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, burst, 340, 240, 460, 360), 500) << "the stars";
    // This rectangle ends at row 240, where the one for the stars begins, so neither count can be
    // met by the other's pixels.
    EXPECT_GT(ChangedPixels(before, burst, 330, 200, 470, 240), 50) << "the title above";
    super.Hide();
    RockSmasherBonus rock;
    rock.Setup(KrPoint{400, 300}, 2);
    rock.SetLayer(0);
    for (int i = 0; i < 30; ++i) rock.Update();
    const Frame smash = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, smash, 330, 180, 470, 360), 500);
    rock.Hide();
    TargetBonus target;
    target.block.column = 0;
    target.block.life = 100;
    target.SetLayer(0);
    const Frame star = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, star, 190, 520, 240, 570), 100) << "the star under the first column";
    target.Hide();
}

TEST_F(PlayScreenDrawTest, ScalyLettersLoadTheirGlyphsAndLand) {
    ScalyLetters::LoadImages();
    EXPECT_TRUE(ScalyLetters::Glyph('A').HasImage());
    EXPECT_TRUE(ScalyLetters::Glyph('7').HasImage());
    // The punctuation pictures are named by X and the character's ASCII code in hexadecimal: '!'
    // is 0x21, hence X21.
    EXPECT_TRUE(ScalyLetters::Glyph('!').HasImage()) << "X21.png";
    EXPECT_TRUE(ScalyLetters::Glyph('@').HasImage()) << "X40.png";
    EXPECT_TRUE(ScalyLetters::Glyph('#').HasImage()) << "X23.png";
    EXPECT_FALSE(ScalyLetters::Glyph('a').HasImage());
    EXPECT_FALSE(ScalyLetters::Glyph('?').HasImage());
    const Frame before = Game().DrawFrame();
    CauldraGrid grid;
    grid.grid_x_origin = 175;
    grid.grid_y_origin = 58;
    grid.square_size = 80;
    // Both hooks are in place for MakeText and taken out right after it, since the grid is a local
    // object and a pointer to it must not outlive this test.
    Pieces::SetTutorialGrid(&grid);
    Pieces::SetStateIndexSource([] { return 7; });
    ScalyLetters::MakeText("GO!", 300);
    Pieces::SetStateIndexSource(nullptr);
    Pieces::SetTutorialGrid(nullptr);
    for (int i = 0; i < 120; ++i) ScalyLetters::StepAll();
    const Frame landed = Game().DrawFrame();
    const auto& g = *ScalyLetters::Letters()[0];
    // A box of 30 by 30 pixels around the first letter's centre, from 20 to 50 rows below the 300
    // passed to MakeText; more than 100 of its 900 pixels must differ.
    EXPECT_GT(ChangedPixels(before, landed, g.centerX - 15, 300 + 20, g.centerX + 15, 300 + 50), 100) << "the G at rest";
    ScalyLetters::Clear();
    const Frame cleared = Game().DrawFrame();
    // Zero over the full screen also needs everything else to draw the same in both frames, so no
    // game update may be put between them.
    EXPECT_EQ(ChangedPixels(before, cleared, 0, 0, 800, 600), 0) << "emptying the list takes every letter and splat away";
}

// A host with fixed answers for the selector: six puzzles, number 2 current, number 1 solved with
// three stars, and input accepted. The calls that would clear scores or restart a board do
// nothing.
class OnePageHost : public PuzzleSelect::Host {
public:
    bool IsPuzzleMode() override { return true; }
    int PuzzleCount() override { return 6; }
    int CurrentPuzzle() override { return 2; }
    bool PuzzleStarted() override { return false; }
    bool CanAcceptInput() override { return true; }
    int PlaySubstate() override { return 2; }
    bool BoardMoving() override { return false; }
    bool ReadPuzzleBoard(int n, PuzzleSelect::Board& board) override {
        // Shifting the colours by the puzzle number gives neighbouring puzzles different boards:
        // the first cells are 1, 2, 3 for puzzle 1 and 2, 3, 4 for puzzle 2. The remainder keeps
        // the colours in 0 to 7.
        for (std::size_t i = 0; i < board.size(); ++i) board[i].colour = static_cast<int>((i + static_cast<std::size_t>(n)) % 8);
        return true;
    }
    int PuzzleStars(int n) override { return n == 1 ? 3 : 0; }
    bool IsPuzzleSolved(int n) override { return n == 1; }
    bool ConfirmAbandon() override { return true; }
    void ClearScores() override {}
    void RestartPuzzleBoard() override {}
    void RestartLevel(int) override {}
};

TEST_F(PlayScreenDrawTest, PuzzleSelectorShowsItsPage) {
    const Frame before = Game().DrawFrame();
    OnePageHost host;
    PuzzleSelect select(&host);
    select.Layout();
    select.SetLayer(0);
    select.SetPage(1, false);
    select.Show();
    const Frame page = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, page, 675, 80, 775, 330), 2000) << "four thumbnails";
    EXPECT_GT(ChangedPixels(before, page, 700, 25, 760, 50), 20) << "the page label";
    // This part of the screen has to match exactly, so the page may not spill out of its place at
    // the right.
    EXPECT_EQ(ChangedPixels(before, page, 0, 0, 640, 500), 0);
    select.Hide();
}

TEST_F(PlayScreenDrawTest, FactoryGuideShowsItsBalloon) {
    FactoryGuide guide;
    guide.SetBackground();
    guide.SetLayer(0);
    guide.SetPage(401, false, false);
    // Taken after the background and page are set up but before Show, so the difference holds just
    // what showing the guide adds.
    const Frame before = Game().DrawFrame();
    guide.Show();
    for (int i = 0; i < 99; ++i) guide.Animate();
    // The measurements below hold for the guide at rest, so the test stops here if 99 steps have
    // not brought it there.
    ASSERT_EQ(guide.phase, FactoryGuide::kIdle);
    const Frame idle = Game().DrawFrame();
    EXPECT_GT(ChangedPixels(before, idle, 0, 600 - guide.ScaledHeight(), guide.ScaledWidth(), 600), 1000) << "the miner";
    EXPECT_GT(ChangedPixels(before, idle, guide.balloonRect.left, guide.balloonRect.top, guide.balloonRect.right,
                      guide.balloonRect.bottom),
              5000)
        << "the balloon";
    guide.Close();
    for (int i = 0; i < 41; ++i) guide.Animate();
    EXPECT_FALSE(guide.IsShown());
}

}  // namespace
