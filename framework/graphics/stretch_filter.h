#pragma once
// The filtered stretch's sampling: a separable filter over integer
// accumulators (horizontal weights out of 257, vertical out of 256) from a
// source region onto a box of whole pixels.  The weights and the horizontal
// pass are worked out once per draw; the box is then read row by row as
// filtered samples, each channel min(sum >> 16, 255), which the callers
// compose onto their destination.
//
// The passes run through per-row kernels in one table per instruction set
// (plain C++, SSE2, AVX2 chosen at run time); every form gives the same
// samples, bit for bit, as integer sums do not depend on their order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "framework/graphics/pixel_view.h"
#include "framework/graphics/rotated_blit.h"
#include "platform/simd_dispatch.h"

namespace Pyxa {

// The premultiplied colour of an additive draw (channel * alpha / 255), or
// white, which adds the source as it is.
struct StretchTint {
    bool white = true;
    uint32_t red = 255, green = 255, blue = 255;
};

// The taps across the down sums of the lane road, for every output column a
// few runs of `width` (2 or 4) neighbouring columns of the sums.  Columns
// come in groups of eight, the last group padded with columns that read
// column 0 and weigh nothing; within group g the eight entries e = 0..7
// are the columns 8 g + e / 2 + 4 (e % 2), so that columns j and j + 4 sit
// side by side.  Entry i = 8 (g * runs + r) + e of run r reads the sums of
// columns columns[i] .. columns[i] + width - 1 with the 16-bit weight pairs
// (w0 low half, w1 high half) of packed[4 width / 2 * i ..]: width 2 holds
// one pair four times, width 4 the pair of its first two columns four
// times, then that of its last two four times.  bias[4 (8 g + e) + k] puts
// back the 32768 taken from each sum of channel k.
struct StretchLaneTable {
    int width = 2;
    int runs = 1;
    const int32_t* columns = nullptr;
    const int32_t* packed = nullptr;
    const int32_t* bias = nullptr;
};

// A draw through the lane road, read one box row at a time.  Row i first
// sums down the source: sums[4 c + k] (c < m) is channel k's sum over the
// taps t from start[i] to start[i + 1] of weights[t] * (first + taps[t] *
// pitch)[c] (weights from 0, summing to at most 257), less 32768, as a
// 16-bit value; then it reads across those sums by the table, each channel
// of output column j < n min(uint32(sum) >> 16, 255).
//
// Rows are read ahead: a row's sums are taken as they are when `summed`
// names it, and the next row's (below `height`) are summed into `ahead`
// before the row is read across, then the two swap, so that the sums read
// were stored a row before.
struct StretchLanes {
    const uint32_t* first = nullptr;  // the window's first row from the table's first column
    ptrdiff_t pitch = 0;              // pixels from one row to the next
    const int* start = nullptr;
    const int* taps = nullptr;
    const int32_t* weights = nullptr;
    int m = 0;
    int n = 0;
    int height = 0;
    StretchLaneTable table;
    int16_t* sums = nullptr;   // 4 m values
    int16_t* ahead = nullptr;  // 4 m more
    int summed = -1;           // the row whose sums `sums` holds, or -1
};

struct StretchFilterKernels {
    // One source row across n output columns, each column the sum of
    // `pairs` pairs of neighbouring source pixels: out[4 j + k] (channels
    // blue, green, red, alpha) sums, over p, row[c] * w0 + row[c + 1] * w1
    // with c = firsts[p * n + j] and the 16-bit weights w0 (low half) and w1
    // (high half) of weights[4 (p * n + j)], which holds them four times.
    void (*across)(const uint32_t* row, const int32_t* firsts, const int32_t* weights, int pairs, int n,
                   int32_t* out);
    // Down the horizontal rows: out[j] is 0xAARRGGBB with each channel k
    // min(uint32(sum over t of weights[t] * rows[t][4 j + k]) >> 16, 255).
    void (*down)(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out);
    // Filtered samples composed onto a cleared pixel, converted to the
    // 8-8-8 display format and added with saturation onto 32-bit surface
    // words (alpha byte cleared); a sample without colour keeps the word.
    void (*addOntoSurface)(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint);

    // The vertical-first order, for filters whose vertical sums stay below
    // 65536 (weights from 0 with at most 257 to an output row):
    // down the source, out[4 c + k] (c < m) is the sum over the pairs t of
    // channel k of rows[firstRows[t]][c] * w0 + rows[secondRows[t]][c] * w1
    // (w0, w1 the 16-bit halves of packed[t]), less 32768, as a 16-bit value;
    void (*downSource)(const uint32_t* const* rows, const int* firstRows, const int* secondRows,
                       const int32_t* packed, int pairs, int m, int16_t* out);
    // then across those sums, four neighbouring columns at a time: column
    // j sums, over its quads q, the sums of columns c..c + 3 (c = firsts[q *
    // n + j]) times the 16-bit weight pairs of packed[8 i] (columns c, c + 1)
    // and packed[8 i + 4] (c + 2, c + 3), i = q * n + j, each repeated four
    // times; bias[4 j + k] is added to put back the 32768 taken from each
    // sum, and each channel is min(uint32(sum) >> 16, 255) as in `down`.
    void (*acrossSums)(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias,
                       int quads, int n, uint32_t* out);
    // acrossSums with its samples added onto 32-bit surface words as
    // addOntoSurface adds them.
    void (*acrossSumsAdd)(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias,
                          int quads, int n, uint32_t* dst, const StretchTint& tint);

    // The lane road, the vertical-first order for small sources (null in a
    // level without it): box row i's samples written to out (n words), or
    // added onto n 32-bit surface words as addOntoSurface adds them, or box
    // rows first .. first + count - 1 added so, pitch words apart from dst.
    void (*laneRow)(StretchLanes& lanes, int i, uint32_t* out);
    void (*laneRowAdd)(StretchLanes& lanes, int i, uint32_t* dst, const StretchTint& tint);
    void (*laneRowsAdd)(StretchLanes& lanes, int first, int count, uint32_t* dst, ptrdiff_t pitch,
                        const StretchTint& tint);
};

using StretchFilterLevel = platform::SimdLevel;

// acrossSumsAdd made of an acrossSums and an addOntoSurface, through a small
// buffer: columns are taken in chunks, each with its own slice of the
// per-column tables' [quad][column] layout rebuilt.
template <typename Across, typename Add>
void AddAcrossSumsInChunks(Across across, Add add, const int16_t* sums, const int32_t* firsts, const int32_t* packed,
                           const int32_t* bias, int quads, int n, uint32_t* dst, const StretchTint& tint) {
    if (quads == 1) {
        // One run per column: the tables need no rearranging.
        constexpr int kChunk = 64;
        uint32_t samples[kChunk];
        for (int j = 0; j < n; j += kChunk) {
            const int count = n - j < kChunk ? n - j : kChunk;
            across(sums, firsts + j, packed + 8 * j, bias + 4 * j, 1, count, samples);
            add(samples, dst + j, count, tint);
        }
        return;
    }
    std::vector<uint32_t> samples(static_cast<size_t>(n));
    across(sums, firsts, packed, bias, quads, n, samples.data());
    add(samples.data(), dst, n, tint);
}

// The kernels of one level, or null when this build or processor lacks it.
const StretchFilterKernels* StretchFilterKernelsAt(StretchFilterLevel level);
// The kernels in use: the widest the processor runs unless
// UseStretchFilterLevel chose others (for tests and measurements; returns
// the level used before).
const StretchFilterKernels& StretchFilterRows();
StretchFilterLevel UseStretchFilterLevel(StretchFilterLevel level);

const StretchFilterKernels& ScalarStretchFilterKernels();
const StretchFilterKernels* Sse2StretchFilterKernels();
const StretchFilterKernels* Avx2StretchFilterKernels();

// One filtered sample composed onto a cleared pixel: alpha o, each channel
// (o * c) >> 8; 0 when o is 0.
inline uint32_t ComposeOntoClear(uint32_t sample) {
    const uint32_t o = sample >> 24;
    if (o == 0) return 0;
    return (o << 24) | (((o * ((sample >> 16) & 0xFF)) >> 8) << 16) | (((o * ((sample >> 8) & 0xFF)) >> 8) << 8) |
           ((o * (sample & 0xFF)) >> 8);
}

class StretchFilter {
public:
    // Prepares the stretch of the source region S onto a width x height box;
    // false when it samples nothing (empty source, box or region, or a
    // region wholly outside the source).
    bool Prepare(const PixelSource& source, int width, int height, const DRect& S);
    // The filtered samples of box row i (0 <= i < height): width words.
    void Row(int i, uint32_t* out);
    // Row i's samples added onto width 32-bit surface words as
    // addOntoSurface adds them.
    void AddRowOntoSurface(int i, uint32_t* dst, const StretchTint& tint);
    // Box rows first .. first + count - 1 added so, row first + r onto the
    // words from dst + r * pitch.
    void AddRowsOntoSurface(int first, int count, uint32_t* dst, ptrdiff_t pitch, const StretchTint& tint);

    // Sizes of the caches of taps per axis.
    static constexpr int kCacheSlots = 256;

private:
    // Where one axis of a draw samples; the taps depend on nothing else, so
    // draws of the same sizes and regions (a particle's tile at a scale it
    // had before) find theirs in a small cache.
    struct AxisKey {
        double origin = 0, extent = -1;
        int n = 0, first = 0, end = 0, size = 0;
        bool operator==(const AxisKey&) const = default;
    };
    // The horizontal taps: per output column, `pairs` pairs of neighbouring
    // source columns (layout [pair][column]).
    struct AcrossTaps {
        AxisKey key;
        int pairs = 0;
        bool vectorForm = false;         // 16-bit weights, every pair inside the source
        std::vector<int32_t> firsts;     // first source column of each pair
        std::vector<int32_t> packed;     // both weights as 16-bit halves, four times over
        std::vector<int32_t> weights;    // w0, w1 of each pair as full words
        // For the vertical-first order: runs of four source columns (inside
        // the source), the columns they read, the first of each run counted
        // from colLo, the packed weights (two pairs, four times over) and
        // per column the weight sum times 32768, four times over.
        bool quadForm = false;
        int quads = 0;
        int colLo = 0, colHi = 0;
        std::vector<int32_t> quadFirsts;
        std::vector<int32_t> quadPacked;
        std::vector<int32_t> bias;
        // For the lane road: the lane table's runs (inside the source) and
        // the columns they read, [laneLo, laneHi).
        bool laneForm = false;
        int laneWidth = 2, laneRuns = 0;
        int laneLo = 0, laneHi = 0;
        std::vector<int32_t> laneColumns;
        std::vector<int32_t> lanePacked;
        std::vector<int32_t> laneBias;
        StretchLaneTable LaneTable() const {
            return StretchLaneTable{laneWidth, laneRuns, laneColumns.data(), lanePacked.data(), laneBias.data()};
        }
    };
    // The vertical taps: per output row, window rows and weights.
    struct DownTaps {
        AxisKey key;
        std::vector<int> start;          // height + 1 entries
        std::vector<int> rows;
        std::vector<int32_t> weights;
        // The same two rows to a pair, when every output row's weights are
        // from 0 and sum to at most 257 (the vertical-first order).
        bool smallSums = false;
        std::vector<int> pairStart;      // height + 1 entries
        std::vector<int> pairFirst, pairSecond;
        std::vector<int32_t> pairPacked;
    };
    struct AcrossContribution {
        int input, output, weight;
    };
    const AcrossTaps& Across(const AxisKey& key);
    void BuildLanes(AcrossTaps& taps, const AxisKey& key, const std::vector<AcrossContribution>& contributions,
                    const std::vector<int>& rawLow, int span);
    const DownTaps& Down(const AxisKey& key);
    // The vertical-first order's sums down the source for box row i, into sums_.
    void SumDownSource(const StretchFilterKernels& kernels, int i);

    // A recent draw's region and sizes, its source rows' window and taps,
    // good while generation_ (which moves whenever a tap cache entry may
    // have moved) is the one it was found at.
    struct Recent {
        DRect S{0, 0, -1, -1};
        int width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
        int wy0 = 0, wy1 = 0;
        const AcrossTaps* across = nullptr;
        const DownTaps* down = nullptr;
        uint64_t generation = 0;
    };
    static constexpr int kRecentBits = 8;
    Recent recent_[1 << kRecentBits];
    uint64_t generation_ = 1;

    int width_ = 0, height_ = 0;
    const DownTaps* down_ = nullptr;
    const AcrossTaps* acrossTaps_ = nullptr;
    bool verticalFirst_ = false;
    bool laneRoad_ = false;                    // the vertical-first order through the lane kernels
    StretchLanes lanes_;
    const StretchFilterKernels* laneKernels_ = nullptr;
    std::vector<const uint32_t*> sourceRows_;  // window rows from colLo (vertical-first)
    std::vector<int16_t> sums_;
    std::vector<uint32_t> samples_;
    std::vector<int32_t> horizontal_;          // window rows x width_ x 4
    std::vector<const int32_t*> rowTaps_;
    std::vector<uint32_t> expanded_;           // a palettised source's rows
    std::vector<int64_t> dense_;
    AcrossTaps across_[kCacheSlots];
    DownTaps downs_[kCacheSlots];
};

// The calling thread's filter, its caches kept between draws.  A draw uses
// it from Prepare to its last Row, and draws do not nest.
StretchFilter& ThreadStretchFilter();

}  // namespace Pyxa
