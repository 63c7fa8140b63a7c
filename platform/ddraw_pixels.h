#pragma once
// Reading, writing and converting surface pixels of 16, 24 or 32 bits.
//
// Conversion keeps the top bits of each 8-bit channel (no rounding); reading
// back shifts the channel up with zero low bits, so a 5-bit 31 reads as 248.

#include <cstdint>

#include "platform/ddraw.h"

namespace platform::ddraw {

class PixelCodec {
public:
    explicit PixelCodec(const DDPIXELFORMAT& format);

    int BytesPerPixel() const { return bytes_; }
    // The bits of the colour channels together.
    std::uint32_t ColourMask() const { return redMask_ | greenMask_ | blueMask_; }

    std::uint32_t Read(const std::uint8_t* at) const;
    void Write(std::uint8_t* at, std::uint32_t value) const;

    // Surface value to 0xAARRGGBB with alpha 255, and back.
    std::uint32_t ToArgb(std::uint32_t value) const;
    std::uint32_t FromArgb(std::uint32_t argb) const;

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
    };
    static Channel Describe(std::uint32_t mask);
    static std::uint32_t Expand(std::uint32_t value, const Channel& c);
    static std::uint32_t Pack(std::uint32_t byte, const Channel& c);

    int bytes_;
    std::uint32_t redMask_, greenMask_, blueMask_;
    Channel red_, green_, blue_;
};

}  // namespace platform::ddraw
