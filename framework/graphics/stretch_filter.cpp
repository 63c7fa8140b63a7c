#include "framework/graphics/stretch_filter.h"

#include <algorithm>
#include <cmath>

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
    const double hi = std::min(base + std::ceil(origin - base + extent), static_cast<double>(size));
    if (!(hi - lo >= 1)) return false;
    *first = static_cast<int>(lo);
    *end = static_cast<int>(hi);
    return true;
}

bool FitsInt16(int32_t w) { return w >= -32768 && w <= 32767; }

// --- The plain kernels.  Sums wrap as unsigned 32-bit words, as the vector
// forms' do.

void AcrossPlain(const uint32_t* row, const StretchTapPair* pairs, int pairsPerColumn, int n, int32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int p = 0; p < pairsPerColumn; ++p) {
            const StretchTapPair& t = pairs[j * pairsPerColumn + p];
            const uint32_t a = row[t.first], b = row[t.second];
            for (int k = 0; k < 4; ++k)
                sum[k] += ((a >> (8 * k)) & 0xFF) * static_cast<uint32_t>(t.firstWeight) +
                          ((b >> (8 * k)) & 0xFF) * static_cast<uint32_t>(t.secondWeight);
        }
        for (int k = 0; k < 4; ++k) out[4 * j + k] = static_cast<int32_t>(sum[k]);
    }
}

void DownPlain(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out) {
    for (int j = 0; j < n; ++j) {
        uint32_t pixel = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t sum = 0;
            for (int t = 0; t < taps; ++t)
                sum += static_cast<uint32_t>(rows[t][4 * j + k]) * static_cast<uint32_t>(weights[t]);
            pixel |= std::min<uint32_t>(sum >> 16, 255) << (8 * k);
        }
        out[j] = pixel;
    }
}

void AddOntoSurfacePlain(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    const uint32_t k[3] = {tint.red, tint.green, tint.blue};
    for (int j = 0; j < n; ++j) {
        const uint32_t p = ComposeOntoClear(samples[j]);
        const uint32_t a1 = (p >> 24) + 1;
        uint32_t S[3], any = 0;
        for (int c = 0; c < 3; ++c) {
            S[c] = (((p >> (16 - 8 * c)) & 0xFF) * a1) >> 8;
            any |= S[c];
        }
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

constexpr StretchFilterKernels kPlain{AcrossPlain, DownPlain, AddOntoSurfacePlain};

platform::SimdDispatch<StretchFilterKernels> dispatch{&StretchFilterKernelsAt};

}  // namespace

const StretchFilterKernels& ScalarStretchFilterKernels() { return kPlain; }

const StretchFilterKernels* StretchFilterKernelsAt(StretchFilterLevel level) {
    switch (level) {
        case StretchFilterLevel::kScalar: return &kPlain;
        case StretchFilterLevel::kSse2: return Sse2StretchFilterKernels();
        case StretchFilterLevel::kAvx2: return platform::CpuHasAvx2() ? Avx2StretchFilterKernels() : nullptr;
    }
    return nullptr;
}

const StretchFilterKernels& StretchFilterRows() { return dispatch.Current(); }

StretchFilterLevel UseStretchFilterLevel(StretchFilterLevel level) { return dispatch.Use(level); }

bool StretchFilter::Prepare(const PixelSource& source, int width, int height, const DRect& S) {
    width_ = height_ = 0;
    if (source.IsEmpty() || width <= 0 || height <= 0 || !(S.width > 0) || !(S.height > 0)) return false;
    int wx0, wx1, wy0, wy1;
    if (!SourceWindow(S.x, S.width, source.width, &wx0, &wx1) ||
        !SourceWindow(S.y, S.height, source.height, &wy0, &wy1))
        return false;
    width_ = width;
    height_ = height;

    // Horizontal taps, grouped by output column (outputs 1..width are the
    // ones the box reads), two to a pair.
    contributions_.clear();
    counts_.assign(static_cast<size_t>(width), 0);
    FilterAxis(S.x, S.width, width, wx0, wx1, 257, false, [&](int column, int output, int w) {
        if (output < 1 || output > width) return;
        contributions_.push_back(Contribution{column, output - 1, w});
        ++counts_[static_cast<size_t>(output - 1)];
    });
    int most = 0;
    for (int c : counts_) most = std::max(most, c);
    pairsPerColumn_ = std::max(1, (most + 1) / 2);
    pairs_.assign(static_cast<size_t>(width) * static_cast<size_t>(pairsPerColumn_), StretchTapPair{wx0, wx0, 0, 0, 0});
    std::fill(counts_.begin(), counts_.end(), 0);
    packedWeights_ = true;
    for (const Contribution& c : contributions_) {
        const int slot = counts_[static_cast<size_t>(c.output)]++;
        StretchTapPair& pair = pairs_[static_cast<size_t>(c.output) * static_cast<size_t>(pairsPerColumn_) +
                                      static_cast<size_t>(slot / 2)];
        if (slot % 2 == 0) {
            pair.first = pair.second = c.input;
            pair.firstWeight = c.weight;
        } else {
            pair.second = c.input;
            pair.secondWeight = c.weight;
        }
        packedWeights_ = packedWeights_ && FitsInt16(c.weight);
    }
    for (StretchTapPair& pair : pairs_)
        pair.packed = static_cast<int32_t>((static_cast<uint32_t>(pair.secondWeight) << 16) |
                                           (static_cast<uint32_t>(pair.firstWeight) & 0xFFFF));

    // The horizontal pass over every window row.
    const StretchFilterKernels& kernels = StretchFilterRows();
    const auto across = packedWeights_ ? kernels.across : kPlain.across;
    const size_t cells = static_cast<size_t>(width) * 4;
    horizontal_.resize(static_cast<size_t>(wy1 - wy0) * cells);
    for (int wy = wy0; wy < wy1; ++wy) {
        const uint32_t* row;
        if (source.IsPalettised()) {
            expanded_.resize(static_cast<size_t>(source.width));
            const uint8_t* indices = source.indices + source.Offset(0, wy);
            for (int x = wx0; x < wx1; ++x) expanded_[static_cast<size_t>(x)] = source.palette[indices[x]];
            row = expanded_.data();
        } else {
            row = source.bits + source.Offset(0, wy);
        }
        across(row, pairs_.data(), pairsPerColumn_, width, &horizontal_[static_cast<size_t>(wy - wy0) * cells]);
    }

    // Vertical taps, grouped by output row.
    contributions_.clear();
    counts_.assign(static_cast<size_t>(height) + 1, 0);
    FilterAxis(S.y, S.height, height, wy0, wy1, 256, true, [&](int sourceRow, int output, int w) {
        if (output < 1 || output > height) return;
        contributions_.push_back(Contribution{sourceRow - wy0, output - 1, w});
        ++counts_[static_cast<size_t>(output)];
    });
    rowStart_.assign(static_cast<size_t>(height) + 1, 0);
    for (int i = 0; i < height; ++i) rowStart_[static_cast<size_t>(i) + 1] = rowStart_[static_cast<size_t>(i)] + counts_[static_cast<size_t>(i) + 1];
    rowTaps_.resize(contributions_.size());
    rowWeights_.resize(contributions_.size());
    std::fill(counts_.begin(), counts_.end(), 0);
    for (const Contribution& c : contributions_) {
        const size_t at = static_cast<size_t>(rowStart_[static_cast<size_t>(c.output)] + counts_[static_cast<size_t>(c.output)]++);
        rowTaps_[at] = &horizontal_[static_cast<size_t>(c.input) * cells];
        rowWeights_[at] = c.weight;
    }
    return true;
}

void StretchFilter::Row(int i, uint32_t* out) {
    const int first = rowStart_[static_cast<size_t>(i)], taps = rowStart_[static_cast<size_t>(i) + 1] - first;
    StretchFilterRows().down(rowTaps_.data() + first, rowWeights_.data() + first, taps, width_, out);
}

}  // namespace Pyxa
