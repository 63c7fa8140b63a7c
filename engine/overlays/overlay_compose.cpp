// Composing one overlay's image into another's: pixel for pixel (or every
// n-th pixel) in memory, or stretched through the framework.

#include "engine/overlays/engine_rect.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/draw_mode.h"

namespace {

// Keeps the destination's alpha and mixes only the colours, which are taken as not premultiplied.
// Source 200 with alpha 128 over 100 gives (25600 + 12700) / 255 = 150; alpha 255 gives the source
// colour exactly.
std::uint32_t Blend(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    std::uint32_t result = dst & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        result |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    return result;
}

}  // namespace

void KrOverlay::Compose(int mode, const KrRect& destRect, KrOverlay& destination, KrOverlay& source,
                        const KrRect& srcRect) {
    Pyxa::DDImage* to = destination.GetImage();
    Pyxa::DDImage* from = source.GetImage();
    if (to == nullptr || from == nullptr) return;
    const int dw = RectWidth(destRect);
    const int dh = RectHeight(destRect);
    const int sw = RectWidth(srcRect);
    const int sh = RectHeight(srcRect);

    // One larger side is enough to send the whole job to the framework. That path applies the
    // source's tint and the destination's clip area, neither of which the pixel loop reads.
    if (dw > sw || dh > sh) {
        to->StretchBlt(from, ToPyxaRect(destRect), ToPyxaRect(srcRect), ToPyxaRect(destination.ClipArea()),
                       ToRgba(source.tint_), mode == 1 ? Pyxa::kDrawModeAdditive : Pyxa::kDrawModeNormal, false);
        to->MarkBitsChanged();
        return;
    }
    // Past this point each destination side is positive and no larger than its source side, so the
    // loops may skip source pixels but never repeat one.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

    const bool sourceTransparency = source.HasTransparency();
    std::uint32_t* out = to->GetBits();
    const std::uint32_t* in = from->GetBits();
    if (out == nullptr || in == nullptr) return;
    const int toWidth = to->GetWidth();
    const int toHeight = to->GetHeight();
    const int fromWidth = from->GetWidth();
    const int fromHeight = from->GetHeight();
    for (int j = 0; j < dh; ++j) {
        const int y = destRect.top + j;
        // Picks the nearest earlier row: 10 source rows into 4 take rows 0, 2, 5 and 7.
        const int sy = srcRect.top + j * sh / dh;
        // Rectangles may hang over either image. Outside rows are skipped, not shifted, so the
        // rest keep their places.
        if (y < 0 || y >= toHeight || sy < 0 || sy >= fromHeight) continue;
        std::uint32_t* outRow = out + static_cast<size_t>(y) * static_cast<size_t>(toWidth);
        const std::uint32_t* inRow = in + static_cast<size_t>(sy) * static_cast<size_t>(fromWidth);
        for (int i = 0; i < dw; ++i) {
            const int x = destRect.left + i;
            const int sx = srcRect.left + i * sw / dw;
            if (x < 0 || x >= toWidth || sx < 0 || sx >= fromWidth) continue;
            const std::uint32_t pixel = inRow[sx];
            // A source without transparency needs no blending, so mode 2 becomes a plain copy that
            // also overwrites the destination's alpha.
            if (mode == 0 || (mode == 2 && !sourceTransparency)) {
                outRow[x] = pixel;
            } else if ((pixel >> 24) != 0) {
                outRow[x] = mode == 1 ? pixel : Blend(pixel, outRow[x]);
            }
        }
    }
    // The pixels were written directly through the pointer, so the image has to be told.
    to->MarkBitsChanged();
}

void KrOverlay::ComposeAt(const KrRect& srcRect, int x, int y, KrOverlay& destination, KrOverlay& source, int mode) {
    // Both rectangles have the same size, so this takes the pixel loop and never stretches.
    const KrRect destRect{x, y, x + RectWidth(srcRect), y + RectHeight(srcRect)};
    Compose(mode, destRect, destination, source, srcRect);
}
