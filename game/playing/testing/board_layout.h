#pragma once
// A board laid out by hand in a running game, for the game tests of the
// in-game screen.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace playing_testing {

// The piece kind a layout character other than a tuzzle stands for.
inline int SpecialPieceKind(char ch) {
    switch (ch) {
        case 'X': return DropKind::ExplodingTuzzle;
        case 'C': return DropKind::ColorblastTuzzle;
        case 'G': return DropKind::GlorpmassTuzzle;
        case '$': return DropKind::Coin;
        default: return DropKind::Nothing;
    }
}

// Rows top first, one character a column: '.' an empty cell, a digit a
// size-0 tuzzle of that colour, a letter a red tuzzle of a size (a = 1 ...
// g = 7), 'X' an exploding, 'C' a colour-blast and 'G' a glorp-mass tuzzle,
// '$' a coin.  The board is cleared first; the drop queue empties, nothing is
// pending or settling, the level multiplier is 1, and two updates pass.
// Fails the test (check HasFatalFailure) on a row that is not six cells or
// a cell that does not take the piece.
inline void LayOutBoard(game_testing::GameHarness& game, Playing& playing, const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(CauldraGrid::kRows));
    CauldraGrid& grid = playing.grid;
    grid.Clear();
    for (int r = 0; r < CauldraGrid::kRows; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        ASSERT_EQ(row.size(), static_cast<std::size_t>(CauldraGrid::kColumns)) << row;
        for (int c = 0; c < CauldraGrid::kColumns; ++c) {
            const char ch = row[static_cast<std::size_t>(c)];
            if (ch == '.') continue;
            if (const int kind = SpecialPieceKind(ch); kind != DropKind::Nothing) {
                ASSERT_NE(grid.PlaceItem(MakePieceOfKind(kind - 1), GridCell{c, r}), nullptr);
                continue;
            }
            const bool digit = ch >= '0' && ch <= '9';
            const bool letter = ch >= 'a' && ch <= 'g';
            ASSERT_TRUE(digit || letter) << "cell " << c << " of " << row;
            const int colour = digit ? ch - '0' : 0;
            const int size = letter ? ch - 'a' + 1 : 0;
            ASSERT_NE(grid.PlaceItem(std::make_unique<Tuzzle>(colour, size), GridCell{c, r}), nullptr);
        }
    }
    playing.dropQueue.clear();
    playing.m_DropsPending = false;
    playing.m_Settling = false;
    playing.m_LevelMultiplier = 1;
    game.Step(2);
}

}  // namespace playing_testing
