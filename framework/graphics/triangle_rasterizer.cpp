/*
 * Draws triangles by clipping them, converting them to fixed point and handing them to a span
 * routine picked from a table. RasterizeTriangles and strip callers meet in RasterizeStrip, which
 * runs ClipTriangle, ToFixed and then the routine for each piece. The table is shared by the whole
 * program and starts with null entries, so routines must be stored at the indices SpanTableIndex
 * gives before anything is drawn. TransformedQuad prepares four vertices in the strip order used
 * here.
 */
#include "framework/graphics/triangle_rasterizer.h"

#include <cmath>
#include <utility>

#include "framework/graphics/float_convert.h"

namespace Pyxa {
namespace {

constexpr int kMaxPolygon = 16;  // 3 corners plus at most 2 per clipping edge

int ChannelOf(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// The point where edge (inside, outside) crosses the clipping line, t measured
// from the outside vertex.
TriVertex Crossing(const TriVertex& outside, const TriVertex& inside, float t) {
    // Texture coordinates and colour move along the edge by the same t as the position. With t =
    // 0.25, a channel going from 100 outside to 200 inside becomes 125.
    TriVertex r;
    r.x = outside.x + t * (inside.x - outside.x);
    r.y = outside.y + t * (inside.y - outside.y);
    r.u = outside.u + t * (inside.u - outside.u);
    r.v = outside.v + t * (inside.v - outside.v);
    uint32_t colour = 0;
    for (int shift : {24, 16, 8, 0}) {
        const int c1 = ChannelOf(outside.colour, shift), c2 = ChannelOf(inside.colour, shift);
        const int c = TruncToInt(t * (c2 - c1) + c1);
        colour |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    r.colour = colour;
    return r;
}

// One Sutherland-Hodgman stage against the line coordinate == bound on the
// chosen axis; keepBelow selects the inside half.
int ClipStage(const TriVertex* in, int n, TriVertex* out, bool onX, float bound, bool keepBelow) {
    const auto coord = [onX](const TriVertex& v) { return onX ? v.x : v.y; };
    // A vertex exactly on the line counts as inside. An outside vertex therefore has a different
    // coordinate from an inside one, and the span divided by in cross is never zero for finite
    // input.
    const auto inside = [&](const TriVertex& v) { return keepBelow ? coord(v) <= bound : coord(v) >= bound; };
    // Measuring from the outside vertex whichever way the edge is walked gives two triangles that
    // share the edge the same crossing point. For bound 0, outside -2 and inside 6, t is 2 / 8 =
    // 0.25.
    const auto cross = [&](const TriVertex& o, const TriVertex& i) {
        const double along = static_cast<double>(bound) - coord(o), span = static_cast<double>(coord(i)) - coord(o);
        const float t = static_cast<float>(along / span);
        return Crossing(o, i, t);
    };
    int count = 0;
    // Each step handles the edge from s to p and emits s only if it is inside; an edge wholly
    // outside emits nothing. A triangle with one corner outside comes out with four vertices.
    for (int k = 0; k < n; ++k) {
        const TriVertex& s = in[k];
        const TriVertex& p = in[(k + 1) % n];
        const bool sIn = inside(s), pIn = inside(p);
        if (sIn && pIn) {
            out[count++] = s;
        } else if (!sIn && pIn) {
            out[count++] = cross(s, p);
        } else if (sIn && !pIn) {
            out[count++] = s;
            out[count++] = cross(p, s);
        }
        // A step adds at most two vertices, so stopping above 14 keeps the count within the 16
        // that the arrays hold.
        if (count > kMaxPolygon - 2) break;
    }
    return count;
}

FixedVertex ToFixed(const TriVertex& v, const RasterTexture* texture, bool vertexColours) {
    // Fields are 16.16 fixed point: x = 2.5 becomes 163840, and u = 0.5 on a texture 64 wide
    // becomes 32 texels, or 2097152. Without a texture or vertex colours the matching fields stay
    // zero.
    FixedVertex f{};
    f.x = TruncToInt(static_cast<double>(v.x) * 65536.0);
    f.y = TruncToInt(static_cast<double>(v.y) * 65536.0);
    if (texture) {
        f.u = TruncToInt(static_cast<double>(texture->pixels.width) * v.u * 65536.0);
        f.v = TruncToInt(static_cast<double>(texture->pixels.height) * v.v * 65536.0);
    }
    if (vertexColours) {
        f.alpha = ChannelOf(v.colour, 24) << 16;
        f.red = ChannelOf(v.colour, 16) << 16;
        f.green = ChannelOf(v.colour, 8) << 16;
        f.blue = ChannelOf(v.colour, 0) << 16;
    }
    return f;
}

}  // namespace

std::array<SpanRoutine, kSpanTableSize>& SpanRoutineTable() {
    // Built on first use, so code that runs during static initialisation can already fill it.
    static std::array<SpanRoutine, kSpanTableSize> table{};
    return table;
}

int SpanTableIndex(bool textured, bool alphaBlended, bool vertexColours, bool tinted, bool blend, int layout) {
    // The five flags take bits 0 to 4 and the layout bits 5 and 6, so the highest index is 127.
    // Textured and alpha blended on 565 gives 16 + 8 + 0x40 = 88.
    int index = (textured ? 16 : 0) | (alphaBlended ? 8 : 0) | (vertexColours ? 4 : 0) | (tinted ? 2 : 0) |
                (blend ? 1 : 0);
    switch (layout) {
        case kLayout555: return index | 0x60;
        case kLayout565: return index | 0x40;
        case kLayout888: return index | 0x20;
        default: return index;
    }
}

RasterTexture MakeRasterTexture(const PixelSource& pixels) {
    RasterTexture t;
    t.pixels = pixels;
    // Zero width is skipped because its logarithm is not finite. A width of 64 gives 16 - 6 = 10.
    if (pixels.width > 0) t.widthShift = 16 - static_cast<int>(std::floor(std::log2(pixels.width)));
    // The last texel column in 16.16, 63 * 65536 for a width of 64. The shift is done in 64 bits
    // because 32768 << 16 does not fit in 32.
    t.maxU = static_cast<int32_t>((static_cast<int64_t>(pixels.width) << 16) - 0x10000);
    t.maxV = static_cast<int32_t>(static_cast<int64_t>(pixels.height - 1) << 16);
    return t;
}

int ClipTriangle(const Rect& clip, const TriVertex& a, const TriVertex& b, const TriVertex& c, TriVertex* out) {
    const float left = static_cast<float>(clip.x), top = static_cast<float>(clip.y);
    // These are the coordinates of the last column and row, not the edges past them: x 10 and
    // width 5 give 14. An empty clip puts right below left, and nothing survives.
    const float right = static_cast<float>(clip.x + clip.width - 1), bottom = static_cast<float>(clip.y + clip.height - 1);
    TriVertex first[kMaxPolygon] = {a, b, c};
    TriVertex second[kMaxPolygon];
    // Stages alternate between two buffers, since each still reads its input, including the first
    // vertex at the end, while writing. Only the last one writes out, so after an early return its
    // contents must not be used.
    int n = ClipStage(first, 3, second, true, left, false);
    if (n < 3) return n;
    n = ClipStage(second, n, first, true, right, true);
    if (n < 3) return n;
    n = ClipStage(first, n, second, false, top, false);
    if (n < 3) return n;
    n = ClipStage(second, n, out, false, bottom, true);
    return n;
}

int RasterizeStrip(const RasterDraw& draw, const TriVertex* vertices, int count) {
    if (vertices == nullptr || count < 3) return 0;
    const bool tinted = !draw.colour.IsWhite();
    const bool alphaBlended = (draw.texture && draw.textureHasAlpha) || draw.blend;
    const int index = SpanTableIndex(draw.texture != nullptr, alphaBlended, draw.vertexColours, tinted, draw.blend,
                                     draw.target.layout);
    const SpanRoutine routine = SpanRoutineTable()[index];
    int handed = 0;
    for (int k = 0; k + 2 < count; ++k) {
        const TriVertex& a = vertices[k];
        // Odd triangles swap their last two corners to keep the winding of the even ones: vertices
        // 0 to 3 give (0,1,2) and (1,3,2).
        const TriVertex& b = (k & 1) ? vertices[k + 2] : vertices[k + 1];
        const TriVertex& c = (k & 1) ? vertices[k + 1] : vertices[k + 2];
        TriVertex polygon[kMaxPolygon];
        const int n = ClipTriangle(draw.clip, a, b, c, polygon);
        if (n < 3) continue;
        FixedVertex fixed[kMaxPolygon];
        for (int i = 0; i < n; ++i) fixed[i] = ToFixed(polygon[i], draw.texture, draw.vertexColours);
        // The clipped polygon is convex, so a fan from its first vertex covers it; five vertices
        // give three triangles. They are counted even when the table entry is null and nothing is
        // drawn.
        for (int i = 1; i + 1 < n; ++i) {
            ++handed;
            if (routine) routine(fixed[0], fixed[i], fixed[i + 1], draw.target, draw.texture, draw.colour);
        }
    }
    return handed;
}

void RasterizeTriangles(RasterDraw& draw, const TriVertex (*triangles)[3], int count, float offsetX, float offsetY) {
    for (int i = 0; triangles != nullptr && i < count; ++i) {
        TriVertex corners[3];
        for (int k = 0; k < 3; ++k) {
            corners[k] = triangles[i][k];
            corners[k].x += offsetX;
            corners[k].y += offsetY;
        }
        // Three zero colours mean that the triangle has none of its own. The choice is made per
        // triangle and overwrites the caller's value in draw, which keeps that of the last
        // triangle.
        draw.vertexColours = corners[0].colour != 0 || corners[1].colour != 0 || corners[2].colour != 0;
        RasterizeStrip(draw, corners, 3);
    }
}

void TransformedQuad(const Rect& src, int textureWidth, int textureHeight, const Matrix3& transform, float x,
                     float y, TriVertex quad[4]) {
    // The texture size must not be zero, as it divides the source rectangle: x 16 and width 32 on
    // a texture 64 wide give u from 0.25 to 0.75.
    const float W = static_cast<float>(textureWidth), H = static_cast<float>(textureHeight);
    const float hw = src.width / 2.0f, hh = src.height / 2.0f;
    const float u0 = src.x / W, u1 = (src.x + src.width) / W, v0 = src.y / H, v1 = (src.y + src.height) / H;
    // Corners are laid around the origin, so the transform acts about the centre of the rectangle
    // and x, y says where that origin lands.
    quad[0] = {-hw, -hh, u0, v0, 0};
    quad[1] = {hw, -hh, u1, v0, 0};
    quad[2] = {-hw, hh, u0, v1, 0};
    quad[3] = {hw, hh, u1, v1, 0};
    for (int i = 0; i < 4; ++i) {
        float tx, ty;
        transform.TransformPoint(quad[i].x, quad[i].y, &tx, &ty);
        quad[i].x = tx + (x - 0.5f);
        quad[i].y = ty + (y - 0.5f);
    }
}

}  // namespace Pyxa
