/*
 * Evaluates cubic curves and strings them into a spline. AddPoint keeps the control points and,
 * once four exist, builds one Hermite segment between the middle two of the last four; Evaluate
 * splits the parameter into a segment number and a place within that segment.
 */
#include "engine/sprites/spline.h"

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero; values beyond the int32 range saturate, NaN gives 0.
std::int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31; from there up the result is the int maximum,
    // since casting 2^31 would be undefined.
    if (value >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

KrHermiteCurve::KrHermiteCurve(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x,
                               std::int32_t p1y, std::int32_t t0x, std::int32_t t0y,
                               std::int32_t t1x, std::int32_t t1y)
    : p0_{static_cast<float>(p0x), static_cast<float>(p0y)},
      p1_{static_cast<float>(p1x), static_cast<float>(p1y)},
      t0_{static_cast<float>(t0x), static_cast<float>(t0y)},
      t1_{static_cast<float>(t1x), static_cast<float>(t1y)} {}

void KrHermiteCurve::Evaluate(KrFloatPoint& out, float t) const {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h11 = t3 - t2;
    out.x = p0_.x * h00 + p1_.x * h01 + t0_.x * h10 + t1_.x * h11;
    out.y = p0_.y * h00 + p1_.y * h01 + t0_.y * h10 + t1_.y * h11;
}

void KrCardinalSpline::AddPoint(std::int32_t x, std::int32_t y) {
    points_.push_back(KrFloatPoint{static_cast<float>(x), static_cast<float>(y)});
    const std::size_t b = points_.size() - 1;
    if (b < 3) return;
    // The references are taken after push_back, which may move the points.
    const KrFloatPoint& before = points_[b - 3];
    const KrFloatPoint& from = points_[b - 2];
    const KrFloatPoint& to = points_[b - 1];
    const KrFloatPoint& after = points_[b];
    segments_.emplace_back(new KrHermiteCurve(
        TruncateToInt(from.x), TruncateToInt(from.y), TruncateToInt(to.x), TruncateToInt(to.y),
        TruncateToInt(tension_ * (to.x - before.x)), TruncateToInt(tension_ * (to.y - before.y)),
        TruncateToInt(tension_ * (after.x - from.x)), TruncateToInt(tension_ * (after.y - from.y))));
}

void KrCardinalSpline::Evaluate(KrFloatPoint& out, float t) const {
    if (segments_.empty()) {
        out = points_.empty() ? KrFloatPoint{} : points_.front();
        return;
    }
    const float last = static_cast<float>(segments_.size() - 1);
    // The whole part picks the segment and is clamped, but t - index is not: with three segments,
    // t = 3.5 runs segment 2 at 1.5. NaN picks segment 0, which keeps the index valid; the result
    // is still NaN.
    float index = std::isnan(t) ? 0.0f : std::trunc(t);
    if (index > last) index = last;
    if (index < 0.0f) index = 0.0f;
    segments_[static_cast<std::size_t>(index)]->Evaluate(out, t - index);
}
