#pragma once
// The per-pixel rules of the display image's blits onto a locked surface,
// from display-format (premultiplied) source values: the normal blend (by
// alpha class: transparent pixels kept, opaque pixels copied or scaled by the
// colour, translucent pixels blended) and the saturating addition through the
// display's clamp tables.  Shared by the run-driven blits and by the
// filtered stretch that draws straight onto the surface, so both give the
// same pixels.

#include <algorithm>
#include <cstdint>

#include "framework/base/rgba.h"
#include "framework/graphics/surface_pixels.h"

namespace Pyxa {

// The normal blit of one source pixel S onto the surface value D.
class SurfaceBlendRule {
public:
    SurfaceBlendRule(const SurfacePixels& s, const Rgba& colour)
        : s_(s),
          K_(s.SpreadMask()),
          white_(colour.IsWhite()),
          a_(static_cast<uint32_t>(std::clamp(colour.alpha, 0, 255))),
          cr_(static_cast<uint32_t>(std::clamp(colour.red, 0, 255)) * a_ / 255),
          cg_(static_cast<uint32_t>(std::clamp(colour.green, 0, 255)) * a_ / 255),
          cb_(static_cast<uint32_t>(std::clamp(colour.blue, 0, 255)) * a_ / 255),
          grey_(cr_ == cg_ && cg_ == cb_),
          m_(cr_ >> 3) {}

    // True when source alpha 0 leaves the destination as it is.
    static bool Transparent(uint32_t S) { return S < 0x1000000u; }
    // True when an opaque source pixel takes the whole-pixel rule (Opaque).
    bool ScalesWhole(uint32_t S) const { return S >= 0xFF000000u && (white_ || a_ == 255); }
    // One pixel of an opaque run.
    uint32_t Opaque(uint32_t S) const {
        if (white_) return s_.Sixteen() ? (S & 0xFFFF) : S;
        if (s_.Sixteen() && K_ != 0 && grey_) return Fold(((Spread(S & 0xFFFF, K_) * m_) >> 5) & K_);
        if (!s_.Sixteen() && grey_)
            return ((((S & 0xFF00FF) * cr_) >> 8) & 0xFF00FF) | ((((S & 0xFF00) * cr_) >> 8) & 0xFF00);
        return PerChannel([&](uint32_t M) { return (((S & M) * Of(M)) >> 8) & M; });
    }
    // One pixel of a translucent run (or of an opaque run under a translucent colour).
    uint32_t Blend(uint32_t S, uint32_t D) const {
        const uint32_t sa = S >> 24;
        if (white_) {
            const uint32_t inv = 256 - sa;
            if (s_.Sixteen() && K_ != 0) return (Fold(((Spread(D, K_) * (inv >> 3)) >> 5) & K_) + S) & 0xFFFF;
            if (s_.Sixteen()) return (PerChannel([&](uint32_t M) { return (((D & M) * inv) >> 8) & M; }) + S) & 0xFFFF;
            return ((((D & 0xFF00FF) * inv) >> 8) & 0xFF00FF) + S + ((((D & 0xFF00) * inv) >> 8) & 0xFF00);
        }
        const uint32_t inv = 256 - (sa * a_ / 255);
        if (s_.Sixteen() && K_ != 0 && grey_)
            return Fold((((Spread(S & 0xFFFF, K_) * m_) + (Spread(D, K_) * (inv >> 3))) >> 5) & K_);
        if (!s_.Sixteen() && grey_)
            return (((((D & 0xFF00FF) * inv) + ((S & 0xFF00FF) * cr_)) >> 8) & 0xFF00FF) +
                   (((((D & 0xFF00) * inv) + ((S & 0xFF00) * cr_)) >> 8) & 0xFF00);
        return PerChannel([&](uint32_t M) { return ((((D & M) * inv) + ((S & M) * Of(M))) >> 8) & M; });
    }
    // The rule of S's alpha class; transparent pixels give D back.
    uint32_t Apply(uint32_t S, uint32_t D) const {
        if (Transparent(S)) return D;
        return ScalesWhole(S) ? Opaque(S) : Blend(S, D);
    }

private:
    template <typename F>
    uint32_t PerChannel(F f) const {
        return f(s_.redMask) + f(s_.greenMask) + f(s_.blueMask);
    }
    uint32_t Of(uint32_t M) const { return M == s_.redMask ? cr_ : (M == s_.greenMask ? cg_ : cb_); }

    SurfacePixels s_;
    uint32_t K_;
    bool white_;
    uint32_t a_, cr_, cg_, cb_;
    bool grey_;
    uint32_t m_;
};

// True when red, green and blue are the 8-bit channels of a 0x00RRGGBB word.
inline bool EightBitChannels(const SurfaceChannel ch[3]) {
    return ch[0].mask == 0xFF0000u && ch[1].mask == 0xFF00u && ch[2].mask == 0xFFu && ch[0].shift == 16 &&
           ch[1].shift == 8 && ch[2].shift == 0 && ch[0].bits == 8 && ch[1].bits == 8 && ch[2].bits == 8;
}

// The saturating addition of one source pixel S onto the surface value D:
// each channel through the display's clamp table, bits outside the three
// channels cleared.  Sources without colour bits leave D (Skips).
class SurfaceAddRule {
public:
    SurfaceAddRule(const SurfaceChannel channels[3], const Rgba& colour)
        : white_(colour.IsWhite()) {
        const uint32_t a = static_cast<uint32_t>(std::clamp(colour.alpha, 0, 255));
        const int c[3] = {colour.red, colour.green, colour.blue};
        for (int i = 0; i < 3; ++i) {
            ch_[i] = channels[i];
            k_[i] = static_cast<uint32_t>(std::clamp(c[i], 0, 255)) * a / 255;
        }
    }

    static bool Skips(uint32_t S) { return (S & 0xFFFFFF) == 0; }
    // The added pixel (S is not skipped).
    uint32_t Add(uint32_t S, uint32_t D) const {
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const SurfaceChannel& ch = ch_[c];
            const uint32_t index = white_ ? ((D & ch.mask) + (S & ch.mask)) >> ch.shift
                                          : ((D & ch.mask) >> ch.shift) + ((k_[c] * ((S & ch.mask) >> ch.shift)) >> 8);
            result |= static_cast<uint32_t>(ch.clamp[index]) << ch.shift;
        }
        return result;
    }
    uint32_t Apply(uint32_t S, uint32_t D) const { return Skips(S) ? D : Add(S, D); }

private:
    bool white_;
    SurfaceChannel ch_[3];
    uint32_t k_[3];
};

}  // namespace Pyxa
