/*
 * Finds which samples of a turned draw's row can read a texel strong enough to count, so that the
 * row's ends can be dropped. Scan records, for one rectangle and alpha threshold, a column span
 * for each sample row and a box round them all. Narrow then cuts a row to the box by division and,
 * if asked, steps its ends inward against the spans. Narrow and SampleBounds use what the latest
 * Scan stored, so a new rectangle, mirroring or threshold needs a new Scan.
 */
#include "framework/graphics/weighing_texels.h"

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyxa {
namespace {

// The first of n words whose alpha is at least least, n when none is.
int FirstWeighingWord(const uint32_t* p, int n, uint32_t least) {
    int c = 0;
#if defined(__SSE2__)
    // SSE2 compares signed lanes for greater-than only, so alpha >= least becomes alpha > least -
    // 1; shifted down to 0 to 255, alpha is never negative.
    const __m128i below = _mm_set1_epi32(static_cast<int>(least) - 1);
    for (; c + 4 <= n; c += 4) {
        const __m128i alpha = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c)), 24);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(alpha, below)) != 0) break;
    }
#endif
    // Finds the exact word in the group that stopped the search, or tests the last one to three
    // words.
    for (; c < n; ++c)
        if ((p[c] >> 24) >= least) return c;
    return n;
}

// The last of n words whose alpha is at least least (one is).
int LastWeighingWord(const uint32_t* p, int n, uint32_t least) {
    int c = n;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi32(static_cast<int>(least) - 1);
    for (; c >= 4; c -= 4) {
        const __m128i alpha = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c - 4)), 24);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(alpha, below)) != 0) break;
    }
#endif
    while ((p[c - 1] >> 24) < least) --c;
    // The loop above has no lower limit and relies on a weighing word existing; Scan calls this
    // only after FirstWeighingWord has found one.
    return c - 1;
}

}  // namespace

uint32_t LeastWeighingAlpha(int fade) {
    // The largest weight, 65534, times alpha a, shifted by 16, is a - 1.
    if (fade < 0) return 2;
    // Also keeps zero out of the division below. There, fade 255 gives 1 + 510 / 255 = 3: alpha 3
    // leaves 2 * 255 >> 8 = 1, alpha 2 leaves 0. Fade 1 gives 257, capped to 256.
    if (fade == 0) return 256;
    // (a - 1) * fade >> 8 must reach 1.
    return std::min<uint32_t>(256, 1 + (256 + static_cast<uint32_t>(fade) - 1) / static_cast<uint32_t>(fade));
}

bool NarrowToPixels(int64_t f, int64_t step, int64_t lo, int64_t hi, int64_t* first, int64_t* last) {
    if (hi < lo) return false;
    // C++ division truncates toward zero, so both helpers correct inexact quotients by sign: -7 /
    // 2 is -3, but its floor is -4.
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
    const auto ceilDiv = [](int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0)) ? 1 : 0); };
    // high is the last position within pixel hi. With f = -70000, step 30000 and pixels 2 to 5,
    // the columns are ceil(201072 / 30000) = 7 to floor(463215 / 30000) = 15. A negative step
    // reaches high first, so the bounds swap.
    const int64_t low = lo * 65536, high = hi * 65536 + 65535;
    if (step > 0) {
        *first = std::max(*first, ceilDiv(low - f, step));
        *last = std::min(*last, floorDiv(high - f, step));
    } else if (step < 0) {
        *first = std::max(*first, ceilDiv(high - f, step));
        *last = std::min(*last, floorDiv(low - f, step));
    } else if (f < low || f > high) {
        return false;
    }
    return *first <= *last;
}

void WeighingTexels::Scan(const PixelSource& pixels, const Rect& rect, bool mirrored, uint32_t least) {
    W_ = rect.width;
    H_ = rect.height;
    colLo_ = rowLo_ = 0;
    colHi_ = rowHi_ = -1;
    // A sample reads two rows, so there is one sample row fewer than texel rows. The spans 0 to -1
    // start empty, and the early return below leaves them so.
    keepFrom_.assign(static_cast<size_t>(std::max(H_ - 1, 0)), 0);
    keepTo_.assign(static_cast<size_t>(std::max(H_ - 1, 0)), -1);
    if (W_ <= 0 || H_ <= 0 || least > 255) return;
    // Each texel row's first and last weighing column (from > to: none).
    thread_local std::vector<int> from, to;
    from.assign(static_cast<size_t>(H_), W_);
    to.assign(static_cast<size_t>(H_), -1);
    int tc0 = W_, tc1 = -1, tr0 = H_, tr1 = -1;
    WithReader(pixels, [&](auto reader) {
        for (int j = 0; j < H_; ++j) {
            const size_t row = pixels.Offset(rect.x, rect.y + j);
            int a = 0, b = W_ - 1;
            if constexpr (std::is_same_v<decltype(reader), PlainReader>) {
                a = FirstWeighingWord(reader.bits + row, W_, least);
                // Skipped rows keep from = W_ and to = -1, which the min and max with a
                // neighbouring row pass over.
                if (a == W_) continue;
                b = LastWeighingWord(reader.bits + row, W_, least);
            } else {
                const auto weighs = [&](int c) { return (reader[row + static_cast<size_t>(c)] >> 24) >= least; };
                while (a < W_ && !weighs(a)) ++a;
                if (a == W_) continue;
                while (!weighs(b)) --b;
            }
            // Sample columns count from the right when mirrored.
            const int lo = mirrored ? W_ - 1 - b : a, hi = mirrored ? W_ - 1 - a : b;
            // Mirrored, with W_ = 12, texel columns 2 to 5 become sample columns 6 to 9.
            from[static_cast<size_t>(j)] = lo;
            to[static_cast<size_t>(j)] = hi;
            tc0 = std::min(tc0, lo), tc1 = std::max(tc1, hi);
            tr0 = std::min(tr0, j), tr1 = std::max(tr1, j);
        }
    });
    if (tr1 < 0) return;
    // A sample at (i, j) reads columns i and i + 1 of rows j and j + 1.
    colLo_ = tc0 - 1, colHi_ = tc1, rowLo_ = tr0 - 1, rowHi_ = tr1;
    for (int j = 0; j + 1 < H_; ++j) {
        const size_t at = static_cast<size_t>(j);
        // If rows j and j + 1 weigh at columns 4 and 9 alone, samples 3 to 9 are kept: sample 3
        // reads column 4 as its right texel.
        keepFrom_[at] = std::min(from[at], from[at + 1]) - 1;
        keepTo_[at] = std::max(to[at], to[at + 1]);
    }
}

bool WeighingTexels::SampleBounds(double* x0, double* y0, double* x1, double* y1) const {
    // Scan sets rows and columns together, so testing the rows is enough. The upper bounds gain 1
    // because a sample anywhere within the last pixel still counts.
    if (rowLo_ > rowHi_) return false;
    *x0 = colLo_, *y0 = rowLo_, *x1 = colHi_ + 1.0, *y1 = rowHi_ + 1.0;
    return true;
}

bool WeighingTexels::Narrow(int64_t fx, int64_t fy, int64_t cs, int64_t sn, bool inRange, int64_t* first,
                            int64_t* last, bool ends) const {
    if (!inRange) {
        int64_t a = *first, b = *last;
        // The limits are W_ - 2 and H_ - 2 because a sample also reads the next column and row.
        // Working on copies leaves the caller's range untouched when the row is kept whole.
        const bool inside = NarrowToPixels(fx, cs, 0, W_ - 2, &a, &b) && NarrowToPixels(fy, sn, 0, H_ - 2, &a, &b);
        if (!inside || a != *first || b != *last) return *first <= *last;
    }
    if (!NarrowToPixels(fx, cs, colLo_, colHi_, first, last) || !NarrowToPixels(fy, sn, rowLo_, rowHi_, first, last))
        return false;
    if (!ends) return true;
    const auto keep = [&](int64_t k) {
        // keepFrom_ and keepTo_ are indexed unchecked, so j must lie in 0 to H_ - 2; the test
        // above or the caller's inRange promise ensures it.
        const size_t i = static_cast<size_t>((fx + k * cs) >> 16), j = static_cast<size_t>((fy + k * sn) >> 16);
        return static_cast<int>(i) >= keepFrom_[j] && static_cast<int>(i) <= keepTo_[j];
    };
    while (*first <= *last && !keep(*first)) ++*first;
    while (*last >= *first && !keep(*last)) --*last;
    // Only the ends were tested, so samples between them may still read nothing that weighs.
    return *first <= *last;
}

}  // namespace Pyxa
