#pragma once
// A sprite batch: many stretched, optionally turned, tinted copies of parts
// of one image, handed down the drawing layers in one call.  Whatever a
// single draw sets up afresh - the clip, the draw mode, the source image's
// textures and the device's state in 3D, the surface lock in 2D - a batch
// sets up once, while every sprite keeps the pixels a draw of its own gives.

#include "framework/base/rect.h"
#include "framework/base/rgba.h"

namespace Pyxa {

// One sprite: src of the batch's image stretched over box, turned by angle
// (radians) about the centre (box.x + box.width / 2, box.y + box.height / 2)
// unless angle is 0, and multiplied by colour.
struct Sprite {
    Rect src;
    Rect box;
    double angle = 0;
    Rgba colour = Rgba::White;
};

}  // namespace Pyxa
