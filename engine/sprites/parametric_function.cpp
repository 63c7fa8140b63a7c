/*
 * Turns a curve into a table of straight chords so that it can be followed by pixel distance. The
 * resampling constructor evaluates the source once per sample and stores each chord with the
 * running length at its end; Evaluate then needs only the table, not the source.
 */
#include "engine/sprites/parametric_function.h"

#include <algorithm>
#include <cmath>

// Squaring the ratio, at most 1, avoids overflow from squaring large inputs: for (3, 4), 4 x
// sqrt(0.5625 + 1) = 5.
float FloatHypot(float a, float b) {
    const float p = std::fabs(a);
    const float q = std::fabs(b);
    if (p == 0.0f && q == 0.0f) return 0.0f;
    if (p > q) {
        const float r = q / p;
        return p * std::sqrt(r * r + 1.0f);
    }
    if (p < q) {
        const float r = p / q;
        return q * std::sqrt(r * r + 1.0f);
    }
    return p * 1.4142135623731f;
}

KrParametricStraightLine::KrParametricStraightLine(float x0, float y0, float x1, float y1)
    : length_(FloatHypot(x0 - x1, y0 - y1)), x0_(x0), y0_(y0) {
    // Without this test equal points would divide by zero; the direction keeps its initial (0, 0).
    if (length_ > 0.0f) {
        ux_ = (x1 - x0) / length_;
        uy_ = (y1 - y0) / length_;
    }
}

void KrParametricStraightLine::Evaluate(KrFloatPoint& out, float t) const {
    out.x = x0_ + ux_ * t;
    out.y = y0_ + uy_ * t;
}

KrSmoothParametricFunction::KrSmoothParametricFunction(const I_PFUNCTION& source, int samples) {
    const int n = std::max(samples, 1);
    const float total = source.Length();
    KrFloatPoint previous;
    source.Evaluate(previous, 0.0f);
    float running = 0.0f;
    entries_.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const float t = total * static_cast<float>(i) / static_cast<float>(n);
        KrFloatPoint point;
        source.Evaluate(point, t);
        SMARTPTR<KrParametricStraightLine> segment(
            new KrParametricStraightLine(previous.x, previous.y, point.x, point.y));
        // The sums never decrease, which the binary search in Evaluate depends on.
        running += segment->Length();
        entries_.push_back(Entry{running, segment});
        previous = point;
    }
}

void KrSmoothParametricFunction::Evaluate(KrFloatPoint& out, float s) const {
    if (entries_.empty()) {
        out = KrFloatPoint{};
        return;
    }
    // The first entry whose cumulative length reaches s; beyond the end, the last.
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), s,
        [](const Entry& entry, float value) { return entry.cumulative_length < value; });
    std::size_t k = static_cast<std::size_t>(found - entries_.begin());
    if (k >= entries_.size()) k = entries_.size() - 1;
    if (k == 0) {
        entries_[0].segment->Evaluate(out, s);
    } else {
        // With cumulative lengths 5 and 9, s = 7 lies 2 pixels into the second chord.
        entries_[k].segment->Evaluate(out, s - entries_[k - 1].cumulative_length);
    }
}

float KrSmoothParametricFunction::Length() const {
    return entries_.empty() ? 0.0f : entries_.back().cumulative_length;
}

void KrSmoothParametricFunction::Assign(const KrSmoothParametricFunction& other) {
    if (this != &other) entries_ = other.entries_;
}
