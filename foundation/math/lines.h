#pragma once
// Lines in the plane: vertical, horizontal and sloped lines with projection
// of a point, the crossing of the lines through two segments, and the
// closest point of a segment or of its line to a point.

#include <cstdint>

#include "foundation/math/kr_rect.h"

// A segment between two integer points.
struct KrSegment {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

// A line: projects points onto itself and gives one coordinate for the other.
class I_UNKNOWN_FUNC {
public:
    // Stores the foot of the perpendicular from p in *foot and returns the distance.
    virtual double ProjectPoint(const KrPointD& p, KrPointD* foot) const = 0;
    virtual double ValueAt(double v) const = 0;

protected:
    ~I_UNKNOWN_FUNC() = default;
};

// A line that gives x for a y.
class I_XFUNC : public I_UNKNOWN_FUNC {
public:
    double ValueAt(double y) const final { return XAt(y); }
    virtual double XAt(double y) const = 0;

protected:
    ~I_XFUNC() = default;
};

// A line that gives y for an x.
class I_YFUNC : public I_UNKNOWN_FUNC {
public:
    double ValueAt(double x) const final { return YAt(x); }
    virtual double YAt(double x) const = 0;

protected:
    ~I_YFUNC() = default;
};

// The line x = x.
class KrVerticalLine : public I_XFUNC {
public:
    explicit KrVerticalLine(double x_) : x(x_) {}
    double XAt(double) const override { return x; }
    double ProjectPoint(const KrPointD& p, KrPointD* foot) const override;

    double x;
};

// The line y = y.
class KrHorizontalLine : public I_YFUNC {
public:
    explicit KrHorizontalLine(double y_) : y(y_) {}
    double YAt(double) const override { return y; }
    double ProjectPoint(const KrPointD& p, KrPointD* foot) const override;

    double y;
};

// The line y = m x + c (m is never 0 for lines made from segments).
class KrSlopedLine : public I_XFUNC, public I_YFUNC {
public:
    KrSlopedLine(double slope, double intercept) : m(slope), c(intercept) {}
    double XAt(double y) const override { return (y - c) / m; }
    double YAt(double x) const override { return m * x + c; }
    // The perpendicular foot, the same through either base.
    double ProjectPoint(const KrPointD& p, KrPointD* foot) const override;

    // The slopes differ by less than 0.0001.
    static bool IsParallel(const KrSlopedLine& a, const KrSlopedLine& b);
    // The crossing point; false for parallel lines.
    static bool Intersect(const KrSlopedLine& a, const KrSlopedLine& b, KrPointD* at);

    double m;
    double c;
};

// The crossing of the infinite lines through two segments (the segments'
// ends are not checked).  False when the lines are parallel.
bool LineIntersection(const KrSegment& a, const KrSegment& b, KrPointD* at);

// The point of the segment closest to p, and its distance.
double SegmentClosestPoint(const KrSegment& s, const KrPointD& p, KrPointD* closest);

// The foot on the infinite line through the segment, and its distance.
double LineClosestPoint(const KrSegment& s, const KrPointD& p, KrPointD* foot);
