// Finding the glyph rectangles of a font picture.  Every scan reads only
// pixels inside the picture: a scan that reaches the edge ends there, and a
// character whose glyph would start at or beyond the edge gets none.

#include <cstdint>

#include "engine/text/kr_font.h"
#include "framework/graphics/dd_image.h"

namespace {

class Pixels {
public:
    explicit Pixels(Pyxa::DDImage* image)
        : bits_(image != nullptr ? image->GetBits() : nullptr),
          width_(bits_ != nullptr ? image->GetWidth() : 0),
          height_(bits_ != nullptr ? image->GetHeight() : 0) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t At(int x, int y) const {
        return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    // All pixels of column x from top, height rows, have alpha 0.  A column
    // at or beyond the edge is not empty.
    bool ColumnEmpty(int x, int top, int height) const {
        if (x < 0 || x >= width_) return false;
        for (int y = top < 0 ? 0 : top; y < top + height && y < height_; ++y) {
            if ((At(x, y) >> 24) != 0) return false;
        }
        return true;
    }

private:
    const std::uint32_t* bits_;
    int width_;
    int height_;
};

bool Usable(const KrRect& g, int width) { return g.left < width && g.right > g.left; }

}  // namespace

void KrMonoFont::DefineGlyphs(const std::string& characters) {
    Metrics& m = *metrics_;
    const Pixels pixels(GetImage());
    const int width = pixels.Width();
    const int lh = m.lineHeight;
    int top = 0;
    auto find = [&](int x) {
        while (x < width && pixels.ColumnEmpty(x, top, lh)) ++x;
        const int start = x;
        while (x < width && !pixels.ColumnEmpty(x, top, lh)) ++x;
        return KrRect{start, top, x, top + lh};
    };
    auto store = [&](char c, const KrRect& g) {
        m.glyphs[static_cast<unsigned char>(c)] = Usable(g, width) ? g : kNoGlyph;
    };

    int previousEnd = -1;
    bool rowStart = true;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char c = characters[i];
        if (c == '\n' && i + 1 < characters.size()) {
            top += lh;
            rowStart = true;
            continue;
        }
        KrRect g;
        if (rowStart) {
            g = find(0);
            rowStart = false;
        } else if (c == ' ') {
            int r = previousEnd + 1;
            while (r < width && pixels.ColumnEmpty(r, top, lh)) ++r;
            g = KrRect{previousEnd + 1, top, r < width ? r - 1 : width, top + lh};
            if (g.left > g.right) g = KrRect{g.left, top, g.left, top + lh};
            // A blank may be narrow, but it must start inside the picture.
            m.glyphs[static_cast<unsigned char>(c)] = g.left <= width ? g : kNoGlyph;
            previousEnd = g.right;
            continue;
        } else {
            g = find(previousEnd + 1);
        }
        store(c, g);
        previousEnd = g.right;
    }
}

void KrOpaqueFont::DefineGlyphs(const std::string& characters) {
    Metrics& m = *metrics_;
    const Pixels pixels(GetImage());
    const int width = pixels.Width();
    const int lh = m.lineHeight;
    int top = 1;
    int x = 0;
    std::size_t count = 0;
    for (const char c : characters) {
        if (count++ == 256) break;
        if (c == '\n') {
            top += lh + 1;
            x = 0;
            continue;
        }
        const int markerY = top - 1;
        if (x >= width || markerY >= pixels.Height() || lh <= 0) {
            m.glyphs[static_cast<unsigned char>(c)] = kNoGlyph;
            continue;
        }
        const std::uint32_t marker = pixels.At(x, markerY);
        int end = x + 1;
        while (end < width && pixels.At(end, markerY) == marker) ++end;
        m.glyphs[static_cast<unsigned char>(c)] = KrRect{x, top, end, top + lh};
        x = end;
    }
}
