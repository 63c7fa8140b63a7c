/*
 * Sorts each segment into vertical, horizontal or sloped by its integer ends and hands it to the
 * matching line class, so a slope is computed only when both coordinate differences are non-zero.
 * That sorting drives the crossing of two lines, the foot on an infinite line and the closest
 * point of a segment. The closest point is the perpendicular foot when that lies between the ends,
 * and otherwise one of the ends. Points are stored through the pointer argument, which must not be
 * null.
 */
#include "foundation/math/lines.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/math/kr_math.h"

double KrVerticalLine::ProjectPoint(const KrPointD& p, KrPointD* foot) const {
    *foot = {x, p.y};
    return std::fabs(p.x - x);
}

double KrHorizontalLine::ProjectPoint(const KrPointD& p, KrPointD* foot) const {
    *foot = {p.x, y};
    return std::fabs(p.y - y);
}

double KrSlopedLine::ProjectPoint(const KrPointD& p, KrPointD* foot) const {
    // The perpendicular through p has slope -1/m, so m must not be 0. Equating both lines gives x;
    // for y = x and p = (0, 2), b is -1 and x is 2 / 2 = 1.
    const double b = -1.0 / m;
    const double x = (p.y - b * p.x - c) / (m - b);
    const double y = c + x * m;
    *foot = {x, y};
    return static_cast<double>(Hypot2d(x - p.x, y - p.y));
}

bool KrSlopedLine::IsParallel(const KrSlopedLine& a, const KrSlopedLine& b) { return std::fabs(a.m - b.m) < 0.0001; }

bool KrSlopedLine::Intersect(const KrSlopedLine& a, const KrSlopedLine& b, KrPointD* at) {
    if (IsParallel(a, b)) return false;
    // The parallel test above keeps this divisor at 0.0001 or more in size.
    const double x = (b.c - a.c) / (a.m - b.m);
    *at = {x, a.c + x * a.m};
    return true;
}

namespace {

enum class LineKind { Vertical, Horizontal, Sloped };

LineKind KindOf(const KrSegment& s) {
    // Testing x first makes a segment whose two ends coincide vertical, so it never reaches the
    // slope division.
    if (s.x1 == s.x2) return LineKind::Vertical;
    if (s.y1 == s.y2) return LineKind::Horizontal;
    return LineKind::Sloped;
}

KrSlopedLine SlopedLineOf(const KrSegment& s) {
    // Widened before subtracting, because the difference of two 32-bit ends may not fit in 32
    // bits.
    const double m = (static_cast<double>(s.y2) - s.y1) / (static_cast<double>(s.x2) - s.x1);
    return KrSlopedLine(m, s.y1 - m * s.x1);
}

bool Between(double v, std::int32_t end1, std::int32_t end2) {
    // The ends may come in either order, and both count as inside.
    return (end1 <= v && v <= end2) || (end2 <= v && v <= end1);
}

// Truncates toward zero, saturating where the value lies beyond 32 bits.
std::int64_t TruncToInt32(double v) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(v);
}

// The nearer end of an axis-parallel segment, measured along the segment.
double NearerEnd(const KrSegment& s, const KrPointD& p, double along, double along1, double along2,
                 KrPointD* closest) {
    const bool endOne = std::fabs(along - along2) > std::fabs(along - along1);
    const std::int32_t ex = endOne ? s.x1 : s.x2;
    const std::int32_t ey = endOne ? s.y1 : s.y2;
    *closest = {static_cast<double>(ex), static_cast<double>(ey)};
    // The distance runs from the truncated point, not from p itself. The 64-bit operands keep the
    // subtraction from overflowing when p was saturated.
    return static_cast<double>(Kr::Hypot2ll(ex - TruncToInt32(p.x), ey - TruncToInt32(p.y)));
}

}  // namespace

bool LineIntersection(const KrSegment& a, const KrSegment& b, KrPointD* at) {
    const LineKind ka = KindOf(a);
    const LineKind kb = KindOf(b);
    // Coinciding lines also end here, and *at stays untouched.
    if (ka == kb && ka != LineKind::Sloped) return false;
    if (ka == LineKind::Vertical && kb == LineKind::Horizontal) {
        *at = {static_cast<double>(a.x1), static_cast<double>(b.y1)};
        return true;
    }
    if (ka == LineKind::Horizontal && kb == LineKind::Vertical) {
        *at = {static_cast<double>(b.x1), static_cast<double>(a.y1)};
        return true;
    }
    if (ka == LineKind::Sloped && kb == LineKind::Sloped) return KrSlopedLine::Intersect(SlopedLineOf(a), SlopedLineOf(b), at);

    // Just one of the two is sloped by now, so the argument order no longer matters.
    const KrSegment& straight = ka == LineKind::Sloped ? b : a;
    const KrSlopedLine sloped = SlopedLineOf(ka == LineKind::Sloped ? a : b);
    if (KindOf(straight) == LineKind::Vertical) {
        const double v = straight.x1;
        *at = {v, sloped.YAt(v)};
    } else {
        const double h = straight.y1;
        *at = {sloped.XAt(h), h};
    }
    return true;
}

double LineClosestPoint(const KrSegment& s, const KrPointD& p, KrPointD* foot) {
    switch (KindOf(s)) {
        case LineKind::Vertical:
            return KrVerticalLine(s.x1).ProjectPoint(p, foot);
        case LineKind::Horizontal:
            return KrHorizontalLine(s.y1).ProjectPoint(p, foot);
        case LineKind::Sloped:
            break;
    }
    return SlopedLineOf(s).ProjectPoint(p, foot);
}

double SegmentClosestPoint(const KrSegment& s, const KrPointD& p, KrPointD* closest) {
    switch (KindOf(s)) {
        case LineKind::Vertical:
            if (Between(p.y, s.y1, s.y2)) return LineClosestPoint(s, p, closest);
            return NearerEnd(s, p, p.y, s.y1, s.y2, closest);
        case LineKind::Horizontal:
            if (Between(p.x, s.x1, s.x2)) return LineClosestPoint(s, p, closest);
            return NearerEnd(s, p, p.x, s.x1, s.x2, closest);
        case LineKind::Sloped:
            break;
    }
    KrPointD foot;
    const double distance = SlopedLineOf(s).ProjectPoint(p, &foot);
    // For the segment (0, 0)-(10, 10) and p = (-3, -1) the foot is (-2, -2), outside, so the
    // distances to the ends decide.
    if (Between(foot.x, s.x1, s.x2) && Between(foot.y, s.y1, s.y2)) {
        *closest = foot;
        return distance;
    }
    const double d1 = static_cast<double>(Hypot2d(s.x1 - p.x, s.y1 - p.y));
    const double d2 = static_cast<double>(Hypot2d(s.x2 - p.x, s.y2 - p.y));
    if (d1 < d2) {
        *closest = {static_cast<double>(s.x1), static_cast<double>(s.y1)};
        return d1;
    }
    *closest = {static_cast<double>(s.x2), static_cast<double>(s.y2)};
    return d2;
}
