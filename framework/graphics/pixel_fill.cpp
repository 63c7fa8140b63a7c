#include "framework/graphics/pixel_fill.h"

#include <algorithm>
#include <cstddef>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/pixel_blend.h"

namespace Pyxa {
namespace {

// Sanitized builds see every store of the fills: they keep the plain loop.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KR_FILL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KR_FILL_SANITIZED 1
#endif
#endif

// Stores one word n times; built twice, the wider form chosen at run time
// on processors that have it.  The choice runs while the program is being
// loaded, before a sanitizer's runtime is ready, so sanitized builds keep the
// one plain form.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(KR_FILL_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void FillWordsLoop(uint32_t* out, size_t n, uint32_t word) {
    for (size_t i = 0; i < n; ++i) out[i] = word;
}

// Long runs go to the processor's string store, which writes whole cache
// lines without reading them first: faster than any loop of vector stores
// once the run is a few kilobytes long.
void FillWords(uint32_t* out, size_t n, uint32_t word) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KR_FILL_SANITIZED)
    constexpr size_t kStringStoreWords = 1024;
    if (n >= kStringStoreWords) {
        if (reinterpret_cast<uintptr_t>(out) & 4) {  // the string store writes aligned 8-byte words
            *out++ = word;
            --n;
        }
        size_t pairs = n / 2;
        void* at = out;
        asm volatile("rep stosq" : "+D"(at), "+c"(pairs) : "a"(static_cast<uint64_t>(word) << 32 | word) : "memory");
        if (n & 1) out[n - 1] = word;
        return;
    }
#endif
    FillWordsLoop(out, n, word);
}
}  // namespace

void FillPixels(const PixelTarget& target, const Rect& rect, const Rgba& colour, int mode) {
    const Rect r = Rect::Intersection(rect, target.Bounds());
    if (r.width <= 0 || r.height <= 0) return;
    const uint32_t red = ClampChannel(colour.red), green = ClampChannel(colour.green),
                   blue = ClampChannel(colour.blue), alpha = ClampChannel(colour.alpha);
    if (mode != kDrawModeColourOnly && alpha == 255) {
        const uint32_t pixel = MakeArgb(255, red, green, blue);
        if (r.x == 0 && r.width == target.width) {
            // Whole rows: one run over the rectangle.
            FillWords(target.Row(r.y), static_cast<size_t>(r.width) * static_cast<size_t>(r.height), pixel);
            return;
        }
        for (int y = r.y; y < r.y + r.height; ++y) FillWords(target.Row(y) + r.x, static_cast<size_t>(r.width), pixel);
        return;
    }
    const BlendRowKernels& kernels = BlendRows();
    const BlendTint over{alpha, red, green, blue};
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* p = target.Row(y) + r.x;
        if (mode == kDrawModeColourOnly) {
            const uint32_t rgb = MakeArgb(0, red, green, blue);
            for (uint32_t* const end = p + r.width; p != end; ++p) *p = (*p & 0xFF000000u) | rgb;
        } else {
            kernels.fillOver(p, r.width, over);
        }
    }
}

void ClearPixels(const PixelTarget& target, const Rect& rect) {
    const Rect r = Rect::Intersection(rect, target.Bounds());
    if (r.width <= 0 || r.height <= 0) return;
    for (int y = r.y; y < r.y + r.height; ++y) std::fill_n(target.Row(y) + r.x, r.width, 0u);
}

void BlendCoverageSpan(const PixelTarget& target, int y, int x, int width, const Rgba& colour,
                       const uint8_t* coverage, int originX, int originY, int rowLength, int height) {
    if (y < 0 || y >= target.height || coverage == nullptr || rowLength <= 0) return;
    const int row = y - originY;
    if (row < 0 || row >= height) return;
    const int64_t first = std::max<int64_t>({static_cast<int64_t>(x), 0, static_cast<int64_t>(originX)});
    const int64_t last = std::min<int64_t>({static_cast<int64_t>(x) + width, static_cast<int64_t>(target.width),
                                            static_cast<int64_t>(originX) + rowLength});
    const uint32_t red = ClampChannel(colour.red), green = ClampChannel(colour.green),
                   blue = ClampChannel(colour.blue), ca = ClampChannel(colour.alpha);
    const uint8_t* mask = coverage + static_cast<size_t>(row) * static_cast<size_t>(rowLength);
    uint32_t* pixels = target.Row(y);
    for (int64_t px = first; px < last; ++px) {
        const uint32_t a = (ca * (mask[px - originX] + 1u)) >> 8;
        if (a == 0) continue;
        pixels[px] = OverBlend(pixels[px], red, green, blue, a);
    }
}

}  // namespace Pyxa
