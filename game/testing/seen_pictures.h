#pragma once
// What a player sees of each picture the screen shows: the screen composed
// as the engine draws it (planes from the furthest back to the nearest,
// within a plane layers from 31 down to 0, within a layer in the order
// shown; the open dialog's pieces in the order it added them, where it draws
// them), each picture's opaque pixels counted where it stands, those beyond
// the screen's edges, and those no picture drawn after it covers.
//
//   for (const SeenPicture& p : SeenPictures(game)) ... p.seen * 2 < p.opaque ...
//
// A picture's pixel is opaque when its alpha, with the picture's own
// transparency, is above kOpaqueAlpha; it covers what is under it when that
// alpha is at least kCoveringAlpha and the picture is not drawn additively.
// A dialog under the open one (drawn by the program, not by pieces of the
// open dialog) covers the pixels its drawing changes.

#include <cstdint>
#include <vector>

#include "foundation/math/kr_rect.h"
#include "game/testing/game_harness.h"

class KrOverlay;

namespace game_testing {

struct SeenPicture {
    KrOverlay* overlay = nullptr;
    // A piece the open dialog draws as part of itself.
    bool dialogPiece = false;
    // Drawn before the open dialog: the screen under it, shown on its own
    // screen, not this one.
    bool underDialog = false;
    KrRect rect{};      // where it stands, scaled
    int opaque = 0;     // its opaque pixels where it stands
    int offScreen = 0;  // of them, beyond the screen's edges
    int seen = 0;       // of them, on the screen and covered by nothing drawn after it
    // Of the others, those covered by pictures standing inside its
    // rectangle (within 8 px): panels on a panel, which it frames.
    int framed = 0;
    // The picture drawn after it that covers most of its pixels (null: none).
    KrOverlay* coveredBy = nullptr;
    int coveredByPixels = 0;
};

constexpr std::uint8_t kOpaqueAlpha = 33;
constexpr std::uint8_t kCoveringAlpha = 224;

// Every enabled picture of the screen shown now (and of the open dialog's
// pieces) that has an image, in drawing order, and the engine's plain
// pictures without one (with no pixels).  Text boxes and edit fields are
// their text, not pictures: they are left out, and cover nothing.
std::vector<SeenPicture> SeenPictures(GameHarness& game);

// The alpha (0..255) the overlay draws at a screen pixel, its transparency
// taken in; 0 outside it.
int DrawnAlpha(KrOverlay& o, int x, int y);

}  // namespace game_testing
