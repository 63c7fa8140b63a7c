#pragma once
// How the engine finds the glyphs of its two font picture layouts, for the
// content tests: a mask font's glyphs are runs of columns with some alpha,
// separated by fully transparent columns; an image font's glyphs are the
// colour runs of the marker row above each text row.

#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib {
class Image;
}

namespace content_testing {

struct GlyphRect {
    std::int32_t left, top, right, bottom;  // right and bottom exclusive
};

// One rectangle per character of chars, line feeds excluded, in order.
std::vector<GlyphRect> FindMaskGlyphs(const ImageLib::Image& image, const std::string& chars);
std::vector<GlyphRect> FindMarkerGlyphs(const ImageLib::Image& image, const std::string& chars);

// Columns with some alpha in the text row [top, bottom) from x on.
bool RowHasInkFrom(const ImageLib::Image& image, std::int32_t x, std::int32_t top, std::int32_t bottom);

// The number of colour runs in the image's top (marker) row.
std::int32_t MarkerRuns(const ImageLib::Image& image);

}  // namespace content_testing
