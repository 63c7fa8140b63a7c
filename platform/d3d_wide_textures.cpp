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
        const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        out[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

}  // namespace

const std::uint32_t* WideTextures::Of(const ddraw::Surface& surface) {
    Copy& copy = copies_[&surface];
    copy.lastUsed = frame_;
    const std::uint64_t stamp = surface.WriteStamp();
    const size_t width = static_cast<size_t>(surface.Width());
    if (copy.stamp != stamp || copy.pixels.size() != width * static_cast<size_t>(surface.Height())) {
        copy.pixels.resize(width * static_cast<size_t>(surface.Height()));
        for (int y = 0; y < surface.Height(); ++y)
            Widen(surface.Pixels() + static_cast<std::ptrdiff_t>(y) * surface.Pitch(), surface.Width(),
                  copy.pixels.data() + static_cast<size_t>(y) * width);
        copy.stamp = stamp;
    }
    return copy.pixels.data();
}

void WideTextures::Age() {
    ++frame_;
    for (auto it = copies_.begin(); it != copies_.end();)
        it = frame_ - it->second.lastUsed > kKeptFrames ? copies_.erase(it) : std::next(it);
}

}  // namespace platform::d3d
