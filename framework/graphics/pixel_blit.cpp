#include "framework/graphics/pixel_blit.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/pixel_fill.h"

namespace Pyxa {
namespace {

// Row r of the clipped blit: source pixels from offset s, destination from d.
struct BlitRows {
    int width, height;
    size_t sourceOffset, sourceStride;
    uint32_t* dest;
    size_t destStride;
};

BlitRows MakeRows(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect) {
    return BlitRows{srcRect.width,
                    srcRect.height,
                    source.Offset(srcRect.x, srcRect.y),
                    static_cast<size_t>(source.width),
                    dest.Row(y) + x,
                    static_cast<size_t>(dest.width)};
}

// The rows of a blit of srcRect to (x, y), clipped to both images; false when
// nothing is left.
bool ClippedRows(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                 BlitRows* rows) {
    Rect src = srcRect;
    if (source.IsEmpty() || !ClipBlit(dest.Bounds(), source.Bounds(), &x, &y, &src)) return false;
    *rows = MakeRows(dest, x, y, source, src);
    return true;
}

// A source row of n pixels from offset i as plain words: the source's own
// for plain pixels, looked up into buffer (room for kChunk) for palettised ones.
constexpr int kChunk = 512;

inline const uint32_t* SourceWords(PlainReader src, size_t i, int, uint32_t*) { return src.bits + i; }
inline const uint32_t* SourceWords(PaletteReader src, size_t i, int n, uint32_t* buffer) {
    for (int k = 0; k < n; ++k) buffer[k] = src[i + static_cast<size_t>(k)];
    return buffer;
}

// Asks for the start of a destination row ahead while this one is drawn:
// short rows far apart (sprites on a large screen) otherwise wait for memory
// at every row.  Long rows are streamed by the processor itself.
constexpr int kPrefetchRows = 2;
inline void PrefetchRow(const BlitRows& rows, int r) {
    if (r + kPrefetchRows >= rows.height) return;
    const char* next = reinterpret_cast<const char*>(rows.dest + (r + kPrefetchRows) * rows.destStride);
    const int bytes = std::min(rows.width, 64) * 4;
    for (int k = 0; k < bytes; k += 64) __builtin_prefetch(next + k, 1);
    __builtin_prefetch(next + bytes - 1, 1);
}

// Asks for the run table's row ahead too: the walk along a row reads one
// run after another, each waiting for the last.
inline void PrefetchRuns(const BlitRows& rows, const uint8_t* runs, int r) {
    if (r + kPrefetchRows >= rows.height) return;
    const uint8_t* next = runs + rows.sourceOffset + (r + kPrefetchRows) * rows.sourceStride;
    for (int k = 0; k < rows.width; k += 64) __builtin_prefetch(next + k);
    __builtin_prefetch(next + rows.width - 1);
}

// Calls row(source words, destination, n) for every row of the blit, in
// pieces of at most kChunk pixels.
template <typename Reader, typename Row>
void ForEachBlitRow(const BlitRows& rows, Reader src, Row row) {
    uint32_t buffer[kChunk];
    for (int r = 0; r < rows.height; ++r) {
        const size_t s = rows.sourceOffset + r * rows.sourceStride;
        uint32_t* d = rows.dest + r * rows.destStride;
        PrefetchRow(rows, r);
        for (int i = 0; i < rows.width; i += kChunk) {
            const int n = std::min(kChunk, rows.width - i);
            row(SourceWords(src, s + static_cast<size_t>(i), n, buffer), d + i, n);
        }
    }
}

// Plain sources are drawn by the block kernels, one call per blit.
template <typename Reader>
constexpr bool kWholeBlocks = std::is_same_v<Reader, PlainReader>;

BlendBlock BlockOf(const BlitRows& rows, PlainReader src) {
    return BlendBlock{src.bits + rows.sourceOffset, rows.sourceStride, rows.dest, rows.destStride, rows.width,
                      rows.height};
}

// Runs at least longRun pixels long are copied or skipped whole; the pixels
// between such runs are mixed in one stretch, each by the same per-pixel
// rule.  The vector kernels mix eight pixels in about the time a run takes
// to look at, so with them runs must be long to pay, and rows too short to
// hold two such runs are mixed whole; the plain kernel copies runs of eight.
template <typename Reader>
void BlitOpaqueDestination(const BlitRows& rows, Reader src, const uint8_t* runs, const BlendRowKernels& kernels) {
    const bool vector = &kernels != BlendRowsAt(SimdLevel::kScalar);
    const int longRun = vector ? 48 : 8;
    const int wholeRows = vector ? 2 * longRun : 0;
    if constexpr (kWholeBlocks<Reader>) {
        if (rows.width < wholeRows) return kernels.mixOntoOpaqueBlock(BlockOf(rows, src));
    }
    uint32_t buffer[kChunk];
    for (int r = 0; r < rows.height; ++r) {
        const size_t s = rows.sourceOffset + r * rows.sourceStride;
        uint32_t* d = rows.dest + r * rows.destStride;
        PrefetchRow(rows, r);
        PrefetchRuns(rows, runs, r);
        int stretch = 0;  // start of the pixels not yet drawn
        const auto mixStretch = [&](int end) {
            for (int i = stretch; i < end; i += kChunk) {
                const int n = std::min(kChunk, end - i);
                kernels.mixOntoOpaque(SourceWords(src, s + i, n, buffer), d + i, n);
            }
        };
        int i = rows.width < wholeRows ? rows.width : 0;
        while (i < rows.width) {
            const int n = std::max(1, std::min<int>(runs[s + i], rows.width - i));
            const uint32_t sa = ArgbAlpha(src[s + i]);
            if (n >= longRun && (sa == 0 || sa == 255)) {
                mixStretch(i);
                if (sa == 255) std::memmove(d + i, SourceWords(src, s + i, n, buffer), n * sizeof(uint32_t));
                stretch = i + n;
            }
            i += n;
        }
        mixStretch(rows.width);
    }
}

template <typename Reader>
void BlitWhite(const BlitRows& rows, Reader src, const BlendRowKernels& kernels) {
    if constexpr (kWholeBlocks<Reader>)
        kernels.overBlitBlock(BlockOf(rows, src));
    else
        ForEachBlitRow(rows, src, [&](const uint32_t* s, uint32_t* d, int n) { kernels.overBlit(s, d, n); });
}

template <typename Reader>
void BlitTinted(const BlitRows& rows, Reader src, const Rgba& colour, const BlendRowKernels& kernels) {
    const BlendTint tint{ClampChannel(colour.alpha), ClampChannel(colour.red), ClampChannel(colour.green),
                         ClampChannel(colour.blue)};
    if constexpr (kWholeBlocks<Reader>)
        kernels.overBlitTintedBlock(BlockOf(rows, src), tint);
    else
        ForEachBlitRow(rows, src,
                       [&](const uint32_t* s, uint32_t* d, int n) { kernels.overBlitTinted(s, d, n, tint); });
}

template <typename Reader>
void BlitAdd(const BlitRows& rows, Reader src, const Rgba& colour, bool translucent, const BlendRowKernels& kernels) {
    const bool white = colour.IsWhite();
    const uint32_t ca = ClampChannel(colour.alpha);
    const BlendTint k{ca, (ca * ClampChannel(colour.red)) / 255, (ca * ClampChannel(colour.green)) / 255,
                      (ca * ClampChannel(colour.blue)) / 255};
    const AddWeight weight = white ? (translucent ? AddWeight::kByAlpha : AddWeight::kPlain)
                                   : (translucent ? AddWeight::kTintedByAlpha : AddWeight::kTinted);
    if constexpr (kWholeBlocks<Reader>)
        kernels.addBlock(BlockOf(rows, src), weight, k);
    else
        ForEachBlitRow(rows, src, [&](const uint32_t* s, uint32_t* d, int n) { kernels.addRow(s, d, n, weight, k); });
}

}  // namespace

bool ClipBlit(const Rect& destBounds, const Rect& sourceBounds, int* x, int* y, Rect* srcRect) {
    const Rect src = Rect::Intersection(*srcRect, sourceBounds);
    if (src.width <= 0 || src.height <= 0) return false;
    // Where the narrowed source lands, then narrowed again by the destination.
    const int64_t dx = static_cast<int64_t>(*x) + (src.x - srcRect->x);
    const int64_t dy = static_cast<int64_t>(*y) + (src.y - srcRect->y);
    const int64_t left = std::max<int64_t>(dx, destBounds.x), top = std::max<int64_t>(dy, destBounds.y);
    const int64_t right = std::min<int64_t>(dx + src.width, static_cast<int64_t>(destBounds.x) + destBounds.width);
    const int64_t bottom = std::min<int64_t>(dy + src.height, static_cast<int64_t>(destBounds.y) + destBounds.height);
    if (right <= left || bottom <= top) return false;
    *srcRect = Rect(static_cast<int>(src.x + (left - dx)), static_cast<int>(src.y + (top - dy)),
                    static_cast<int>(right - left), static_cast<int>(bottom - top));
    *x = static_cast<int>(left);
    *y = static_cast<int>(top);
    return true;
}

void BlitNormal(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                const Rgba& colour, bool destinationOpaque, const uint8_t* alphaRuns) {
    BlitRows rows{};
    if (!ClippedRows(dest, x, y, source, srcRect, &rows)) return;
    const BlendRowKernels& kernels = BlendRows();
    WithReader(source, [&](auto reader) {
        if (colour.IsWhite()) {
            if (destinationOpaque && alphaRuns)
                BlitOpaqueDestination(rows, reader, alphaRuns, kernels);
            else
                BlitWhite(rows, reader, kernels);
        } else {
            BlitTinted(rows, reader, colour, kernels);
        }
    });
}

void BlitAdditive(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                  const Rgba& colour, bool sourceTranslucent) {
    BlitRows rows{};
    if (!ClippedRows(dest, x, y, source, srcRect, &rows)) return;
    const BlendRowKernels& kernels = BlendRows();
    WithReader(source, [&](auto reader) { BlitAdd(rows, reader, colour, sourceTranslucent, kernels); });
}

}  // namespace Pyxa
