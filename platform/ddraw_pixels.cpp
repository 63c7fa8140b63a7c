/*
 * Converts pixels between a surface's own layout and 8-bit-per-channel ARGB. The constructor
 * reduces each colour mask to a shift and a width, which Expand and Pack then use for every pixel.
 */
#include "platform/ddraw_pixels.h"

namespace platform::ddraw {

PixelCodec::PixelCodec(const DDPIXELFORMAT& format)
    : bytes_(static_cast<int>((format.bitCount + 7) / 8)),
      redMask_(format.redMask),
      greenMask_(format.greenMask),
      blueMask_(format.blueMask),
      red_(Describe(format.redMask)),
      green_(Describe(format.greenMask)),
      blue_(Describe(format.blueMask)) {}

// Finds the lowest run of set bits: 0x07E0 gives shift 5 and 6 bits.
PixelCodec::Channel PixelCodec::Describe(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    // Without this return the search for a set bit would never find one and would shift past the
    // mask's 32 bits.
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1u) == 0) ++c.shift;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0) ++c.bits;
    return c;
}

std::uint32_t PixelCodec::Read(const std::uint8_t* at) const {
    switch (bytes_) {
        case 1: return at[0];
        case 2: return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
        case 3: return static_cast<std::uint32_t>(at[0] | (at[1] << 8) | (at[2] << 16));
        default:
            return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                   (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    }
}

void PixelCodec::Write(std::uint8_t* at, std::uint32_t value) const {
    // Low byte first, matching Read; a 24-bit pixel touches three bytes, leaving its neighbour
    // alone.
    for (int i = 0; i < bytes_; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t PixelCodec::Expand(std::uint32_t value, const Channel& c) {
    if (c.bits == 0) return 0;
    const std::uint32_t v = (value & c.mask) >> c.shift;
    // Channels wider than 8 bits keep their top 8; narrower ones shift up, so a 6-bit 63 becomes
    // 252.
    return c.bits >= 8 ? (v >> (c.bits - 8)) & 0xFFu : (v << (8 - c.bits)) & 0xFFu;
}

std::uint32_t PixelCodec::Pack(std::uint32_t byte, const Channel& c) {
    if (c.bits == 0) return 0;
    // For 5 bits, 203 packs as 25, which Expand returns as 200.
    const std::uint32_t v = c.bits >= 8 ? byte << (c.bits - 8) : byte >> (8 - c.bits);
    return (v << c.shift) & c.mask;
}

std::uint32_t PixelCodec::ToArgb(std::uint32_t value) const {
    return 0xFF000000u | (Expand(value, red_) << 16) | (Expand(value, green_) << 8) | Expand(value, blue_);
}

std::uint32_t PixelCodec::FromArgb(std::uint32_t argb) const {
    return Pack((argb >> 16) & 0xFFu, red_) | Pack((argb >> 8) & 0xFFu, green_) | Pack(argb & 0xFFu, blue_);
}

}  // namespace platform::ddraw
