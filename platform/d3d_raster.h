#pragma once
// Internal to the software 3D device: the rasteriser.  It draws triangles
// and lines of screen vertices into a render target's memory, sampling one
// texture, modulating by the diffuse colour and blending into the target.
// The rules are those platform/d3d.h states.

#include <cstdint>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw_pixels.h"

namespace platform::d3d {

// The memory drawn into, and the part of it that may be touched.
struct RasterTarget {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    DDPIXELFORMAT format;
    RECT clip{0, 0, 0, 0};  // inside (0, 0, width, height)
};

enum class TexelFormat { kA8R8G8B8, kA4R4G4B4, kR5G6B5, kPalette8, kOther };

// A texture surface's memory; palette8 textures carry their colours (0xAARRGGBB).
struct RasterTexture {
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    TexelFormat texelFormat = TexelFormat::kOther;
    DDPIXELFORMAT format;           // for kOther
    std::uint32_t palette[256];       // for kPalette8 only (left unset for the others)
};

// How a primitive is shaded and blended.
struct RasterState {
    const RasterTexture* texture = nullptr;  // null: the diffuse colour alone
    bool linear = false;                     // bilinear sampling, else nearest texel
    bool modulateColour = true;              // COLOROP MODULATE, else the texel's colour
    bool modulateAlpha = false;              // ALPHAOP MODULATE, else the texel's alpha
    bool blend = false;                      // ALPHABLENDENABLE
    std::uint32_t sourceBlend = D3DBLEND_ONE;
    std::uint32_t destBlend = D3DBLEND_ZERO;
};

// The texel format of a texture surface's pixel format.
TexelFormat ClassifyTexture(const DDPIXELFORMAT& format);

void RasterTriangle(const RasterTarget& target, const RasterState& state, const D3DScreenVertex& a,
                    const D3DScreenVertex& b, const D3DScreenVertex& c);
// A strip of four vertices: its two triangles.  Where they make a convex
// parallelogram of one colour, its texture mapped without a bend, the quad is
// drawn whole with the first triangle's planes (the same pixels, each once);
// otherwise the triangles are drawn one after the other.
void RasterStripQuad(const RasterTarget& target, const RasterState& state, const D3DScreenVertex vertices[4]);
void RasterLine(const RasterTarget& target, const RasterState& state, const D3DScreenVertex& a,
                const D3DScreenVertex& b);
// Pixel coverage: vertices are snapped to 1/256 pixel; a pixel is drawn when
// its centre (x, y) lies inside, centres on a left or top edge counting as
// inside and those on a right or bottom edge as outside, so primitives that
// share an edge never overlap along it nor leave a gap.  Texture coordinates
// are those of the vertices' exact affine map at each row's first pixel,
// stepped in fixed 16.16 along the row.

// One row piece as drawn (rows are drawn in pieces of at most 256 pixels):
// pixels [x0, x1) of row y, with the texture coordinates of pixel x0 and
// their step a pixel (texels, fixed 16.16).
struct RasterRow {
    int y = 0, x0 = 0, x1 = 0;
    std::int64_t u = 0, v = 0, du = 0, dv = 0;
};
// The rows RasterTriangle and RasterStripQuad draw, in order (for tests).
std::vector<RasterRow> TriangleRowsOf(const RasterTarget& target, const RasterState& state, const D3DScreenVertex& a,
                                      const D3DScreenVertex& b, const D3DScreenVertex& c);
std::vector<RasterRow> StripQuadRowsOf(const RasterTarget& target, const RasterState& state,
                                       const D3DScreenVertex vertices[4]);

// Fills the rectangle (already inside the target) with an 0xAARRGGBB colour.
void RasterFill(const RasterTarget& target, const RECT& rect, std::uint32_t colour);

}  // namespace platform::d3d
