// The play screen of each mode, drawn as a player sees it once a level has
// started: the vessel's floors where the mode puts them, the board full with
// every piece in its cell, the field drawn.  Each frame is saved as a PNG in
// the build's screenshots folder for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

void SaveFrame(const game_testing::Frame& frame, const std::string& name) {
    frame.SavePng(std::string(KR_BINARY_DIR) + "/game/screenshots/mode_" + name + ".png");
}

class ModeScreensTest : public GameTest {};

TEST_F(ModeScreensTest, EachModeShowsItsVesselAndAFullBoard) {
    const struct {
        const char* name;
        int type;
    } modes[] = {{"arcade", kArcadeGame}, {"karma", kKarmaGame}, {"puzzle", kPuzzleGame}, {"factory", kFactoryGame}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        Playing& playing = Game().StartMode(mode.type, 1);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
        Game().CloseFactoryGuide();
        ASSERT_TRUE(Game().StepUntil([&] { return playing.IsPhaseActive() && playing.grid.CountEmptyCells() == 0; },
                                     3000));
        Game().Step(60);
        const game_testing::Frame frame = Game().DrawFrame();
        SaveFrame(frame, mode.name);

        // The floors stand where the mode's layout puts them.
        const Playing::ModeLayout layout = Playing::ModeLayoutFor(mode.type, playing.factorySubType);
        const std::pair<const std::string*, KrPoint> floors[] = {{&layout.floor1, layout.floor1Pos},
                                                                 {&layout.floor2, layout.floor2Pos}};
        int shownFloors = 0;
        for (std::size_t i = 0; i < 2; ++i) {
            if (floors[i].first->empty()) continue;
            const CauldraFloor& floor = playing.m_Floors[i];
            if (!floor.IsShown()) continue;
            ++shownFloors;
            EXPECT_EQ(floor.restX, floors[i].second.x) << i;
            EXPECT_EQ(floor.restY, floors[i].second.y) << i;
        }
        EXPECT_GE(shownFloors, 1);

        // Every piece rests in its cell of the field at (175, 58).
        const CauldraGrid& grid = playing.grid;
        EXPECT_EQ(grid.board, (KrRect{175, 58, 175 + 480, 58 + 480}));
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            for (int row = 0; row < CauldraGrid::kRows; ++row) {
                const GameItem* item = grid.GetCell(column, row);
                ASSERT_NE(item, nullptr) << column << "," << row;
                const KrPoint at = grid.CellToPixel(GridCell{column, row});
                EXPECT_EQ(item->GetX(), at.x) << column << "," << row;
                EXPECT_EQ(item->GetY(), at.y) << column << "," << row;
            }
        }

        // The field is drawn: its pixels hold many colours.
        std::set<std::uint32_t> colours;
        for (int y = 58; y < 538; y += 3) {
            for (int x = 175; x < 655; x += 3) colours.insert(frame.At(x, y) & 0xFFFFFFu);
        }
        EXPECT_GT(colours.size(), 200u);
    }
    Game().StartAtTitle();
}

}  // namespace
