// Measuring and drawing text with a font: widths, kerning, tab stops,
// alignment, justification and the thickness passes.

#include <algorithm>
#include <cstdint>

#include "engine/overlays/engine_host.h"
#include "engine/text/kr_font.h"
#include "framework/graphics/dd_image.h"

namespace {

// Pixels outside the picture count as transparent, so glyph rectangles that reach past its edge
// can be scanned. The caller must have checked that image and bits are not null.
std::uint8_t AlphaAt(Pyxa::DDImage* image, const std::uint32_t* bits, int x, int y) {
    if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return 0;
    return static_cast<std::uint8_t>(
        bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->GetWidth()) + static_cast<std::size_t>(x)] >>
        24);
}

}  // namespace

// One thickness pass of a DrawText call.
struct KrFont::Pass {
    Pyxa::Graphics* g = nullptr;
    KrOverlay* target = nullptr;
    int k = 0;
    // The bounds are 64-bit, as are the positions compared with them, so that a pen near the int
    // limits plus a glyph's width can't overflow.
    std::int64_t boundRight = 0;
    std::int64_t boundBottom = 0;
    int drawn = 0;
};

// Finds how far the second glyph can move left before the two touch. Each row adds the transparent
// columns at the right of the first to those at the left of the second, and the smallest sum wins:
// rows with 2 + 1 and 0 + 2 free columns give -2.
int KrFont::ComputeKerning(unsigned char first, unsigned char second) const {
    const KrRect& a = metrics_->glyphs[first];
    const KrRect& b = metrics_->glyphs[second];
    const int height = a.bottom - a.top;
    // Rows are compared pair by pair, which needs glyphs of equal height.
    if (height != b.bottom - b.top) return 0;
    Pyxa::DDImage* image = GetImage();
    const std::uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr) return 0;
    const int widthA = a.right - a.left;
    const int widthB = b.right - b.left;
    int smallest = widthA + widthB;
    for (int row = 0; row < height; ++row) {
        int gapA = 0;
        while (gapA < widthA && AlphaAt(image, bits, a.right - 1 - gapA, a.top + row) == 0) ++gapA;
        int gapB = 0;
        while (gapB < widthB && AlphaAt(image, bits, b.left + gapB, b.top + row) == 0) ++gapB;
        smallest = std::min(smallest, gapA + gapB);
    }
    return -smallest;
}

int KrFont::Kerning(std::string_view text, std::size_t i) const {
    if (!kerningOn_ || i + 1 >= text.size()) return 0;
    const char current = text[i];
    const char next = text[i + 1];
    // Blanks keep their full width, and a tab that may jump to a stop has no neighbour to move
    // closer to.
    if ((next == '\t' && tabStopCount_ > 0) || next == ' ' || current == ' ') return 0;
    const auto first = static_cast<unsigned char>(current);
    const auto second = static_cast<unsigned char>(next);
    if (!HasGlyph(first) || !HasGlyph(second)) return 0;
    // The two byte values fit 16 bits exactly, with 255 * 256 + 255 = 65535 as the largest. "AV"
    // gives 65 * 256 + 86 = 16726.
    const auto key = static_cast<std::uint16_t>(first * 256 + second);
    // The cache lives in the shared metrics, so a pair measured through one copy of the font is
    // known to the others, and this const method can still add to it. Create clears it when the
    // glyphs change.
    auto& cache = metrics_->kerning;
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    const int value = ComputeKerning(first, second);
    cache.emplace(key, value);
    return value;
}

int KrFont::TextWidth(std::string_view text) const {
    if (GetImage() == nullptr) return 0;
    int width = 0;
    int tab = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' && tab < tabStopCount_) {
            // A tab sets the width to the stop's position instead of adding to it. A tab at the
            // very end leaves the width alone, and tabs beyond the last stop are treated as
            // ordinary characters.
            if (i + 1 < text.size()) width = tabStops_[tab].x;
            ++tab;
            continue;
        }
        if (!HasGlyph(c)) continue;
        const KrRect& g = metrics_->glyphs[c];
        width += spacing_ + (g.right - g.left) + Kerning(text, i);
    }
    // Thickness counts once for the whole text, since the passes shift the text as a whole. Sums
    // of separately measured pieces therefore include it once per piece.
    return width + thickness_;
}

int KrFont::DrawText(Pyxa::Graphics* g, const char* text, const KrTextOptions& options) {
    // Building a string_view from a null pointer is undefined, so null has to be caught before the
    // conversion.
    if (text == nullptr) return 0;
    return DrawText(g, std::string_view(text), options);
}

int KrFont::DrawText(Pyxa::Graphics* g, std::string_view text, const KrTextOptions& options) {
    int x = options.x;
    if (options.alignment == kRight) x -= TextWidth(text);
    if (options.alignment == kCentre) x -= TextWidth(text) / 2;
    // Runs before the checks below, so the callback gets the line even if none of it ends up
    // drawn.
    if (options.lineCallback) options.lineCallback(text);

    Pass pass;
    pass.g = g;
    pass.target = options.target;
    if (screenBound_) {
        pass.boundRight = GetEngineHost().ScreenWidth();
        pass.boundBottom = GetEngineHost().ScreenHeight();
    } else {
        pass.boundRight = fontClip_.right;
        pass.boundBottom = fontClip_.bottom;
    }
    if (options.justifyExtra != 0 && std::count(text.begin(), text.end(), ' ') == 0) return 0;
    // x is already aligned, hence kLeft; passing the alignment on would shift the text twice.
    // Thickness 2 makes three passes, offset by 0, 1 and 2 pixels both right and down.
    for (pass.k = 0; pass.k <= thickness_; ++pass.k) DrawPass(pass, text, x, options.y, options.justifyExtra, kLeft);
    return pass.drawn;
}

// Draws one pass from left to right, and calls itself for the text of a right-aligned or centred
// tab column, with the tab stop as the point to align to.
int KrFont::DrawPass(Pass& pass, std::string_view text, int x, int y, int justifyExtra, int alignment) {
    if (alignment == kRight) x -= TextWidth(text);
    if (alignment == kCentre) x -= TextWidth(text) / 2;
    const int blanks = justifyExtra != 0 ? static_cast<int>(std::count(text.begin(), text.end(), ' ')) : 0;
    int blankIndex = 0;
    int pen = x;
    int tab = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' && tab < tabStopCount_) {
            const TabStop& stop = tabStops_[tab++];
            pen = x + stop.x;
            if (stop.alignment != kLeft) {
                std::size_t end = text.find('\t', i + 1);
                if (end == std::string_view::npos) end = text.size();
                // The column runs up to the next tab, so the nested call never meets a tab and can
                // count its own stops from 0.
                const std::string_view column = text.substr(i + 1, end - i - 1);
                DrawPass(pass, column, pen, y, 0, stop.alignment);
                if (stop.alignment == kCentre) pen += TextWidth(column) / 2;
                // The loop's increment then lands on the next tab, or on the end of the text, so
                // the column isn't drawn again.
                i = end - 1;
            }
            continue;
        }
        if (!HasGlyph(c)) continue;
        if (blanks > 0 && c == ' ') {
            // The remainder goes to the leftmost blanks, one pixel each: 7 extra pixels over 3
            // blanks add 3, 2 and 2.
            pen += justifyExtra / blanks + (blankIndex < justifyExtra % blanks ? 1 : 0);
            ++blankIndex;
        }
        const KrRect& glyph = metrics_->glyphs[c];
        DrawGlyph(pass, glyph, pen, y);
        pen += Kerning(text, i) + (glyph.right - glyph.left) + spacing_;
    }
    return pass.drawn;
}

void KrFont::DrawGlyph(Pass& pass, const KrRect& glyph, int pen, int y) {
    const std::int64_t px = static_cast<std::int64_t>(pen) + pass.k;
    const std::int64_t py = static_cast<std::int64_t>(y) + pass.k;
    const int width = glyph.right - glyph.left;
    const int height = glyph.bottom - glyph.top;
    // Anything starting left of or above 0 counts as outside.
    const bool visible = px >= 0 && py >= 0 && px + width <= pass.boundRight && py + height <= pass.boundBottom;
    // A glyph that crosses the bounds is left out whole, but the pen in DrawPass still moves on by
    // its width.
    if (!visible) return;
    // Counted before clipping and before a destination is chosen, and in the first pass only, so
    // thickness doesn't multiply the answer.
    if (pass.k == 0) ++pass.drawn;
    // Cutting matters only when the screen is the bound; otherwise the bounds are the clip's own
    // edges and a glyph crossing them has already been dropped. Ten columns at px 95 with the
    // clip's right edge at 100 keep their left five.
    const std::int64_t cutWidth = std::min<std::int64_t>(width, fontClip_.right - px);
    const std::int64_t cutHeight = std::min<std::int64_t>(height, fontClip_.bottom - py);
    if (cutWidth <= 0 || cutHeight <= 0) return;
    const KrRect src{glyph.left, glyph.top, glyph.left + static_cast<int>(cutWidth),
                     glyph.top + static_cast<int>(cutHeight)};
    if (pass.g != nullptr) {
        // The font is itself the overlay being drawn, so its source rectangle and position are
        // overwritten with every glyph.
        SetSourceRect(src);
        SetPos(static_cast<int>(px), static_cast<int>(py));
        KrOverlay::Draw(*pass.g);
    } else if (pass.target != nullptr) {
        ComposeAt(src, static_cast<int>(px), static_cast<int>(py), *pass.target, *this, metrics_->mono ? 2 : 0);
    }
}

int KrFont::DrawAt(int x, int y, Pyxa::Graphics* g, std::string_view text, int alignment) {
    KrTextOptions options;
    options.x = x;
    options.y = y;
    options.alignment = alignment;
    return DrawText(g, text, options);
}

void KrFont::DrawCenteredInRect(std::string_view text, Pyxa::Graphics* g, int left, int top, int right,
                                int bottom) {
    const int width = right - left;
    const int height = bottom - top;
    if (text.empty() || text.find('\n') != std::string_view::npos || width <= 0 || height <= 0) return;
    const int textWidth = TextWidth(text);
    if (textWidth > width || height < GetLineHeight()) return;
    // The position is already centred, so the text is drawn left-aligned. An odd pixel goes to the
    // right or below: 51 spare pixels leave 25 on the left and 26 on the right.
    DrawAt(left + (width - textWidth) / 2, top + (height - GetLineHeight()) / 2, g, text, kLeft);
}
