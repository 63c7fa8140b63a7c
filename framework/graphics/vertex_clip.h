#pragma once
// Screen vertices of the Direct3D path and their clipping against planes:
// polygons are cut against one vertex component at a time (Sutherland and
// Hodgman), keeping the part on one side of a bound.

#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "platform/d3d.h"

namespace Pyxa {

// A growable list of screen vertices with room for 100 in place, so that
// clipping a quad or a triangle needs no heap memory.
class VertexList {
public:
    static constexpr int kInPlace = 100;

    int Size() const { return size_; }
    D3DScreenVertex* Data() { return heap_.empty() ? inPlace_ : heap_.data(); }
    const D3DScreenVertex& operator[](int i) const { return (heap_.empty() ? inPlace_ : heap_.data())[i]; }
    void Clear() { size_ = 0; }
    void Push(const D3DScreenVertex& v);

private:
    D3DScreenVertex inPlace_[kInPlace];
    std::vector<D3DScreenVertex> heap_;  // used once the list outgrows its room
    int size_ = 0;
};

// Components a plane can bound.
enum class VertexComponent { kX = 0, kY = 1, kZ = 2, kU = 3, kV = 4 };

// P moved towards C by t: x, y, u and v interpolate, z and the specular
// colour stay P's, and each 8-bit channel of differing diffuse colours
// interpolates, truncated toward zero.
D3DScreenVertex InterpolateVertex(const D3DScreenVertex& p, const D3DScreenVertex& c, float t);

// Keeps the part of the polygon in with component >= bound (lower) or
// component < bound (upper); a polygon of fewer than 2 vertices comes out empty.
void ClipAgainstPlane(const VertexList& in, VertexList* out, VertexComponent component, float bound, bool lower);

// Clips the polygon to x >= left, y >= top, x < right, y < bottom of the rectangle.
void ClipToRect(VertexList* polygon, const Rect& clip);

}  // namespace Pyxa
