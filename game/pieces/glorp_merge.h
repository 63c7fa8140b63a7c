#pragma once
// GlorpMerge: the picture of an absorbed tuzzle for the 20 ticks after a
// merge.  A straight merge stretches from the absorbed cell toward the
// absorber and then shrinks into it while fading; a diagonal one shows
// nothing.  It lives in the application's first object list, which updates,
// draws and saves it.
//
// Saved form: an 80-byte block, then the GameSprite layers:
//   [0] from x, [4] from y, [8] to x, [12] to y, [16] current x, [20] current y,
//   [24] colour, [28] size, [32] ticks, [36] opacity, [40] dx, [44] dy (int32),
//   [48] distance, [56] scale x, [64] scale y (double), [72] reserved (9),
//   [76] the body picture: 0 for none, else its image-bank index + 1
//        (index = size x 8 + colour).

#include <cstddef>
#include <cstdint>

#include "foundation/math/kr_rect.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"

class GlorpMerge : public GameSprite {
public:
    static constexpr int kTicks = 20;
    static constexpr int kSizes = 7;
    static constexpr std::size_t kBlockSize = 80;

    struct Block {
        KrPoint from, to, current;
        std::int32_t colour = 0;
        std::int32_t size = 0;
        std::int32_t ticks = 0;
        std::int32_t opacity = 0;
        std::int32_t dx = 0, dy = 0;
        double distance = 0;
        double scaleX = 1, scaleY = 1;
        std::int32_t reserved = 9;
        std::int32_t body = 0;  // image-bank index + 1, 0 for none

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        void Read(const std::uint8_t (&bytes)[kBlockSize]);
        // Null when the values can be used; else what is wrong with them.
        const char* Problem() const;
    };

    // Layer 1, shown; the spawner moves it to layer 15.
    GlorpMerge();

    // Positions are the two tuzzles' drawn positions (top-left corners);
    // the merge runs between their centres.
    void Start(GridCell absorber, KrPoint fromPosition, KrPoint toPosition, GridCell absorbed, int colour, int size);
    // Takes the image bank's tuzzle body of the size and colour.  A size
    // outside 0..6 or a colour outside 0..7 is an unrecoverable error.
    void SetOverlayForSize();

    void Reset() override;
    // One tick of the stretch, shrink and fade.
    void Update() override;
    int GetType() override { return PieceType::GlorpMerge; }
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "GlorpMerge"; }

    const Block& State() const { return m_; }

private:
    // The width and height of one tile of the body picture (0 without one).
    int BodyWidth() const;
    int BodyHeight() const;

    Block m_;
};
