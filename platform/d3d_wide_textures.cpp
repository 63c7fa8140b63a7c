/*
 * Keeps A8R8G8B8 copies of textures, keyed by surface address. Of returns the cached pixels while
 * the surface's write stamp, size and palette colours still match, and otherwise widens the texels
 * again into a new buffer. Buffers it replaces wait in replaced_ until Forget or Age, so pointers
 * handed out earlier stay readable until then.
 */
#include "platform/d3d_wide_textures.h"

#include <cstring>

namespace platform::d3d {
namespace {

// Frames a copy is kept without being drawn (some seconds of play).
constexpr std::uint64_t kKeptFrames = 300;

// As the rasteriser reads an R5G6B5 texel: each channel's top bits repeated
// below it.
void Widen(const std::uint8_t* row, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        // Full scale must stay full scale: a 5-bit 31 gives 248 | 7 = 255, where a plain shift
        // would stop at 248.
        const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        out[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

}  // namespace

const std::uint32_t* WideTextures::Of(const ddraw::Surface& surface, const std::uint32_t* palette) {
    Copy& copy = copies_[&surface];
    copy.lastUsed = frame_;
    const std::uint64_t stamp = surface.WriteStamp();
    const size_t width = static_cast<size_t>(surface.Width());
    const bool samePalette = palette == nullptr ? copy.palette.empty()
                                                : copy.palette.size() == 256 &&
                                                      std::memcmp(copy.palette.data(), palette, 256 * 4) == 0;
    // A new entry has stamp 0 and no pixels, so the size test forces its first fill even if the
    // surface's stamp is 0 too.
    if (copy.stamp == stamp && samePalette && copy.pixels.size() == width * static_cast<size_t>(surface.Height()))
        return copy.pixels.data();
    // Moving the vector keeps its buffer at the same address.
    if (!copy.pixels.empty()) replaced_.push_back(std::move(copy.pixels));
    copy.pixels.assign(width * static_cast<size_t>(surface.Height()), 0);
    if (palette != nullptr)
        copy.palette.assign(palette, palette + 256);
    else
        copy.palette.clear();
    for (int y = 0; y < surface.Height(); ++y) {
        const std::uint8_t* row = surface.Pixels() + static_cast<std::ptrdiff_t>(y) * surface.Pitch();
        std::uint32_t* out = copy.pixels.data() + static_cast<size_t>(y) * width;
        if (palette != nullptr)
            for (int x = 0; x < surface.Width(); ++x) out[x] = palette[row[x]];
        else
            Widen(row, surface.Width(), out);
    }
    copy.stamp = stamp;
    return copy.pixels.data();
}

void WideTextures::Age() {
    Forget();
    ++frame_;
    // A copy last used in frame 10 goes when frame_ reaches 311.
    for (auto it = copies_.begin(); it != copies_.end();)
        it = frame_ - it->second.lastUsed > kKeptFrames ? copies_.erase(it) : std::next(it);
}

}  // namespace platform::d3d
