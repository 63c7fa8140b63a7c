#pragma once
// LILROCK: a small flying debris bit (rock bits, egg bits) that spins,
// falls under gravity 0.096 pixels per update squared, may bounce off a line
// that moves 80 pixels lower each bounce, may fade over its life, and ends
// when its life is used up or it falls below the screen.
//
// Saved form (type 39): the 56-byte block below, little-endian, then the
// game sprite's layers.  The strip is saved as its saved-pointer number
// ("&m_Overlays.RockBit", "&m_Overlays.LittleRockBit",
// "&m_Overlays.Mystery.Eggbits", ...).  Every field is checked on loading.

#include <cstddef>
#include <cstdint>

#include "game/pieces/game_sprite.h"

class KrTiledOverlay;

class LILROCK : public GameSprite {
public:
    static constexpr int kType = 39;
    static constexpr double kGravity = 0.096;
    static constexpr int kBounceStep = 80;
    // Positions and speeds beyond these are damage in a saved block.
    static constexpr double kMaxCoord = 1e6;
    static constexpr double kMaxSpeed = 1e4;

    struct Block {
        static constexpr std::size_t kSize = 56;
        std::int32_t age = 0;           // [0]
        std::int32_t spin = 0;          // [4] thousandths of a degree per update
        std::int32_t life = -1;         // [8] -1: until it leaves the screen
        std::int32_t bounceLine = 0;    // [12]
        bool fade = false;              // [16]
        bool loop = false;              // [17] the tiles repeat (else they stop on the last)
        bool bounce = false;            // [18] and 5 bytes padding
        double x = 0, y = 0;            // [24] [32]
        double speedX = 0, speedY = 0;  // [40] [48]
    };

    // Layer 1, shown, then moved to layer 7.
    LILROCK();

    // Takes the strip (a bank member), places the bit at (x, y), plays all
    // tiles from a random one every 3 updates (once, or repeating with the
    // loop flag), spin random -5..5 degrees per update, x speed factor x
    // random -100..100 / 125, y speed factor x random -400..-300 / 125.
    // The caller sets bounce, bounceLine, fade, life.
    void Launch(KrTiledOverlay* strip, double factor, int x, int y);

    void Update() override;
    // Takes the strip again with its tile grid.
    void Reset() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "LILROCK"; }
    bool Serialize(SaveStream stream) override;

    Block block;
    KrTiledOverlay* strip = nullptr;
};
