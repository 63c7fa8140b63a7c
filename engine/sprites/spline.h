#pragma once
// Splines through fixed points: a cubic Hermite segment, and cardinal
// splines made of one Hermite segment per inner pair of control points.

#include <cstdint>
#include <vector>

#include "engine/sprites/parametric_function.h"

// A cubic from p0 to p1 with tangents t0 and t1; its parameter runs from 0 to 1.
class KrHermiteCurve : public I_PFUNCTION {
public:
    KrHermiteCurve(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y,
                   std::int32_t t0x, std::int32_t t0y, std::int32_t t1x, std::int32_t t1y);

    void Evaluate(KrFloatPoint& out, float t) const override;
    float Length() const override { return 1.0f; }

    KrFloatPoint Start() const { return p0_; }
    KrFloatPoint End() const { return p1_; }
    KrFloatPoint StartTangent() const { return t0_; }
    KrFloatPoint EndTangent() const { return t1_; }

private:
    KrFloatPoint p0_;
    KrFloatPoint p1_;
    KrFloatPoint t0_;
    KrFloatPoint t1_;
};

// A spline through its control points with tangents tension x (next - previous).
// n points make n - 3 segments, from the second point to the last but one;
// the first and last points only shape the end tangents.  The parameter runs
// from 0 to the segment count, segment i covering [i, i + 1]; values outside
// extrapolate the first or last segment.
class KrCardinalSpline : public I_PFUNCTION {
public:
    explicit KrCardinalSpline(float tension) : tension_(tension) {}

    // Appends a control point; from the fourth point on, each adds a segment.
    void AddPoint(std::int32_t x, std::int32_t y);

    // With no segment yet, the point is the first control point, or (0, 0).
    void Evaluate(KrFloatPoint& out, float t) const override;
    // The segment count.
    float Length() const override { return static_cast<float>(segments_.size()); }

    float Tension() const { return tension_; }
    const std::vector<KrFloatPoint>& Points() const { return points_; }
    const std::vector<SMARTPTR<KrHermiteCurve>>& Segments() const { return segments_; }

private:
    float tension_ = 0.0f;
    std::vector<KrFloatPoint> points_;
    std::vector<SMARTPTR<KrHermiteCurve>> segments_;
};

// The cardinal spline of tension 0.5.
class KrCatmullRomSpline : public KrCardinalSpline {
public:
    KrCatmullRomSpline() : KrCardinalSpline(0.5f) {}
};
