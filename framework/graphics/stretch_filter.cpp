/*
 * Scales a region of an image to a new size, one output row at a time, with weights for each axis
 * that are worked out once and cached. Prepare finds or builds the taps of both axes and picks one
 * of three roads: lanes, vertical sums first, or a horizontal pass over the whole window first.
 * Row then gives filtered pixels, while AddRowOntoSurface adds them, tinted, to a surface. The
 * chosen road, the taps and the buffers are state of the filter, so Prepare must succeed before
 * rows are asked for, and the next Prepare replaces the draw before it.
 */
#include "framework/graphics/stretch_filter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/graphics/float_convert.h"

namespace Pyxa {
namespace {

// One axis of the filter: where each input line (a source column, or a row of
// the horizontal buffer) goes in an output of n lines, one output line per
// index from 1, with `unit` as the full weight.  Calls add(input, output,
// weight) for every contribution.  windowFirst..windowEnd are the input lines
// available; origin and extent describe the source region on this axis.
template <typename Add>
void FilterAxis(double origin, double extent, int n, int windowFirst, int windowEnd, int unit, bool useFloor,
                Add&& add) {
    // The add callback must cope with outputs outside 1..n, with weights of 0, and with the same
    // input and output given twice.
    const double base = std::floor(origin);
    const auto toInt = [useFloor](double v) { return useFloor ? TruncToInt(std::floor(v)) : TruncToInt(v); };
    if (n <= extent) {  // reduction
        const double h = n / extent;
        for (int line = windowFirst; line < windowEnd; ++line) {
            const double p = h * (base - origin) + 1 + h * (line - base);
            const int u = toInt(p), v = toInt(p + h);
            if (u == v) {
                add(line, u, TruncToInt(h * unit));
            } else {
                add(line, u, TruncToInt((v - p) * unit));
                add(line, v, TruncToInt((h + p - v) * unit));
            }
        }
    } else {  // enlargement
        const double f = n == 1 ? extent / n : (extent - 1) / (n - 1);
        for (int i = 1; i <= n; ++i) {
            const double t = f * (i - 1) + origin;
            const int first = TruncToInt(t);
            const int w0 = TruncToInt((1 - (t - first)) * unit);
            // Clamping to the window keeps the reads inside the source. At its last line a and b
            // become the same, and the two weights still add up to unit there.
            const int a = std::clamp(first, windowFirst, windowEnd - 1);
            const int b = std::clamp(first + 1, windowFirst, windowEnd - 1);
            add(a, i, w0);
            add(b, i, unit - w0);
        }
    }
}

// The window of source lines a region needs: [first, end) limited to 0..size.
bool SourceWindow(double origin, double extent, int size, int* first, int* end) {
    const double base = std::floor(origin);
    const double lo = std::max(base, 0.0);
    // A region from 3.4 with extent 11.3 ends at 14.7, so its window is 3 to 15, cut to the
    // source's size.
    const double hi = std::min(base + std::ceil(origin - base + extent), static_cast<double>(size));
    // Written as a negated comparison so that a NaN, for which >= is false, is refused along with
    // an empty window.
    if (!(hi - lo >= 1)) return false;
    *first = static_cast<int>(lo);
    *end = static_cast<int>(hi);
    return true;
}

// --- The plain kernels.  Sums wrap as unsigned 32-bit words, as the vector
// forms' do.

// The channel sums of one pair of weights over pixels a and b.
inline void AddPair(uint32_t sum[4], uint32_t a, uint32_t b, uint32_t w0, uint32_t w1) {
    // Channel k is the byte at bit 8 * k, so the order is blue, green, red, alpha. A negative
    // weight arrives in its unsigned form, and the wrapped products still add up to the right
    // 32-bit sum.
    for (int k = 0; k < 4; ++k) sum[k] += ((a >> (8 * k)) & 0xFF) * w0 + ((b >> (8 * k)) & 0xFF) * w1;
}

inline void StoreSums(const uint32_t sum[4], int32_t* out) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<int32_t>(sum[k]);
}

void AcrossPlain(const uint32_t* row, const int32_t* firsts, const int32_t* weights, int pairs, int n,
                 int32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int p = 0; p < pairs; ++p) {
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            // The tables run pair by pair, with all n columns of pair 0 first. Each entry takes
            // four words of weights, which Across fills with the same value, so reading the first
            // is enough. Its low half weighs the first pixel and its high half the second, both
            // signed.
            const int32_t packed = weights[4 * i];
            const int32_t w0 = static_cast<int16_t>(packed & 0xFFFF), w1 = static_cast<int16_t>(packed >> 16);
            AddPair(sum, row[firsts[i]], row[firsts[i] + 1], static_cast<uint32_t>(w0), static_cast<uint32_t>(w1));
        }
        StoreSums(sum, out + 4 * j);
    }
}

// The same with full-word weights, for taps the kernels cannot take; the
// second pixel of a pair is read only when it weighs something.
void AcrossWide(const uint32_t* row, const int32_t* firsts, const int32_t* weights, int pairs, int n,
                int32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int p = 0; p < pairs; ++p) {
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            // Here an entry has two full words. When a run is longer than the source, the last
            // pair starts on the last column, and the pixel after it lies past the row.
            const uint32_t w0 = static_cast<uint32_t>(weights[2 * i]), w1 = static_cast<uint32_t>(weights[2 * i + 1]);
            AddPair(sum, row[firsts[i]], w1 != 0 ? row[firsts[i] + 1] : 0, w0, w1);
        }
        StoreSums(sum, out + 4 * j);
    }
}

void DownPlain(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t pixel = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t sum = 0;
            for (int t = 0; t < taps; ++t)
                sum += static_cast<uint32_t>(rows[t][4 * j + k]) * static_cast<uint32_t>(weights[t]);
            // An even channel of 255 under full weights of 257 and 256 sums to 16776960, and the
            // shift by 16 gives 255. The limit catches larger sums; a negative sum, wrapped to a
            // large word, ends up at 255 as well.
            pixel |= std::min<uint32_t>(sum >> 16, 255) << (8 * k);
        }
        out[j] = pixel;
    }
}

void AddOntoSurfacePlain(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    const uint32_t k[3] = {tint.red, tint.green, tint.blue};
    for (int j = 0; j < n; ++j) {
        const uint32_t p = ComposeOntoClear(samples[j]);
        // Alpha plus one makes 255 a full factor of 256: channel 200 stays 200 at alpha 255 and
        // becomes 200 * 128 >> 8 = 100 at alpha 127.
        const uint32_t a1 = (p >> 24) + 1;
        uint32_t S[3], any = 0;
        for (int c = 0; c < 3; ++c) {
            S[c] = (((p >> (16 - 8 * c)) & 0xFF) * a1) >> 8;
            any |= S[c];
        }
        // A sample that adds nothing leaves the destination word untouched, top byte included; a
        // pixel that is written gets a top byte of 0.
        if (any == 0) continue;
        const uint32_t D = dst[j];
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t t = tint.white ? S[c] : (k[c] * S[c]) >> 8;
            result |= std::min<uint32_t>(((D >> (16 - 8 * c)) & 0xFF) + t, 255) << (16 - 8 * c);
        }
        dst[j] = result;
    }
}

void DownSourcePlain(const uint32_t* const* rows, const int* firstRows, const int* secondRows, const int32_t* packed, int pairs, int m,
                     int16_t* out) {
    for (int c = 0; c < m; ++c) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int t = 0; t < pairs; ++t) {
            const int32_t w0 = static_cast<int16_t>(packed[t] & 0xFFFF), w1 = static_cast<int16_t>(packed[t] >> 16);
            AddPair(sum, rows[firstRows[t]][c], rows[secondRows[t]][c], static_cast<uint32_t>(w0), static_cast<uint32_t>(w1));
        }
        // The sums fit a signed 16-bit word because this order is taken only with smallSums: the
        // weights are not negative and add up to at most 257, so a sum is at most 255 * 257 =
        // 65535, stored as 32767. The bias in AcrossSumsPlain takes the shift of 32768 out again.
        for (int k = 0; k < 4; ++k) out[4 * c + k] = static_cast<int16_t>(static_cast<int32_t>(sum[k]) - 32768);
    }
}

void AcrossSumsPlain(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias,
                     int quads, int n, uint32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t pixel = 0;
        for (int k = 0; k < 4; ++k) {
            // The stored sums are 32768 too low, so the column's total weight times 32768 is the
            // starting value. An even channel of 255 has the sum 65280, stored as 32512; 32512 *
            // 257 + 32768 * 257 is 16776960, which gives 255.
            uint32_t sum = static_cast<uint32_t>(bias[4 * j + k]);
            for (int q = 0; q < quads; ++q) {
                const size_t i = static_cast<size_t>(q) * static_cast<size_t>(n) + static_cast<size_t>(j);
                const int16_t* c = sums + 4 * firsts[i];
                for (int h = 0; h < 2; ++h) {
                    const int32_t w = packed[8 * i + 4 * static_cast<size_t>(h)];
                    const int32_t w0 = static_cast<int16_t>(w & 0xFFFF), w1 = static_cast<int16_t>(w >> 16);
                    sum += static_cast<uint32_t>(c[8 * h + k] * w0) + static_cast<uint32_t>(c[8 * h + 4 + k] * w1);
                }
            }
            pixel |= std::min<uint32_t>(sum >> 16, 255) << (8 * k);
        }
        out[j] = pixel;
    }
}

void AcrossSumsAddPlain(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias,
                        int quads, int n, uint32_t* dst, const StretchTint& tint) {
    AddAcrossSumsInChunks(AcrossSumsPlain, AddOntoSurfacePlain, sums, firsts, packed, bias, quads, n, dst, tint);
}

// The lane road is left to the AVX2 kernels: plain code reads small sources
// through the vertical-first order's runs of four as quickly.
constexpr StretchFilterKernels kPlain{AcrossPlain,     DownPlain,       AddOntoSurfacePlain, DownSourcePlain,
                                      AcrossSumsPlain, AcrossSumsAddPlain, nullptr,          nullptr,
                                      nullptr};

platform::SimdDispatch<StretchFilterKernels> filterDispatch{&StretchFilterKernelsAt};

}  // namespace

const StretchFilterKernels& ScalarStretchFilterKernels() { return kPlain; }

// Gives null for AVX2 on a processor that lacks it, as its instructions would fault there, and for
// a value outside the enumeration.
const StretchFilterKernels* StretchFilterKernelsAt(StretchFilterLevel level) {
    switch (level) {
        case StretchFilterLevel::kScalar: return &kPlain;
        case StretchFilterLevel::kSse2: return Sse2StretchFilterKernels();
        case StretchFilterLevel::kAvx2: return platform::CpuHasAvx2() ? Avx2StretchFilterKernels() : nullptr;
    }
    return nullptr;
}

const StretchFilterKernels& StretchFilterRows() { return filterDispatch.Current(); }

StretchFilterLevel UseStretchFilterLevel(StretchFilterLevel level) { return filterDispatch.Use(level); }

namespace {

// The hash only picks the slot; FindOrClaim compares whole keys, so two keys that share a slot
// cost at most a rebuild.
size_t SlotOf(double origin, double extent, int n, int first, int end, int size) {
    uint64_t o, e;
    std::memcpy(&o, &origin, sizeof o);
    std::memcpy(&e, &extent, sizeof e);
    // Independent products, then the high bits (where a double's differ)
    // folded onto the low ones.
    uint64_t h = o * 0x9E3779B97F4A7C15ull ^ e * 0xBF58476D1CE4E5B9ull ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32 | static_cast<uint32_t>(first)) *
                     0x94D049BB133111EBull ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(end)) << 32 | static_cast<uint32_t>(size)) *
                     0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h ^= h >> 16;
    h ^= h >> 8;
    return static_cast<size_t>(h % StretchFilter::kCacheSlots);
}

// The caches have two ways: a key is looked for in its slot and the next; a
// new one goes into its slot, whose last key moves to the next.  Gives the
// entry for key and whether it held the key already.
template <typename Taps, size_t N, typename Key>
std::pair<Taps*, bool> FindOrClaim(Taps (&slots)[N], const Key& key) {
    const size_t slot = SlotOf(key.origin, key.extent, key.n, key.first, key.end, key.size) % N;
    Taps& taps = slots[slot];
    if (taps.key == key) return {&taps, true};
    Taps& other = slots[(slot + 1) % N];
    if (other.key == key) return {&other, true};
    // The swap brings the neighbour's entry into this slot, where its buffers are reused under the
    // new key. It still holds the old key's tables, so a caller that gets false must fill the
    // entry before it is read. Pointers to either entry now see other contents, which is why the
    // callers raise generation_.
    std::swap(taps, other);
    taps.key = key;
    return {&taps, false};
}

}  // namespace

void StretchFilter::BuildLanes(AcrossTaps& taps, const AxisKey& key, const std::vector<AcrossContribution>& contributions,
                               const std::vector<int>& rawLow, int span) {
    // Columns reading at most two source columns take one run of two; wider
    // ones runs of four.
    const int width = span <= 2 ? 2 : 4;
    // With span 6 the width is 4, so there are 2 runs and run is 8 columns. A source narrower than
    // that cannot use lanes, since a run has to lie wholly inside the row.
    const int runs = (span + width - 1) / width, run = width * runs;
    taps.laneForm = taps.vectorForm && run <= key.size;
    if (!taps.laneForm) return;
    const int n = key.n, groups = (n + 7) / 8;
    std::vector<int> start = rawLow;
    for (int& first : start)
        if (first + run > key.size) first = key.size - run;
    dense_.assign(static_cast<size_t>(n) * static_cast<size_t>(run), 0);
    for (const AcrossContribution& c : contributions)
        dense_[static_cast<size_t>(c.output) * static_cast<size_t>(run) +
               static_cast<size_t>(c.input - start[static_cast<size_t>(c.output)])] += c.weight;
    for (int j = 0; j < n && taps.laneForm; ++j)
        for (int c = 0; c < run; ++c) {
            // Weights are packed as signed 16-bit halves, so a single one outside that range turns
            // lanes off for the whole key.
            const int64_t w = dense_[static_cast<size_t>(j) * static_cast<size_t>(run) + static_cast<size_t>(c)];
            taps.laneForm = taps.laneForm && w >= -32768 && w <= 32767;
        }
    if (!taps.laneForm) return;
    taps.laneWidth = width;
    taps.laneRuns = runs;
    taps.laneLo = *std::min_element(start.begin(), start.end());
    taps.laneHi = *std::max_element(start.begin(), start.end()) + run;
    // Columns are stored in whole groups of eight: n 19 takes 3 groups with 24 entries, 5 of them
    // padding.
    const size_t entries = static_cast<size_t>(groups) * static_cast<size_t>(runs) * 8;
    const size_t perEntry = static_cast<size_t>(2 * width);
    taps.laneColumns.assign(entries, 0);
    taps.lanePacked.assign(entries * perEntry, 0);
    taps.laneBias.assign(static_cast<size_t>(groups) * 8 * 4, 0);
    const auto pack = [](int64_t w0, int64_t w1) {
        return static_cast<int32_t>((static_cast<uint32_t>(w1) << 16) | (static_cast<uint32_t>(w0) & 0xFFFF));
    };
    for (int g = 0; g < groups; ++g)
        for (int e = 0; e < 8; ++e) {
            // Entries 0 to 7 of a group stand for its columns 0, 4, 1, 5, 2, 6, 3, 7: the even
            // entries hold the first four columns, the odd ones the last four.
            const int j = 8 * g + e / 2 + 4 * (e % 2);
            if (j >= n) continue;  // padding: column 0, no weight
            const int64_t* w = &dense_[static_cast<size_t>(j) * static_cast<size_t>(run)];
            int64_t all = 0;
            for (int c = 0; c < run; ++c) all += w[c];
            for (size_t k = 0; k < 4; ++k)
                taps.laneBias[4 * (8 * static_cast<size_t>(g) + static_cast<size_t>(e)) + k] =
                    static_cast<int32_t>(static_cast<uint32_t>(all) * 32768u);
            for (int r = 0; r < runs; ++r) {
                const size_t i = (static_cast<size_t>(g) * static_cast<size_t>(runs) + static_cast<size_t>(r)) * 8 +
                                 static_cast<size_t>(e);
                taps.laneColumns[i] = start[static_cast<size_t>(j)] + width * r - taps.laneLo;
                const int64_t* rw = w + width * r;
                for (size_t k = 0; k < 4; ++k) {
                    taps.lanePacked[perEntry * i + k] = pack(rw[0], rw[1]);
                    if (width == 4) taps.lanePacked[perEntry * i + 4 + k] = pack(rw[2], rw[3]);
                }
            }
        }
}

// Gives the horizontal taps for a key, from the cache or built in up to three layouts: pairs, runs
// of four, and lanes. The form flags are set anew for each key, but the tables of a form that is
// off may be left over from another key, so check the flag before reading them.
const StretchFilter::AcrossTaps& StretchFilter::Across(const AxisKey& key) {
    const auto [entry, found] = FindOrClaim(across_, key);
    AcrossTaps& taps = *entry;
    if (found) return taps;
    ++generation_;  // entries may have moved
    const int n = key.n;
    // Each column's contributions, gathered as weights over the run of
    // source columns from its first one.
    std::vector<AcrossContribution> contributions;
    std::vector<int> low(static_cast<size_t>(n), INT32_MAX), high(static_cast<size_t>(n), INT32_MIN);
    FilterAxis(key.origin, key.extent, n, key.first, key.end, 257, false, [&](int column, int output, int w) {
        if (output < 1 || output > n) return;
        const size_t j = static_cast<size_t>(output - 1);
        contributions.push_back(AcrossContribution{column, output - 1, w});
        low[j] = std::min(low[j], column);
        high[j] = std::max(high[j], column);
    });
    int span = 1;
    for (int j = 0; j < n; ++j) {
        // A column without contributions reads the window's first column with weight 0, and so
        // comes out as zero.
        if (low[static_cast<size_t>(j)] == INT32_MAX) low[static_cast<size_t>(j)] = high[static_cast<size_t>(j)] = key.first;
        span = std::max(span, high[static_cast<size_t>(j)] - low[static_cast<size_t>(j)] + 1);
    }
    const std::vector<int> rawLow = low;
    // With span 5 there are 3 pairs and run is 6. On a source 5 wide the start is then held at 0
    // and vectorForm goes off, as the last pair would read column 5; AcrossWide leaves that pixel
    // alone.
    const int pairs = (span + 1) / 2, run = 2 * pairs;
    // Runs that would pass the source's right edge start further left, when
    // the source is wide enough.
    for (int j = 0; j < n; ++j) {
        int& start = low[static_cast<size_t>(j)];
        if (start + run > key.size) start = std::max(0, key.size - run);
    }
    dense_.assign(static_cast<size_t>(n) * static_cast<size_t>(run), 0);
    // The weights are summed, not set, since an enlargement gives the same input twice where both
    // of its lines were clamped to the window's edge.
    for (const AcrossContribution& c : contributions)
        dense_[static_cast<size_t>(c.output) * static_cast<size_t>(run) +
               static_cast<size_t>(c.input - low[static_cast<size_t>(c.output)])] += c.weight;
    taps.pairs = pairs;
    taps.vectorForm = run <= key.size;
    const size_t count = static_cast<size_t>(pairs) * static_cast<size_t>(n);
    taps.firsts.resize(count);
    taps.packed.resize(4 * count);
    taps.weights.resize(2 * count);
    for (int p = 0; p < pairs; ++p)
        for (int j = 0; j < n; ++j) {
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            const int64_t* w = &dense_[static_cast<size_t>(j) * static_cast<size_t>(run) + 2 * static_cast<size_t>(p)];
            // The quad layout regroups these same weights, so this range check covers it too.
            taps.vectorForm = taps.vectorForm && w[0] >= -32768 && w[0] <= 32767 && w[1] >= -32768 && w[1] <= 32767;
            taps.firsts[i] = low[static_cast<size_t>(j)] + 2 * p;
            const uint32_t w0 = static_cast<uint32_t>(w[0]), w1 = static_cast<uint32_t>(w[1]);
            taps.weights[2 * i] = static_cast<int32_t>(w0);
            taps.weights[2 * i + 1] = static_cast<int32_t>(w1);
            for (int k = 0; k < 4; ++k) taps.packed[4 * i + static_cast<size_t>(k)] = static_cast<int32_t>((w1 << 16) | (w0 & 0xFFFF));
        }
    // The vertical-first order reads its sums four neighbouring columns at a
    // time, with the same weights gathered into runs of four.
    taps.quads = (span + 3) / 4;
    const int quadRun = 4 * taps.quads;
    taps.quadForm = taps.vectorForm && quadRun <= key.size;
    if (taps.quadForm) {
        std::vector<int> start = rawLow;
        for (int& first : start)
            if (first + quadRun > key.size) first = key.size - quadRun;
        // dense_ is laid out afresh for runs of four, so the pair tables above must be finished by
        // now. The starts come from rawLow again, as low was already moved to suit the pairs.
        dense_.assign(static_cast<size_t>(n) * static_cast<size_t>(quadRun), 0);
        for (const AcrossContribution& c : contributions)
            dense_[static_cast<size_t>(c.output) * static_cast<size_t>(quadRun) +
                   static_cast<size_t>(c.input - start[static_cast<size_t>(c.output)])] += c.weight;
        // Only columns colLo to colHi are read by the runs, so the vertical pass sums just those,
        // and quadFirsts counts from colLo.
        taps.colLo = *std::min_element(start.begin(), start.end());
        taps.colHi = *std::max_element(start.begin(), start.end()) + quadRun;
        const size_t quadCount = static_cast<size_t>(taps.quads) * static_cast<size_t>(n);
        taps.quadFirsts.resize(quadCount);
        taps.quadPacked.resize(8 * quadCount);
        taps.bias.assign(4 * static_cast<size_t>(n), 0);
        const auto pack = [](int64_t w0, int64_t w1) {
            return static_cast<int32_t>((static_cast<uint32_t>(w1) << 16) | (static_cast<uint32_t>(w0) & 0xFFFF));
        };
        for (int q = 0; q < taps.quads; ++q)
            for (int j = 0; j < n; ++j) {
                const size_t i = static_cast<size_t>(q) * static_cast<size_t>(n) + static_cast<size_t>(j);
                const int64_t* w = &dense_[static_cast<size_t>(j) * static_cast<size_t>(quadRun) + 4 * static_cast<size_t>(q)];
                taps.quadFirsts[i] = start[static_cast<size_t>(j)] + 4 * q - taps.colLo;
                for (size_t k = 0; k < 4; ++k) {
                    taps.quadPacked[8 * i + k] = pack(w[0], w[1]);
                    taps.quadPacked[8 * i + 4 + k] = pack(w[2], w[3]);
                }
                const uint32_t all = static_cast<uint32_t>(w[0] + w[1] + w[2] + w[3]);
                for (size_t k = 0; k < 4; ++k)
                    taps.bias[4 * static_cast<size_t>(j) + k] =
                        static_cast<int32_t>(static_cast<uint32_t>(taps.bias[4 * static_cast<size_t>(j) + k]) + all * 32768u);
            }
    }
    BuildLanes(taps, key, contributions, rawLow, span);
    return taps;
}

// Gives the vertical taps for a key as one flat list: start[i] to start[i + 1] marks the taps of
// output row i, each a source row, counted from the window's first, and its weight.
const StretchFilter::DownTaps& StretchFilter::Down(const AxisKey& key) {
    const auto [entry, found] = FindOrClaim(downs_, key);
    DownTaps& taps = *entry;
    if (found) return taps;
    ++generation_;  // entries may have moved
    const int n = key.n;
    struct Contribution {
        int row, output, weight;
    };
    std::vector<Contribution> contributions;
    taps.start.assign(static_cast<size_t>(n) + 1, 0);
    FilterAxis(key.origin, key.extent, n, key.first, key.end, 256, true, [&](int sourceRow, int output, int w) {
        if (output < 1 || output > n) return;
        contributions.push_back(Contribution{sourceRow - key.first, output - 1, w});
        // Outputs count from 1 here, so the count of row i lands in start[i + 1]; the running sum
        // below then turns counts of 2, 3 and 1 into starts 0, 2, 5 and 6.
        ++taps.start[static_cast<size_t>(output)];
    });
    for (int i = 0; i < n; ++i) taps.start[static_cast<size_t>(i) + 1] += taps.start[static_cast<size_t>(i)];
    taps.rows.resize(contributions.size());
    taps.weights.resize(contributions.size());
    std::vector<int> filled(taps.start.begin(), taps.start.end() - 1);
    for (const Contribution& c : contributions) {
        const size_t at = static_cast<size_t>(filled[static_cast<size_t>(c.output)]++);
        taps.rows[at] = c.row;
        taps.weights[at] = c.weight;
    }
    taps.smallSums = true;
    taps.pairStart.assign(static_cast<size_t>(n) + 1, 0);
    taps.pairFirst.clear();
    taps.pairSecond.clear();
    taps.pairPacked.clear();
    // The pair tables are read only when smallSums holds, so the loop may stop at the first row
    // that breaks the limit and leave them unfinished.
    for (int i = 0; i < n && taps.smallSums; ++i) {
        int64_t sum = 0;
        const int from = taps.start[static_cast<size_t>(i)], to = taps.start[static_cast<size_t>(i) + 1];
        for (int t = from; t < to; t += 2) {
            const int32_t w0 = taps.weights[static_cast<size_t>(t)];
            const int32_t w1 = t + 1 < to ? taps.weights[static_cast<size_t>(t) + 1] : 0;
            taps.smallSums = taps.smallSums && w0 >= 0 && w1 >= 0;
            sum += int64_t{w0} + w1;
            taps.pairFirst.push_back(taps.rows[static_cast<size_t>(t)]);
            // An odd last tap is paired with its own row at weight 0: weights 100, 110 and 46
            // become the pairs (100, 110) and (46, 0), so the kernel has two valid rows to read
            // for each pair.
            taps.pairSecond.push_back(t + 1 < to ? taps.rows[static_cast<size_t>(t) + 1] : taps.rows[static_cast<size_t>(t)]);
            taps.pairPacked.push_back(static_cast<int32_t>((static_cast<uint32_t>(w1) << 16) | (static_cast<uint32_t>(w0) & 0xFFFF)));
        }
        taps.smallSums = taps.smallSums && sum <= 257;
        taps.pairStart[static_cast<size_t>(i) + 1] = static_cast<int>(taps.pairFirst.size());
    }
    return taps;
}

// One filter per thread, so its caches and buffers need no lock. Draws on the same thread share
// it: finish the rows of one before preparing the next.
StretchFilter& ThreadStretchFilter() {
    thread_local StretchFilter filter;
    return filter;
}

bool StretchFilter::Prepare(const PixelSource& source, int width, int height, const DRect& S) {
    width_ = height_ = 0;
    // The negated comparisons also refuse a NaN extent.
    if (source.IsEmpty() || width <= 0 || height <= 0 || !(S.width > 0) || !(S.height > 0)) return false;
    // A draw of the same sizes and region as a recent one finds its windows
    // and taps again at once, while the tap caches have not moved them.
    uint64_t x, y;
    std::memcpy(&x, &S.x, sizeof x);
    std::memcpy(&y, &S.y, sizeof y);
    uint64_t h = x * 0x9E3779B97F4A7C15ull ^ y * 0xBF58476D1CE4E5B9ull ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height)) *
                     0x94D049BB133111EBull;
    h = (h ^ h >> 32) * 0xD6E8FEB86659FD93ull;
    // Two ways: a draw is looked for in its slot and the one beside it; a
    // new one takes its slot, whose draw moves beside it.
    const size_t slot = static_cast<size_t>(h >> (64 - kRecentBits));
    // A remembered draw holds pointers into the tap caches and counts only while generation_ is
    // unchanged; after a move they may lead to another key's taps. The source is matched by size
    // alone, since the taps do not depend on its pixels.
    const auto holds = [&](const Recent& r) {
        return r.generation == generation_ && r.width == width && r.height == height &&
               r.sourceWidth == source.width && r.sourceHeight == source.height && r.S.x == S.x && r.S.y == S.y &&
               r.S.width == S.width && r.S.height == S.height;
    };
    Recent* found = &recent_[slot];
    if (!holds(*found)) {
        found = &recent_[slot ^ 1];
        if (!holds(*found)) {
            int wx0, wx1, wy0, wy1;
            if (!SourceWindow(S.x, S.width, source.width, &wx0, &wx1) ||
                !SourceWindow(S.y, S.height, source.height, &wy0, &wy1))
                return false;
            // Both lookups come before the Recent is stored, because either may raise generation_.
            // The Down lookup cannot disturb across, as each axis has its own cache.
            const AcrossTaps& across = Across(AxisKey{S.x, S.width, width, wx0, wx1, source.width});
            const DownTaps& down = Down(AxisKey{S.y, S.height, height, wy0, wy1, source.height});
            recent_[slot ^ 1] = recent_[slot];
            found = &recent_[slot];
            *found = Recent{S, width, height, source.width, source.height, wy0, wy1, &across, &down, generation_};
        }
    }
    const Recent& recent = *found;
    const int wy0 = recent.wy0, wy1 = recent.wy1;
    width_ = width;
    height_ = height;
    const AcrossTaps& across = *recent.across;
    down_ = recent.down;
    acrossTaps_ = &across;
    const StretchFilterKernels& kernels = StretchFilterRows();
    // Lanes come first, then the vertical-first order; both need smallSums. The horizontal pass is
    // the fallback, which also takes negative weights and sources too narrow for the runs.
    laneRoad_ = across.laneForm && down_->smallSums && kernels.laneRow != nullptr;
    verticalFirst_ = !laneRoad_ && across.quadForm && down_->smallSums;

    if (laneRoad_) {
        // Rows are summed as they are asked for, straight from the source
        // (a palettised source's window expanded once).
        const int m = across.laneHi - across.laneLo;
        lanes_.pitch = source.width;
        if (source.IsPalettised()) {
            const size_t cells = static_cast<size_t>(wy1 - wy0) * static_cast<size_t>(m);
            if (expanded_.size() < cells) expanded_.resize(cells);
            for (int wy = wy0; wy < wy1; ++wy) {
                const uint8_t* indices = source.indices + source.Offset(across.laneLo, wy);
                uint32_t* out = &expanded_[static_cast<size_t>(wy - wy0) * static_cast<size_t>(m)];
                for (int x = 0; x < m; ++x) out[x] = source.palette[indices[x]];
            }
            lanes_.first = expanded_.data();
            lanes_.pitch = m;
        } else {
            lanes_.first = source.bits + source.Offset(across.laneLo, wy0);
        }
        // Room for two rows of sums, each m columns of four channels: sums is the first half and
        // ahead the second.
        if (sums_.size() < static_cast<size_t>(m) * 8) sums_.resize(static_cast<size_t>(m) * 8);
        lanes_.start = down_->start.data();
        lanes_.taps = down_->rows.data();
        lanes_.weights = down_->weights.data();
        lanes_.m = m;
        lanes_.n = width;
        lanes_.height = height;
        lanes_.table = across.LaneTable();
        lanes_.sums = sums_.data();
        lanes_.ahead = sums_.data() + static_cast<size_t>(m) * 4;
        // Rows are numbered from 0, so -1 names none of them and sums left from an earlier draw
        // are not taken for this one's.
        lanes_.summed = -1;
        // Kept for the rows, which then do not depend on the level in use later; a level without
        // lane kernels has a null laneRow.
        laneKernels_ = &kernels;
        return true;
    }

    if (verticalFirst_) {
        // Rows are summed as they are asked for, from the source's own rows
        // (a palettised source's window expanded once).
        const int m = across.colHi - across.colLo;
        sourceRows_.resize(static_cast<size_t>(wy1 - wy0));
        // Sized in full before the loop, as sourceRows_ keeps pointers into it that a later growth
        // would break.
        if (source.IsPalettised()) expanded_.resize(static_cast<size_t>(wy1 - wy0) * static_cast<size_t>(m));
        for (int wy = wy0; wy < wy1; ++wy) {
            const size_t r = static_cast<size_t>(wy - wy0);
            if (source.IsPalettised()) {
                const uint8_t* indices = source.indices + source.Offset(across.colLo, wy);
                uint32_t* out = &expanded_[r * static_cast<size_t>(m)];
                for (int x = 0; x < m; ++x) out[x] = source.palette[indices[x]];
                sourceRows_[r] = out;
            } else {
                // These pointers lead into the caller's image, so its pixels have to stay in place
                // until the last row has been asked for.
                sourceRows_[r] = source.bits + source.Offset(across.colLo, wy);
            }
        }
        sums_.resize(static_cast<size_t>(m) * 4);
        return true;
    }

    // The horizontal pass over every window row.
    const size_t cells = static_cast<size_t>(width) * 4;
    horizontal_.resize(static_cast<size_t>(wy1 - wy0) * cells);
    // This order does its horizontal work up front, width * 4 sums for each window row, and leaves
    // only the vertical step to Row.
    for (int wy = wy0; wy < wy1; ++wy) {
        const uint32_t* row;
        if (source.IsPalettised()) {
            expanded_.resize(static_cast<size_t>(source.width));
            const uint8_t* indices = source.indices + source.Offset(0, wy);
            // The whole row is expanded, since firsts counts columns from the source's left edge
            // and not from the window's.
            for (int x = 0; x < source.width; ++x) expanded_[static_cast<size_t>(x)] = source.palette[indices[x]];
            row = expanded_.data();
        } else {
            row = source.bits + source.Offset(0, wy);
        }
        int32_t* out = &horizontal_[static_cast<size_t>(wy - wy0) * cells];
        if (across.vectorForm)
            kernels.across(row, across.firsts.data(), across.packed.data(), across.pairs, width, out);
        else
            AcrossWide(row, across.firsts.data(), across.weights.data(), across.pairs, width, out);
    }
    // rowTaps_ lies parallel to the weights, one row pointer per tap, so the same start finds a
    // row's part of both. It is filled after horizontal_ has its final size, as it points into it.
    rowTaps_.resize(down_->rows.size());
    for (size_t t = 0; t < rowTaps_.size(); ++t)
        rowTaps_[t] = &horizontal_[static_cast<size_t>(down_->rows[t]) * cells];
    return true;
}

// Leaves the vertical sums of output row i in sums_, for columns colLo to colHi. It works only on
// the vertical-first road, where Prepare has filled sourceRows_, and each call overwrites the row
// before.
void StretchFilter::SumDownSource(const StretchFilterKernels& kernels, int i) {
    const int first = down_->pairStart[static_cast<size_t>(i)], pairs = down_->pairStart[static_cast<size_t>(i) + 1] - first;
    kernels.downSource(sourceRows_.data(), down_->pairFirst.data() + first, down_->pairSecond.data() + first,
                       down_->pairPacked.data() + first, pairs, acrossTaps_->colHi - acrossTaps_->colLo, sums_.data());
}

// dst is the surface pixel where row first begins, and pitch counts pixels, not bytes, from one
// row to the next.
void StretchFilter::AddRowsOntoSurface(int first, int count, uint32_t* dst, ptrdiff_t pitch, const StretchTint& tint) {
    if (laneRoad_) {
        laneKernels_->laneRowsAdd(lanes_, first, count, dst, pitch, tint);
        return;
    }
    for (int r = 0; r < count; ++r) AddRowOntoSurface(first + r, dst + r * pitch, tint);
}

void StretchFilter::AddRowOntoSurface(int i, uint32_t* dst, const StretchTint& tint) {
    if (laneRoad_) {
        laneKernels_->laneRowAdd(lanes_, i, dst, tint);
        return;
    }
    const StretchFilterKernels& kernels = StretchFilterRows();
    if (verticalFirst_) {
        const AcrossTaps& across = *acrossTaps_;
        SumDownSource(kernels, i);
        kernels.acrossSumsAdd(sums_.data(), across.quadFirsts.data(), across.quadPacked.data(), across.bias.data(),
                              across.quads, width_, dst, tint);
        return;
    }
    // The horizontal-first road has no kernel that goes straight to the surface, so the row is
    // filtered into samples_ and added from there.
    samples_.resize(static_cast<size_t>(width_));
    Row(i, samples_.data());
    kernels.addOntoSurface(samples_.data(), dst, width_, tint);
}

// i counts from 0 and must lie below the height given to Prepare, and out needs room for the
// prepared width. Rows may be left out, as StretchPixelsSmooth does for those off the target.
void StretchFilter::Row(int i, uint32_t* out) {
    if (laneRoad_) {
        laneKernels_->laneRow(lanes_, i, out);
        return;
    }
    const StretchFilterKernels& kernels = StretchFilterRows();
    if (verticalFirst_) {
        const AcrossTaps& across = *acrossTaps_;
        SumDownSource(kernels, i);
        kernels.acrossSums(sums_.data(), across.quadFirsts.data(), across.quadPacked.data(), across.bias.data(),
                           across.quads, width_, out);
        return;
    }
    const int first = down_->start[static_cast<size_t>(i)], taps = down_->start[static_cast<size_t>(i) + 1] - first;
    kernels.down(rowTaps_.data() + first, down_->weights.data() + first, taps, width_, out);
}

}  // namespace Pyxa
