/*
 * Cuts a polygon of screen vertices down to a rectangle in four passes, one per side. Each pass
 * walks the closed outline, copies the vertices on the kept side and adds an interpolated one
 * wherever an edge crosses the bound. The passes alternate between the caller's list and a local
 * one, since a pass cannot read and write the same list.
 */
#include "framework/graphics/vertex_clip.h"

#include <cmath>

namespace Pyxa {
namespace {

float Component(const D3DScreenVertex& v, VertexComponent c) {
    switch (c) {
        case VertexComponent::kX: return v.x;
        case VertexComponent::kY: return v.y;
        case VertexComponent::kZ: return v.z;
        case VertexComponent::kU: return v.u;
        case VertexComponent::kV: return v.v;
    }
    return 0;
}

// A value equal to the bound is inside for a lower bound but outside for an upper one: for 0 to
// 10, 0 stays and 10 goes.
bool Inside(float value, float bound, bool lower) { return lower ? value >= bound : value < bound; }

}  // namespace

void VertexList::Push(const D3DScreenVertex& v) {
    // The 101st vertex moves the list to the heap, where heap_.size() is the room and size_ the
    // count. Clear leaves heap_ filled, so the list stays there. The resize moves the elements, so
    // v must not refer into this list.
    if (heap_.empty() && size_ == kInPlace) heap_.assign(inPlace_, inPlace_ + kInPlace);
    if (!heap_.empty()) {
        if (size_ == static_cast<int>(heap_.size())) heap_.resize(heap_.size() * 2);
        heap_[static_cast<size_t>(size_)] = v;
    } else {
        inPlace_[size_] = v;
    }
    ++size_;
}

D3DScreenVertex InterpolateVertex(const D3DScreenVertex& p, const D3DScreenVertex& c, float t) {
    D3DScreenVertex out = p;
    out.x = p.x + t * (c.x - p.x);
    out.y = p.y + t * (c.y - p.y);
    out.u = p.u + t * (c.u - p.u);
    out.v = p.v + t * (c.v - p.v);
    if (p.diffuse != c.diffuse) {
        std::uint32_t colour = 0;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const float from = static_cast<float>((p.diffuse >> shift) & 0xFF);
            const float to = static_cast<float>((c.diffuse >> shift) & 0xFF);
            colour |= static_cast<std::uint32_t>(std::trunc(from + t * (to - from))) << shift;
        }
        out.diffuse = colour;
    }
    return out;
}

void ClipAgainstPlane(const VertexList& in, VertexList* out, VertexComponent component, float bound, bool lower) {
    out->Clear();
    const int n = in.Size();
    if (n < 2) return;
    // Starting from the last vertex covers the closing edge.
    const D3DScreenVertex* previous = &in[n - 1];
    for (int i = 0; i < n; ++i) {
        const D3DScreenVertex& current = in[i];
        const float p = Component(*previous, component), c = Component(current, component);
        const bool pIn = Inside(p, bound, lower), cIn = Inside(c, bound, lower);
        // The two ends lie on different sides, so c - p is not zero. With p = -10, c = 10 and
        // bound 0, t is 0.5. The cut goes in before current to keep the outline's order.
        if (pIn != cIn) out->Push(InterpolateVertex(*previous, current, (bound - p) / (c - p)));
        if (cIn) out->Push(current);
        previous = &current;
    }
}

void ClipToRect(VertexList* polygon, const Rect& clip) {
    VertexList other;
    const float left = static_cast<float>(clip.x), top = static_cast<float>(clip.y);
    const float right = static_cast<float>(clip.x) + static_cast<float>(clip.width);
    const float bottom = static_cast<float>(clip.y) + static_cast<float>(clip.height);
    // An even number of passes leaves the result in the caller's list.
    ClipAgainstPlane(*polygon, &other, VertexComponent::kX, left, true);
    ClipAgainstPlane(other, polygon, VertexComponent::kY, top, true);
    ClipAgainstPlane(*polygon, &other, VertexComponent::kX, right, false);
    ClipAgainstPlane(other, polygon, VertexComponent::kY, bottom, false);
}

}  // namespace Pyxa
