// The palettised form of a memory image: one byte per pixel into a table of
// at most 256 colours.

#include <algorithm>
#include <cstring>

#include "framework/graphics/memory_image.h"

namespace Pyxa {

// Gives each new colour the next free index, so indices follow first appearance, while a
// separately sorted table lets a binary search find known colours. An empty image succeeds with
// nothing written. The 257th distinct colour returns false with both outputs partly filled, so the
// caller must discard them.
bool MemoryImage::BuildPalette(const uint32_t* pixels, uint8_t* indices, int w, int h, uint32_t* outPalette) {
    const size_t count = (w > 0 && h > 0) ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
    if (count == 0) return true;
    // The colours seen so far sorted by value, with the palette index of each.
    uint32_t sorted[256];
    uint8_t sortedIndex[256];
    int known = 1;
    sorted[0] = pixels[0];
    sortedIndex[0] = 0;
    outPalette[0] = pixels[0];
    indices[0] = 0;
    for (size_t i = 1; i < count; ++i) {
        const uint32_t colour = pixels[i];
        int low = 0, high = known - 1;
        bool found = false;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (sorted[middle] == colour) {
                indices[i] = sortedIndex[middle];
                found = true;
                break;
            }
            if (colour < sorted[middle])
                high = middle - 1;
            else
                low = middle + 1;
        }
        if (found) continue;
        if (known == 256) return false;
        const int at = low;  // first entry greater than the colour
        // With sorted values 10 and 30 and a new 20, the search ends at low = 1, and 30 moves up
        // to slot 2. The check for 256 above keeps this shift inside the tables.
        std::memmove(sorted + at + 1, sorted + at, static_cast<size_t>(known - at) * sizeof(sorted[0]));
        std::memmove(sortedIndex + at + 1, sortedIndex + at, static_cast<size_t>(known - at));
        sorted[at] = colour;
        sortedIndex[at] = static_cast<uint8_t>(known);
        outPalette[known] = colour;
        indices[i] = static_cast<uint8_t>(known);
        ++known;
    }
    return true;
}

bool MemoryImage::Palettize() {
    RescanTransparency();
    if (palette) return true;
    GetBits();
    const int count = PixelCount();
    // The extra byte keeps the allocation non-empty for an image without pixels.
    paletteIndices = std::make_unique<uint8_t[]>(static_cast<size_t>(count) + 1);
    palette = std::make_unique<uint32_t[]>(256);
    if (BuildPalette(bits.get(), paletteIndices.get(), width, height, palette.get())) {
        // The 32-bit pixels go only once the palette is complete; on failure they stay as they
        // were.
        bits.reset();
        nativeBits.reset();
        palettizeWanted = true;
        return true;
    }
    paletteIndices.reset();
    palette.reset();
    palettizeWanted = false;
    return false;
}

}  // namespace Pyxa
