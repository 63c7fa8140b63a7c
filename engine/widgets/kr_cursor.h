#pragma once
// The mouse pointer the game draws itself: a sprite on layer 1 that shows a
// normal tile, and a hot tile (or its own tile animation) while its
// position lies inside a hot rectangle (or outside it, when asked).  The
// owner moves it with the mouse.  Main thread only.
//
// Saved form, little-endian: normal tile, hot tile (int32 each), the hot
// rectangle (left, top, right, bottom, int32 each), the animated flag and
// the hot-outside flag (1 byte each), then, only when animated, an int32
// byte count and that many bytes of the tile-state block (tiled_overlay.h).

#include <cstdint>

#include "engine/sprites/sprite.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"

class KrCursor : public KrSprite {
public:
    // On layer 1, shown at once, not scrolled with its plane.
    KrCursor();

    // The hot tile and the rectangle; animated and hot-outside off, the
    // tile animation stopped, the hot tile shown at once.
    void SetHotRect(int hotFrame, const KrRect& rect);
    // Normal and hot tile 0, animated and hot-outside off, the tile
    // animation stopped, the rectangle stored, tile 0 shown.
    void Reset(const KrRect& rect);

    // Picks the look, then draws as a tiled overlay.  The hot test runs
    // only when the hot look differs from the normal one (a hot tile of its
    // own, or the animation): inside the rectangle (outside with
    // hotOutside) the hot tile shows, or the tile animation starts from its
    // first entry unless it runs; elsewhere the normal tile shows and the
    // animation stops.
    void Draw(Pyxa::Graphics& g) override;

    // Saving writes the saved form; true when every write succeeded.
    // Loading reads the whole record first: a short record, or a tile-state
    // block whose count lies outside 28..4127 or that the tile layer would
    // refuse, answers false and changes nothing.
    bool Serialize(SaveStream stream);

    // Whether the look Draw picks now is the hot one.
    bool IsHot();

    bool animatedHot = false;
    bool hotOutside = false;
    std::int32_t normalFrame = -1;
    std::int32_t hotFrame = -1;
    KrRect hotRect{};
};
