/*
 * Works out where each character of a font picture lies, either from the transparent columns
 * between glyphs or from the colour runs in the top row. Both finders walk chars in order, go back
 * to x = 0 on a line feed and derive the row height from the number of line feeds. The last two
 * functions let a caller look for ink from a position on and count the markers.
 */
#include "content/testing/engine_font_layout.h"

#include <algorithm>

#include "framework/assets/image_lib.h"

namespace content_testing {

namespace {

std::uint32_t Pixel(const ImageLib::Image& image, std::int32_t x, std::int32_t y) {
    return image.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()) +
                           static_cast<std::size_t>(x)];
}

// A column of a text row is empty when every pixel of it has alpha 0; a
// column at or past the image's width counts as not empty.
bool ColumnEmpty(const ImageLib::Image& image, std::int32_t x, std::int32_t top, std::int32_t height) {
    // Answering false here ends the loop in FindGlyph that skips empty columns, which has no width
    // check of its own.
    if (x >= image.GetWidth()) return false;
    for (std::int32_t y = top; y < top + height && y < image.GetHeight(); ++y)
        if ((Pixel(image, x, y) >> 24) != 0) return false;
    return true;
}

// Skips empty columns, then runs to the next empty one or the image's edge. With no ink left it
// returns an empty rectangle, its left equal to its right.
GlyphRect FindGlyph(const ImageLib::Image& image, std::int32_t x, std::int32_t top, std::int32_t height) {
    while (ColumnEmpty(image, x, top, height)) ++x;
    const std::int32_t start = x;
    while (x < image.GetWidth() && !ColumnEmpty(image, x, top, height)) ++x;
    return {start, top, x, top + height};
}

}  // namespace

std::vector<GlyphRect> FindMaskGlyphs(const ImageLib::Image& image, const std::string& chars) {
    std::vector<GlyphRect> glyphs;
    if (chars.empty()) return glyphs;
    const std::int32_t rows = 1 + static_cast<std::int32_t>(std::count(chars.begin(), chars.end(), '\n'));
    const std::int32_t height = image.GetHeight() / rows;
    std::int32_t top = 0;
    GlyphRect previous = FindGlyph(image, 0, 0, height);
    glyphs.push_back(previous);
    // Steps over the empty column that ended the glyph.
    std::int32_t next_search = previous.right + 1;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char c = chars[i];
        if (c == '\n') {
            // A closing line feed adds no glyph, though it is counted in rows and so lowers the
            // row height.
            if (i + 1 == chars.size()) break;
            top += height;
            previous = FindGlyph(image, 0, top, height);
            glyphs.push_back(previous);
            next_search = previous.right + 1;
            // The character after the line feed already has its rectangle from the search above,
            // so it is skipped.
            ++i;
        } else if (c == ' ') {
            std::int32_t r = next_search;
            while (r < image.GetWidth() && ColumnEmpty(image, r, top, height)) ++r;
            // Leaves the last empty column as the separator: searching from 10 with ink at 15
            // gives a blank of columns 10 to 13, and the next search starts at 15.
            r -= 1;
            previous = {next_search, top, r, top + height};
            glyphs.push_back(previous);
            next_search = r + 1;
        } else {
            previous = FindGlyph(image, next_search, top, height);
            glyphs.push_back(previous);
            next_search = previous.right + 1;
        }
    }
    return glyphs;
}

std::vector<GlyphRect> FindMarkerGlyphs(const ImageLib::Image& image, const std::string& chars) {
    std::vector<GlyphRect> glyphs;
    const std::int32_t rows = 1 + static_cast<std::int32_t>(std::count(chars.begin(), chars.end(), '\n'));
    // Each text row has a one-pixel line above it: 22 pixels and 2 rows give a height of 10, with
    // tops at 1 and 12.
    const std::int32_t height = (image.GetHeight() - rows) / rows;
    std::int32_t x = 0, top = 1;
    for (char c : chars) {
        if (c == '\n') {
            top += height + 1;
            x = 0;
            continue;
        }
        std::int32_t end = x;
        if (x < image.GetWidth()) {
            const std::uint32_t marker = Pixel(image, x, 0);
            while (end < image.GetWidth() && Pixel(image, end, 0) == marker) ++end;
        }
        // Past the image's width end equals x, so the character still gets a rectangle, an empty
        // one, and the list stays in step with chars.
        glyphs.push_back({x, top, end, top + height});
        x = end;
    }
    return glyphs;
}

bool RowHasInkFrom(const ImageLib::Image& image, std::int32_t x, std::int32_t top, std::int32_t bottom) {
    for (; x < image.GetWidth(); ++x)
        for (std::int32_t y = top; y < bottom && y < image.GetHeight(); ++y)
            if ((Pixel(image, x, y) >> 24) != 0) return true;
    return false;
}

std::int32_t MarkerRuns(const ImageLib::Image& image) {
    if (image.GetWidth() == 0) return 0;
    // The first run begins at x = 0 and each change of colour starts another, so red, red, blue,
    // red makes 3.
    std::int32_t runs = 1;
    for (std::int32_t x = 1; x < image.GetWidth(); ++x)
        if (Pixel(image, x, 0) != Pixel(image, x - 1, 0)) ++runs;
    return runs;
}

}  // namespace content_testing
