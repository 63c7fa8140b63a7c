#pragma once
// Rectangle-list arithmetic: what is left of a rectangle once another is cut
// out of it, as non-overlapping rectangles, and lists of such rectangles.

#include <list>

#include "foundation/math/kr_rect.h"

// An ordered list of rectangles.
class RectList : public std::list<KrRect> {
public:
    using std::list<KrRect>::list;

    // Every member minus r, in list order; the list itself is unchanged.
    RectList Subtract(const KrRect& r) const;
    // Some member overlaps r (false for an empty list).
    bool Intersects(const KrRect& r) const;
    // Appends copies of other's members in order; appending the list to
    // itself appends one copy of its old members.
    void Append(const RectList& other);
};

// The parts of a not covered by b, as at most four non-overlapping
// rectangles that together cover exactly a minus b.  Nothing when a has no
// width or no height.
RectList SubtractRectToList(const KrRect& a, const KrRect& b);
