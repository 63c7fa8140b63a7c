// The play screen's own pieces drawn as a player sees them: the buttons,
// the title plate, the combo digits and the puzzle selector's stars fit the
// places the screen gives them, beside the board and on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "game/app/overlays.h"
#include "game/playing/playing.h"
#include "game/screen/puzzle_select.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::Frame;
using game_testing::GameTest;
using game_testing::OnePlayerGameTest;

constexpr KrRect kScreen{0, 0, 800, 600};
// The vessel's brass rim round the board's cells.
constexpr int kVesselRim = 16;

bool Inside(const KrRect& inner, const KrRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const KrRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The screen once the mode's level has started and its board is full (the
// factory guide, which a player's first factory level opens with, closed:
// the level waits for it).
Playing& StartFull(game_testing::GameHarness& game, int type) {
    Playing& playing = game.StartMode(type, 1);
    EXPECT_TRUE(game.StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    game.CloseFactoryGuide();
    EXPECT_TRUE(game.StepUntil([&] { return playing.IsPhaseActive() && playing.grid.CountEmptyCells() == 0; }, 3000));
    return playing;
}

// What an overlay adds to the drawn screen: the frame with it against the
// frame without it, nothing updated in between.  The box holds the first
// and last changed columns and rows; a drawing cut by the screen's edge
// reaches column 0 or 799, row 0 or 599.
Frame::Difference DrawnBy(game_testing::GameHarness& game, KrOverlay& overlay) {
    const Frame with = game.DrawFrame();
    overlay.Hide();
    const Frame without = game.DrawFrame();
    overlay.Show();
    return with.DifferenceFrom(without);
}

class PlayScreenArtTest : public GameTest {};

TEST_F(PlayScreenArtTest, MenuAndHelpButtonsStandBesideTheBoardOnTheScreen) {
    for (const int type : {kArcadeGame, kPuzzleGame, kFactoryGame}) {
        SCOPED_TRACE(type);
        Playing& playing = StartFull(Game(), type);
        const KrRect board = playing.grid.board;
        const KrRect menu = playing.m_MenuButton.GetRect();
        EXPECT_TRUE(Inside(menu, kScreen)) << Describe(menu);
        EXPECT_LE(menu.right, board.left - kVesselRim) << "the menu button left of the vessel " << Describe(menu);
        if (type != kFactoryGame) continue;
        const KrRect help = playing.m_HelpButton.GetRect();
        EXPECT_TRUE(Inside(help, kScreen)) << Describe(help);
        EXPECT_GE(help.left, board.right + kVesselRim) << "the help button right of the vessel " << Describe(help);
    }
}

TEST_F(PlayScreenArtTest, TheTitlePlateStaysAboveTheBoardsFirstRow) {
    for (const int type : {kArcadeGame, kPuzzleGame, kFactoryGame}) {
        SCOPED_TRACE(type);
        Playing& playing = StartFull(Game(), type);
        const Frame::Difference plate = DrawnBy(Game(), playing.m_LevelText);
        ASSERT_GT(plate.pixels, 0) << "the plate is drawn";
        EXPECT_LT(plate.box.bottom, playing.grid.board.top) << plate.Describe();
        EXPECT_GT(plate.box.left, 0) << plate.Describe();
        EXPECT_LT(plate.box.right, 799) << plate.Describe();
    }
}

// The opaque pixels of one tile of a strip: how many separate blobs they
// form (pixels touching at an edge or a corner belong together) and the box
// around them.
struct Ink {
    int blobs = 0;
    KrRect box{0, 0, 0, 0};
};

Ink InkOf(KrTiledOverlay& strip, int tile) {
    const int w = strip.GetTileWidth();
    const int h = strip.GetTileHeight();
    const int stride = strip.GetImageWidth();
    const std::uint32_t* bits = strip.GetImage()->GetBits();
    const int left = (tile % strip.GetColumns()) * w;
    const int top = (tile / strip.GetColumns()) * h;
    auto opaque = [&](int x, int y) { return (bits[(top + y) * stride + left + x] >> 24) >= 128; };
    std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
    Ink ink{0, KrRect{w, h, -1, -1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || !opaque(x, y)) continue;
            ++ink.blobs;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[y * w + x] = 1;
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                ink.box = KrRect{std::min(ink.box.left, cx), std::min(ink.box.top, cy), std::max(ink.box.right, cx),
                                 std::max(ink.box.bottom, cy)};
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !opaque(nx, ny)) continue;
                        seen[ny * w + nx] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return ink;
}

TEST_F(PlayScreenArtTest, TheComboDigitsAreOneFigureEach) {
    // A combo of 25 puts frame 2 beside frame 5, so each of the frames 0..9
    // must be one figure: a single blob, taller than it is wide.
    BankTiles& digits = App().m_Overlays.ComboNumbers;
    ASSERT_TRUE(digits.HasImage());
    ASSERT_GE(digits.GetTileCount(), 10);
    for (int digit = 0; digit < 10; ++digit) {
        const Ink ink = InkOf(digits, digit);
        EXPECT_EQ(ink.blobs, 1) << "frame " << digit;
        EXPECT_GT(ink.box.bottom - ink.box.top, ink.box.right - ink.box.left)
            << "frame " << digit << " " << Describe(ink.box);
    }
    // The popup of a combo of 25 over a board, kept for a look.
    Playing& playing = StartFull(Game(), kArcadeGame);
    playing.m_ComboDisplay.anchorX = playing.grid.board.left + 3 * 80;
    playing.m_ComboDisplay.anchorY = playing.grid.board.top + 80;
    playing.m_ComboDisplay.Show(25);
    Game().Step(30);
    Game().DrawFrame().SavePng(std::string(KR_BINARY_DIR) + "/game/screenshots/art_combo_25.png");
    playing.m_ComboDisplay.Show(0);
}

class PuzzleSelectorArtTest : public OnePlayerGameTest {
protected:
    PuzzleSelectorArtTest() : OnePlayerGameTest("STARRY") {}
};

TEST_F(PuzzleSelectorArtTest, StarsAndCheckMarksStayInsideTheirThumbnails) {
    // The first page's four puzzles solved with three stars each.
    for (int n = 1; n <= 4; ++n) {
        App().SetPuzzleSolved(n);
        App().SetPuzzleStars(4, n);
    }
    Playing& playing = StartFull(Game(), kPuzzleGame);
    ASSERT_NE(playing.m_PuzzleSelect, nullptr);
    PuzzleSelect& select = *playing.m_PuzzleSelect;
    select.SetPage(1, false);
    const auto& bank = App().m_Overlays.Cauldra.Puzzle;
    const int thumbW = bank.ThumbSolved.GetTileWidth();
    const int thumbH = bank.ThumbSolved.GetTileHeight();
    const int starW = bank.ThumbStars.GetTileWidth();
    const int starH = bank.ThumbStars.GetTileHeight();
    // Where the selector draws them within a thumbnail: stars from (65, 38)
    // one star height less 6 apart, the check mark centred and moved (-5, 10).
    const KrRect thumb{0, 0, thumbW, thumbH};
    for (int f = 0; f < 3; ++f) {
        const KrRect star{65, 38 + f * (starH - 6), 65 + starW, 38 + f * (starH - 6) + starH};
        EXPECT_TRUE(Inside(star, thumb)) << "star " << f << " " << Describe(star) << " in " << Describe(thumb);
    }
    const int checkW = bank.ThumbCheck.GetImageWidth();
    const int checkH = bank.ThumbCheck.GetImageHeight();
    EXPECT_LE(checkW, thumbW / 2) << "a check mark over the board, not a panel";
    EXPECT_LE(checkH, thumbH / 2);
    const KrRect check{(thumbW - checkW) / 2 - 5, (thumbH - checkH) / 2 + 10, (thumbW + checkW) / 2 - 5,
                       (thumbH + checkH) / 2 + 10};
    EXPECT_TRUE(Inside(check, thumb)) << Describe(check);

    // On the screen: the page stays right of the board, on the screen.
    Game().DrawFrame().SavePng(std::string(KR_BINARY_DIR) + "/game/screenshots/art_puzzle_stars.png");
    const Frame::Difference page = DrawnBy(Game(), select);
    ASSERT_GT(page.pixels, 0);
    EXPECT_GE(page.box.left, playing.grid.board.right) << page.Describe();
    EXPECT_LT(page.box.right, 799) << page.Describe();
    EXPECT_LT(page.box.bottom, 599) << page.Describe();
}

}  // namespace
