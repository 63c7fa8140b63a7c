#pragma once
// Shared by the font targets: uses a loaded font the way text widgets do.

namespace Pyxa {
class ImageFont;
}

namespace fuzz {

// Measures and draws a short text at two scales and two point sizes.
void ExerciseFont(Pyxa::ImageFont& font);

}  // namespace fuzz
