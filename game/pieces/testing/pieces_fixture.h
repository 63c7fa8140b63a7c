#pragma once
// The fixture of the pieces' tests: a fresh display and sprite manager, the
// recording in-game state as the current one (its grid the current grid),
// and helpers that save and load through memory.  The game harness's shared
// application goes first: its grid, screen and shared pictures are not this
// fixture's.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprites/serial_sprite.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/files/memory_file.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/pieces/testing/recording_playing_base.h"
#include "game/pieces/testing/test_items.h"
#include "game/testing/game_harness.h"

namespace pieces_testing {

class PiecesTest : private game_testing::WithoutSharedGame, public engine_testing::OverlayTest {
protected:
    PiecesTest() {
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
        Pieces::ClearLoadFailure();
    }
    ~PiecesTest() override {
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
        KrSprite::ResetManager();
    }

    CauldraGrid& Grid() { return playing.grid; }

    // Places a test item in a cell, already at rest there.
    TestItem& Put(int column, int row, int type = PieceType::Tuzzle, int colour = -1) {
        GameItem* item = Grid().PlaceItem(NewItem(type, colour), GridCell{column, row});
        EXPECT_NE(item, nullptr) << column << "," << row;
        return static_cast<TestItem&>(*item);
    }

    static std::vector<std::uint8_t> SaveGrid(CauldraGrid& grid) {
        KrSprite::BeginSaveIdentities();
        FileHandle file = KrMemoryFile::Open();
        EXPECT_TRUE(grid.Serialize(SaveStream(file, false)));
        return static_cast<KrMemoryFile*>(file.Get())->Bytes();
    }
    static bool LoadGrid(CauldraGrid& grid, const std::vector<std::uint8_t>& bytes) {
        KrSprite::BeginLoadRelinks();
        const bool ok = grid.Serialize(SaveStream(KrMemoryFile::Open(bytes), true), &MakeTestItem);
        KrSprite::EndLoadRelinks();
        return ok;
    }
    static std::vector<std::uint8_t> SaveSprite(GameSprite& sprite) { return pieces_testing::SaveSpriteBytes(sprite); }
    static bool LoadSprite(GameSprite& sprite, const std::vector<std::uint8_t>& bytes) {
        return pieces_testing::LoadSpriteBytes(sprite, bytes);
    }

    RecordingPlayingBase playing;
};

}  // namespace pieces_testing
