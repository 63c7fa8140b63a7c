#pragma once
// Software path of the geometric image draws: turns a triangle strip into
// triangles, clips each against a clip rectangle (Sutherland-Hodgman),
// converts the clipped polygon to 16.16 fixed point and hands it, triangle by
// triangle (a fan), to a span routine chosen from a table by the draw's
// features and the destination's pixel layout.  The program installs no span
// routine, so by default nothing is drawn.

#include <array>
#include <cstdint>

#include "framework/base/matrix3.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/image.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// Destination pixel layouts.
inline constexpr int kLayout555 = 0x555;
inline constexpr int kLayout565 = 0x565;
inline constexpr int kLayout888 = 0x888;
inline constexpr int kLayout8888 = 0x8888;

// A clipped vertex in fixed point: x, y in 16.16; u, v in texels (16.16);
// colour channels as 8.16 values (0 when the draw has no vertex colours).
struct FixedVertex {
    int32_t x, y, u, v;
    int32_t alpha, red, green, blue;
};

// The texture of a draw as the span routines see it.
struct RasterTexture {
    PixelSource pixels;
    int widthShift = 0;  // 16 - floor(log2 width)
    int32_t maxU = 0;    // (width << 16) - 0x10000
    int32_t maxV = 0;    // (height - 1) << 16
};

// The destination as the span routines see it.
struct RasterTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int layout = kLayout8888;
};

using SpanRoutine = void (*)(const FixedVertex& a, const FixedVertex& b, const FixedVertex& c,
                             const RasterTarget& target, const RasterTexture* texture, const Rgba& colour);

inline constexpr int kSpanTableSize = 128;

// The span routine table (all empty in this program).  Index bits: 16
// textured, 8 alpha-blended, 4 vertex colours, 2 colour other than opaque
// white, 1 blend requested; plus 0x60 for 5-5-5, 0x40 for 5-6-5, 0x20 for
// 8-8-8 and nothing for 8-8-8-8 or any other layout.
std::array<SpanRoutine, kSpanTableSize>& SpanRoutineTable();
int SpanTableIndex(bool textured, bool alphaBlended, bool vertexColours, bool tinted, bool blend, int layout);

// One draw handed to the rasterizer.
struct RasterDraw {
    Rect clip;
    Rgba colour;
    const RasterTexture* texture = nullptr;  // null: untextured
    bool textureHasAlpha = false;            // texture with transparent or translucent pixels
    RasterTarget target;
    bool blend = false;
    bool vertexColours = false;
};

// Rasterizes count vertices as a strip: triangle k is (v[k], v[k+1], v[k+2])
// with the last two swapped for odd k.  Returns the number of triangles
// handed to span routines (counted also when the table entry is empty).
int RasterizeStrip(const RasterDraw& draw, const TriVertex* vertices, int count);

// Rasterizes count separate triangles, each moved by (offsetX, offsetY);
// a triangle uses vertex colours when any of its corners has one.
void RasterizeTriangles(RasterDraw& draw, const TriVertex (*triangles)[3], int count, float offsetX, float offsetY);

// The strip of two triangles that draws the rectangle src of a texture of
// textureWidth x textureHeight pixels through transform: the rectangle is
// centred on the origin, transformed, then moved to (x, y) less half a pixel.
void TransformedQuad(const Rect& src, int textureWidth, int textureHeight, const Matrix3& transform, float x,
                     float y, TriVertex quad[4]);

// Clips one triangle against the clip bounds (left = x, top = y, right =
// x + width - 1, bottom = y + height - 1); fills out (room for 16 vertices)
// and returns the polygon's vertex count, below 3 when nothing is left.
int ClipTriangle(const Rect& clip, const TriVertex& a, const TriVertex& b, const TriVertex& c, TriVertex* out);

// The texture description of a source's pixels.
RasterTexture MakeRasterTexture(const PixelSource& pixels);

}  // namespace Pyxa
