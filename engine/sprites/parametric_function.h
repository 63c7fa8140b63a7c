#pragma once
// Parametric curves: functions from a float parameter to a float point.
//
// Paths of rolling balls and tube drops are splines (spline.h) resampled by
// KrSmoothParametricFunction into a polyline measured in pixels of arc
// length, so that a mover advances along the path at a constant speed.

#include <cstddef>
#include <vector>

#include "foundation/files/refs.h"

struct KrFloatPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const KrFloatPoint&, const KrFloatPoint&) = default;
};

// The length of (a, b) in single precision: 0 for (0, 0); otherwise
// M x sqrt((m / M)^2 + 1) with M the larger and m the smaller magnitude, and
// M x 1.4142135623731 when both are equal.
float FloatHypot(float a, float b);

// A curve shared through counted pointers.
class I_PFUNCTION : public REFS {
public:
    ~I_PFUNCTION() override = default;
    // The point of the curve at parameter t.
    virtual void Evaluate(KrFloatPoint& out, float t) const = 0;
    // The end of the parameter's range (it starts at 0).
    virtual float Length() const = 0;
};

// A straight segment whose parameter is the distance in pixels from its start.
// A segment between two equal points has length 0 and direction (0, 0): every
// parameter gives its start point.
class KrParametricStraightLine : public I_PFUNCTION {
public:
    KrParametricStraightLine(float x0, float y0, float x1, float y1);

    void Evaluate(KrFloatPoint& out, float t) const override;
    float Length() const override { return length_; }

    float DirectionX() const { return ux_; }
    float DirectionY() const { return uy_; }

private:
    float length_ = 0.0f;
    float x0_ = 0.0f;
    float y0_ = 0.0f;
    float ux_ = 0.0f;
    float uy_ = 0.0f;
};

// A curve resampled into a polyline of chords; its parameter is the arc
// length in pixels along that polyline.
class KrSmoothParametricFunction : public I_PFUNCTION {
public:
    struct Entry {
        float cumulative_length = 0.0f;
        SMARTPTR<KrParametricStraightLine> segment;
    };

    // An empty function: length 0, every point (0, 0).
    KrSmoothParametricFunction() = default;
    // Samples `source` at `samples` evenly spaced parameters over its length
    // and joins the points by chords.  Fewer than 2 samples give one chord
    // from the start of the source to its end.
    KrSmoothParametricFunction(const I_PFUNCTION& source, int samples);

    // Points before the start or beyond the end extrapolate along the first
    // or last chord.
    void Evaluate(KrFloatPoint& out, float s) const override;
    float Length() const override;

    // Takes a copy of the other's table (its chords are shared).
    void Assign(const KrSmoothParametricFunction& other);

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};
