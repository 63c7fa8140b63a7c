#pragma once
// Saving a game sprite into memory and loading it back, as a saved game
// does, for the tests of pieces and of the play screen's sprites.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprites/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "game/pieces/game_sprite.h"

namespace pieces_testing {

inline std::vector<std::uint8_t> SaveSpriteBytes(GameSprite& sprite) {
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(sprite.Serialize(SaveStream(file, false)));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

inline bool LoadSpriteBytes(GameSprite& sprite, const std::vector<std::uint8_t>& bytes) {
    KrSprite::BeginLoadRelinks();
    const bool ok = sprite.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
    KrSprite::EndLoadRelinks();
    return ok;
}

}  // namespace pieces_testing
