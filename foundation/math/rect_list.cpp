#include "foundation/math/rect_list.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Rectangles are turned a quarter at a time while subtracting; the turned
// coordinates are negated, so they are held in 64 bits.
struct Box {
    std::int64_t l, t, r, b;
};

bool Contains(const Box& a, std::int64_t x, std::int64_t y) { return a.l <= x && x < a.r && a.t <= y && y < a.b; }

// (x, y) -> (y, -x).
Box Turn(const Box& q) { return {q.t, -q.r, q.b, -q.l}; }
Box TurnBack(const Box& q) { return {-q.b, q.l, -q.t, q.r}; }

// The difference when b's top-left corner lies inside a.
void SubtractFromTopLeft(const Box& a, const Box& b, std::vector<Box>& out) {
    if (a.l < b.l) out.push_back({a.l, a.t, b.l, a.b});
    if (b.r < a.r) {
        out.push_back({b.r, a.t, a.r, a.b});
        if (a.t < b.t) out.push_back({b.l, a.t, b.r, b.t});
        if (b.b < a.b) out.push_back({b.l, b.b, b.r, a.b});
    } else {
        if (a.t < b.t) out.push_back({b.l, a.t, a.r, b.t});
        if (b.b < a.b) out.push_back({b.l, b.b, a.r, a.b});
    }
}

// a minus b, where the two overlap but b does not cover a.
void SubtractOverlapping(const Box& a, const Box& b, const Box& i, int turnsLeft, std::vector<Box>& out) {
    if (Contains(a, b.l, b.t)) {
        SubtractFromTopLeft(a, b, out);
        return;
    }
    const bool otherCorner = Contains(a, b.r, b.b) || Contains(a, b.r, b.t) || Contains(a, b.l, b.b);
    if (otherCorner && turnsLeft > 0) {
        std::vector<Box> turned;
        SubtractOverlapping(Turn(a), Turn(b), Turn(i), turnsLeft - 1, turned);
        for (const Box& q : turned) out.push_back(TurnBack(q));
        return;
    }
    // b crosses a as a band, or covers it on three sides.
    if (a.l < i.l) out.push_back({a.l, a.t, i.l, a.b});
    if (i.r < a.r) out.push_back({i.r, a.t, a.r, a.b});
    if (a.t < i.t) out.push_back({a.l, a.t, a.r, i.t});
    if (i.b < a.b) out.push_back({a.l, i.b, a.r, a.b});
}

Box ToBox(const KrRect& r) { return {r.left, r.top, r.right, r.bottom}; }

KrRect ToRect(const Box& q) {
    return {static_cast<std::int32_t>(q.l), static_cast<std::int32_t>(q.t), static_cast<std::int32_t>(q.r),
            static_cast<std::int32_t>(q.b)};
}

}  // namespace

RectList SubtractRectToList(const KrRect& a, const KrRect& b) {
    RectList result;
    KrRect overlap;
    if (!Kr::RectIntersection(a, b, &overlap)) {
        if (!a.IsEmpty()) result.push_back(a);
        return result;
    }
    if (overlap == a) return result;
    std::vector<Box> pieces;
    SubtractOverlapping(ToBox(a), ToBox(b), ToBox(overlap), 3, pieces);
    for (const Box& q : pieces) result.push_back(ToRect(q));
    return result;
}

RectList RectList::Subtract(const KrRect& r) const {
    RectList result;
    for (const KrRect& member : *this) result.splice(result.end(), SubtractRectToList(member, r));
    return result;
}

bool RectList::Intersects(const KrRect& r) const {
    KrRect overlap;
    return std::any_of(begin(), end(), [&](const KrRect& member) { return Kr::RectIntersection(member, r, &overlap); });
}

void RectList::Append(const RectList& other) {
    RectList copy(other);
    splice(end(), copy);
}
