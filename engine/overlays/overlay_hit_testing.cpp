// The pixel-exact hit test of overlays.

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"

bool KrOverlay::HitTest(KrPoint p, std::uint8_t threshold) {
    if (!IsEnabled() || !PointInRect(GetRect(), p.x, p.y)) return false;
    // Settled before the clips and the pixels are consulted, so threshold 0 or a picture without
    // transparency hits anywhere in the bounds.
    if (!HasImage() || threshold == 0 || !HasTransparency()) return true;
    if (ownClip_ && !PointInRect(clipRect_, p.x, p.y)) return false;
    if (clipToVisible_ && !PointInRect(GetEngineHost().VisibleArea(), p.x, p.y)) return false;

    Pyxa::DDImage* image = GetImage();
    const int width = image->GetWidth();
    int column = source_.left + (p.x - GetX());
    if (mirrored_) column = width - 1 - column;
    const int row = source_.top + (p.y - GetY());
    const std::uint32_t* bits = image->GetBits();
    // GetRect covers the scaled size while the offset above is not scaled back: at x 3 of a 2 wide
    // picture drawn double, column is 3. Without this check the index would run into another row
    // or past the pixels.
    if (bits == nullptr || column < 0 || row < 0 || column >= width || row >= image->GetHeight()) return false;
    const std::uint32_t alpha = bits[static_cast<size_t>(row) * static_cast<size_t>(width) + column] >> 24;
    return alpha >= threshold;
}

bool KrOverlay::IsMouseOver() {
    int x = 0;
    int y = 0;
    if (!GetEngineHost().GetMousePos(&x, &y)) return false;
    return HitTest(KrPoint{x, y}, hitAlphaThreshold_);
}
