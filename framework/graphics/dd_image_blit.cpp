// DDImage: the blit kernels that copy a rectangle of a memory image onto the
// locked surface: copy, alpha blend and colour modulation, saturating
// addition, and their horizontally mirrored twins.  Sources are read in the
// display's format (premultiplied, alpha in the top byte) through their run
// tables, so transparent runs are skipped and opaque runs copied whole.

#include <algorithm>
#include <cstring>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/surface_blit_rules.h"
#include "framework/graphics/surface_pixels.h"

namespace Pyxa {
namespace {

// A source in the display's format: per pixel, or palette entries read
// through the palette indices.
struct NativeSource {
    const uint32_t* values = nullptr;
    const uint8_t* indices = nullptr;
    int width = 0;

    uint32_t At(int u, int v) const {
        const size_t i = static_cast<size_t>(v) * static_cast<size_t>(width) + static_cast<size_t>(u);
        return indices ? values[indices[i]] : values[i];
    }
};

NativeSource NativeSourceOf(MemoryImage* from, const NativeDisplay* display) {
    NativeSource s;
    s.values = from->GetDisplayFormatBits(display);
    s.indices = from->IsPalettised() ? from->paletteIndices.get() : nullptr;
    s.width = from->width;
    return s;
}

// The destination column of source column i of a row of width pixels.
inline int Column(int x, int i, int width, bool mirrored) { return mirrored ? x + width - 1 - i : x + i; }

// Walks each row of src in runs (never longer than the row's rest); calls
// run(u, v, i, n) for n pixels starting at source (u, v), which is column i
// of the rectangle.
template <typename Run>
void WalkRuns(const uint8_t* runs, int sourceWidth, const Rect& src, Run run) {
    for (int row = 0; row < src.height; ++row) {
        const int v = src.y + row;
        int i = 0;
        while (i < src.width) {
            const int u = src.x + i;
            const int length = runs[static_cast<size_t>(v) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(u)];
            const int n = std::max(1, std::min(length, src.width - i));
            run(u, v, i, n);
            i += n;
        }
    }
}

// Rows of the locked surface as 32-bit words, when its first pixel and pitch
// allow it; null otherwise.
uint32_t* SurfaceWords(const SurfacePixels& s, int y) {
    if (s.Sixteen() || reinterpret_cast<uintptr_t>(s.first) % 4 != 0 || s.pitch % 4 != 0) return nullptr;
    return reinterpret_cast<uint32_t*>(s.Row(y).first);
}

// The white blit and the white additive blit of a per-pixel source onto a
// 32-bit surface with whole rows of the vector kernels: each pixel takes the
// rule its run would give it.  False when the case is not one of these.
template <typename Kernel>
bool BlitWholeRows(const SurfacePixels& s, const NativeSource& n, int x, int y, const Rect& src, Kernel kernel) {
    if (n.indices != nullptr || SurfaceWords(s, y) == nullptr) return false;
    for (int row = 0; row < src.height; ++row)
        kernel(n.values + static_cast<size_t>(src.y + row) * static_cast<size_t>(n.width) + src.x,
               SurfaceWords(s, y + row) + x, src.width);
    return true;
}

}  // namespace

void DDImage::SurfaceBlt(Image* source, int x, int y, const Rect& src, const Rgba& colour) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return;
    from->RescanTransparency();
    const bool white = colour.IsWhite();
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    const bool sourceOnSurface = surfaceSource != nullptr && surfaceSource->surface != nullptr;
    if (from->bltHint && !sourceOnSurface && !lockForbidden && white) {
        DirectBlt(from, x, y, src);
        return;
    }
    if (!from->hasTranslucency && white) {
        if (sourceOnSurface && !(!useVideoMemory && surfaceSource->useVideoMemory)) {
            if (GetSurface() == nullptr) return;
            const RECT destRect{x, y, x + src.width, y + src.height};
            const RECT srcRect{src.x, src.y, src.x + src.width, src.y + src.height};
            DirectDrawBlt(surfaceSource->surface, from->hasTransparency, destRect, srcRect);
            return;
        }
        if (!lockForbidden) CopyBlt(from, x, y, src);
        return;
    }
    if (!lockForbidden) BlendRuns(from, x, y, src, colour, false);
}

void DDImage::SurfaceBltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr || lockForbidden) return;
    from->RescanTransparency();
    BlendRuns(from, x, y, src, colour, true);
}

void DDImage::SurfaceBltAdditive(Image* source, int x, int y, const Rect& src, const Rgba& colour) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr || lockForbidden) return;
    AddRuns(from, x, y, src, colour, false);
}

void DDImage::SurfaceBltMirrorAdditive(Image* source, int x, int y, const Rect& src, const Rgba& colour) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr || lockForbidden) return;
    AddRuns(from, x, y, src, colour, true);
}

bool DDImage::DirectDrawBlt(IDirectDrawSurface* from, bool keyed, const RECT& destRect, const RECT& srcRect) {
    const bool relock = lockCount > 0;
    if (relock) surface->Unlock(nullptr);
    RECT d = destRect, s = srcRect;
    DDBLTFX fx;
    surface->Blt(&d, from, &s, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0u), &fx);
    if (!relock) return true;
    lockDescription = DDSURFACEDESC{};
    return SUCCEEDED(surface->Lock(nullptr, &lockDescription, DDLOCK_WAIT, nullptr));
}

// Raw ARGB pixels, each blended by its own alpha; builds no cache.
void DDImage::DirectBlt(MemoryImage* from, int x, int y, const Rect& src) {
    if (!LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    const PixelSource pixels = from->SourcePixels();
    if (s.Drawable() && !pixels.IsEmpty() && display != nullptr) {
        const bool standard = DDInterface::HasStandardChannelOrder();
        const uint32_t K = standard ? s.SpreadMask() : 0;
        for (int row = 0; row < src.height; ++row) {
            const SurfaceRow out = s.Row(y + row);
            for (int i = 0; i < src.width; ++i) {
                const uint32_t p = pixels.At(src.x + i, src.y + row);
                const uint32_t sa = p >> 24;
                const uint32_t D = out.Get(x + i);
                const uint32_t channel[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
                const uint32_t masks[3] = {s.redMask, s.greenMask, s.blueMask};
                uint32_t result = 0;
                if (K == 0x07E0F81Fu || K == 0x03E07C1Fu) {
                    const uint32_t sp = K == 0x07E0F81Fu
                                            ? ((p & 0xFC00) << 11) + ((p >> 3) & 0x1F) + ((p >> 8) & 0xF800)
                                            : ((p >> 3) & 0x1F) + ((p >> 9) & 0x7C00) + ((p & 0xF800) << 10);
                    const uint32_t d = Spread(D, K);
                    result = Fold(((((sp - d) * (sa >> 3)) >> 5) + d) & K);
                } else if (s.Sixteen()) {
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t M = masks[c];
                        result += ((((D & M) * (256 - sa)) + ((channel[c] * sa * M) >> 8) + (M >> 1)) >> 8) & M;
                    }
                } else if (standard) {
                    const uint32_t rb = ((((p & 0xFF00FF) - (D & 0xFF00FF)) * sa) >> 8) + (D & 0xFF00FF);
                    const uint32_t g = ((((p & 0xFF00) - (D & 0xFF00)) * sa) >> 8) + (D & 0xFF00);
                    result = (rb & 0xFF00FF) | (g & 0xFF00);
                } else {
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t M = masks[c];
                        result += ((((D & M) * (256 - sa)) + (((channel[c] * sa) >> 8) * M) + (M >> 1)) >> 8) & M;
                    }
                }
                out.Set(x + i, result);
            }
        }
    }
    UnlockSurface();
}

// Display-format values copied; with transparency, alpha-0 pixels skipped.
void DDImage::CopyBlt(MemoryImage* from, int x, int y, const Rect& src) {
    if (!LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    if (s.Drawable()) {
        const NativeSource n = NativeSourceOf(from, display);
        const bool keyed = from->hasTransparency;
        if (!keyed && n.indices == nullptr && !s.Sixteen()) {
            // Opaque 32-bit pixels in the surface's own format: whole rows.
            for (int row = 0; row < src.height; ++row) {
                const uint32_t* in = n.values + static_cast<size_t>(src.y + row) * static_cast<size_t>(n.width) +
                                     static_cast<size_t>(src.x);
                std::memcpy(s.Row(y + row).first + 4 * static_cast<ptrdiff_t>(x), in,
                            4 * static_cast<size_t>(src.width));
            }
            UnlockSurface();
            return;
        }
        for (int row = 0; row < src.height; ++row) {
            const SurfaceRow out = s.Row(y + row);
            for (int i = 0; i < src.width; ++i) {
                const uint32_t S = n.At(src.x + i, src.y + row);
                if (keyed && (S >> 24) == 0) continue;
                out.Set(x + i, S);
            }
        }
    }
    UnlockSurface();
}

// The blend path, driven by the alpha runs: transparent runs skipped, opaque
// runs copied (or scaled by the colour), translucent pixels blended.
void DDImage::BlendRuns(MemoryImage* from, int x, int y, const Rect& src, const Rgba& colour, bool mirrored) {
    if (!LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    if (s.Drawable()) {
        const NativeSource n = NativeSourceOf(from, display);
        const uint8_t* runs = from->GetAlphaRuns();
        const bool white = colour.IsWhite();
        if (white && !mirrored && !s.Sixteen() && BlitWholeRows(s, n, x, y, src, BlendRows().surfaceOver)) {
            UnlockSurface();
            return;
        }
        const SurfaceBlendRule rule(s, colour);
        WalkRuns(runs, from->width, src, [&](int u, int v, int i, int count) {
            const uint32_t first = n.At(u, v);
            if (first < 0x1000000u) return;  // transparent
            const SurfaceRow out = s.Row(y + v - src.y);
            const bool scaleWhole = rule.ScalesWhole(first);
            for (int k = 0; k < count; ++k) {
                const uint32_t S = n.At(u + k, v);
                const int column = Column(x, i + k, src.width, mirrored);
                out.Set(column, scaleWhole ? rule.Opaque(S) : rule.Blend(S, out.Get(column)));
            }
        });
    }
    UnlockSurface();
}

// Saturating addition through the display's clamp tables, driven by the
// additive runs: runs without colour are skipped.
void DDImage::AddRuns(MemoryImage* from, int x, int y, const Rect& src, const Rgba& colour, bool mirrored) {
    if (!LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    SurfaceChannel channels[3];
    if (s.Drawable() && display != nullptr && SurfaceChannels(s, *display, channels)) {
        const NativeSource n = NativeSourceOf(from, display);
        from->RescanTransparency();
        const uint8_t* runs = from->GetAdditiveRuns(display);
        const bool white = colour.IsWhite();
        const bool eightBits = EightBitChannels(channels);
        if (white && !mirrored && eightBits && BlitWholeRows(s, n, x, y, src, BlendRows().surfaceAdd)) {
            UnlockSurface();
            return;
        }
        const SurfaceAddRule rule(channels, colour);
        WalkRuns(runs, from->width, src, [&](int u, int v, int i, int count) {
            if (SurfaceAddRule::Skips(n.At(u, v))) return;
            const SurfaceRow out = s.Row(y + v - src.y);
            for (int j = 0; j < count; ++j) {
                const uint32_t S = n.At(u + j, v);
                const int column = Column(x, i + j, src.width, mirrored);
                out.Set(column, rule.Add(S, out.Get(column)));
            }
        });
    }
    UnlockSurface();
}

}  // namespace Pyxa
