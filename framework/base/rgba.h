#pragma once
// A colour as four integer channels, normally 0..255.

namespace Pyxa {

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    // Opaque black.
    constexpr Rgba() = default;
    // Opaque colour.
    constexpr Rgba(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
    constexpr Rgba(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}
    // From a packed 0xAARRGGBB value; a top byte of 0 reads as alpha 255, so
    // 0x00RRGGBB is opaque.
    explicit constexpr Rgba(int packed)
        : red((packed >> 16) & 0xFF),
          green((packed >> 8) & 0xFF),
          blue(packed & 0xFF),
          alpha(((packed >> 24) & 0xFF) == 0 ? 255 : ((packed >> 24) & 0xFF)) {}
    // From a packed 0x00RRGGBB value and a separate alpha.
    constexpr Rgba(int packedRgb, int a)
        : red((packedRgb >> 16) & 0xFF), green((packedRgb >> 8) & 0xFF), blue(packedRgb & 0xFF), alpha(a) {}

    // Red, green and blue of another colour with alpha 255.
    static constexpr Rgba OpaqueCopy(const Rgba& other) {
        return Rgba(other.red, other.green, other.blue, 255);
    }

    // (alpha << 24) | (red << 16) | (green << 8) | blue.
    constexpr int ToInt() const {
        return static_cast<int>((static_cast<unsigned>(alpha) << 24) | (static_cast<unsigned>(red) << 16) |
                                (static_cast<unsigned>(green) << 8) | static_cast<unsigned>(blue));
    }

    // True for opaque white (255, 255, 255, 255).
    constexpr bool IsWhite() const { return *this == White; }

    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;

    // Shared constants for the whole run.
    static const Rgba White;
    static const Rgba Black;
};

inline constexpr Rgba Rgba::White{255, 255, 255, 255};
inline constexpr Rgba Rgba::Black{0, 0, 0, 255};

}  // namespace Pyxa
