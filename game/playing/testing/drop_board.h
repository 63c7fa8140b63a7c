#pragma once
// Fixture of the drop tests: a fresh display and sprite manager and a
// board (the current grid while the test runs) with the game's geometry,
// plus a stand-in for pieces whose classes the test does not need.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/sprites/sprite.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/testing/game_harness.h"

namespace drop_testing {

// A board piece of a type that never merges (a coin, a miner ...).
class StillItem : public GameItem {
public:
    explicit StillItem(int type) : type_(type) {}
    void Reset() override {}
    int GetType() override { return type_; }
    bool IsCoin() override { return type_ == PieceType::Coin; }
    bool CanMergeWith(GameItem*) override { return false; }
    const char* SavedClassName() const override { return "Coin"; }

private:
    int type_;
};

// Coins, miners and the like as still items (quick to make); the rest by
// MakeDropPiece.
inline std::unique_ptr<GameItem> MakeTestPiece(const Drop& drop) {
    switch (drop.kind) {
        case DropKind::Coin:
        case DropKind::SunshineTuzzle:
        case DropKind::Miner:
        case DropKind::ClockBonus: return std::make_unique<StillItem>(drop.kind);
        default: return MakeDropPiece(drop);
    }
}

// The engine host, display, sprite manager and current grid are its own: the
// shared application goes first.
class DropBoardTest : private game_testing::WithoutSharedGame, public engine_testing::OverlayTest {
protected:
    DropBoardTest() {
        KrSprite::ResetManager();
        board.grid_x_origin = 175;
        board.grid_y_origin = 58;
        board.square_size = 80;
        board.tuzzle_merges = 30;
        board.ApplyGeometry();
        Pieces::SetTutorialGrid(&board);
        Pieces::SetStateIndexSource([] { return Pieces::kTutorialStateIndex; });
    }
    ~DropBoardTest() override {
        board.Clear();
        Pieces::SetTutorialGrid(nullptr);
        Pieces::SetStateIndexSource(nullptr);
        KrSprite::ResetManager();
    }

    Tuzzle& PutTuzzle(int column, int row, int colour, int size = 0) {
        GameItem* item = board.PlaceItem(std::make_unique<Tuzzle>(colour, size), GridCell{column, row});
        EXPECT_NE(item, nullptr) << column << "," << row;
        return static_cast<Tuzzle&>(*item);
    }
    GameItem& PutStill(int column, int row, int type = PieceType::Coin) {
        GameItem* item = board.PlaceItem(std::make_unique<StillItem>(type), GridCell{column, row});
        EXPECT_NE(item, nullptr) << column << "," << row;
        return *item;
    }
    // One letter per cell, rows top to bottom: "." empty, digit a tuzzle
    // colour, "c" a coin.
    std::string Picture() const {
        std::string out;
        for (int r = 0; r < CauldraGrid::kRows; ++r) {
            for (int c = 0; c < CauldraGrid::kColumns; ++c) {
                GameItem* item = board.GetCell(c, r);
                if (item == nullptr)
                    out += '.';
                else if (item->GetType() == PieceType::Tuzzle)
                    out += static_cast<char>('0' + static_cast<Tuzzle*>(item)->Colour());
                else
                    out += 'c';
            }
            out += '\n';
        }
        return out;
    }

    CauldraGrid board;
};

}  // namespace drop_testing
