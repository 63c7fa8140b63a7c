#include "platform/d3d_raster.h"

#include "platform/d3d_spans.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace platform::d3d {
namespace {

// Longest span drawn in one piece; longer rows are drawn in pieces.
constexpr int kSpanPiece = 256;
// Texture coordinates in texels are kept inside this range (fixed 16.16).
constexpr double kTexelLimit = 1 << 20;

bool Finite(const D3DScreenVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

using span_pixel::Div255;
using span_pixel::Lerp;

inline std::uint32_t Load32(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
inline std::uint32_t Load16(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

// --- Texel fetches: 0xAARRGGBB of texel x of a row.

struct Fetch8888 {
    static std::uint32_t At(const RasterTexture&, const std::uint8_t* row, int x) { return Load32(row + 4 * x); }
};
struct Fetch4444 {
    static std::uint32_t At(const RasterTexture&, const std::uint8_t* row, int x) {
        const std::uint32_t v = Load16(row + 2 * x);
        // Each nibble n becomes n x 17 (0xF -> 0xFF).
        const std::uint32_t spread = ((v & 0xF000) << 12) | ((v & 0x0F00) << 8) | ((v & 0x00F0) << 4) | (v & 0x000F);
        return spread | (spread << 4);
    }
};
struct Fetch565 {
    static std::uint32_t At(const RasterTexture&, const std::uint8_t* row, int x) {
        const std::uint32_t v = Load16(row + 2 * x);
        const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
};
struct FetchPalette8 {
    static std::uint32_t At(const RasterTexture& t, const std::uint8_t* row, int x) { return t.palette[row[x]]; }
};
struct FetchOther {
    static std::uint32_t At(const RasterTexture& t, const std::uint8_t* row, int x) {
        const ddraw::PixelCodec codec(t.format);
        return codec.ToArgb(codec.Read(row + x * codec.BytesPerPixel()));
    }
};

inline int Clamp(std::int64_t v, int high) { return v < 0 ? 0 : (v > high ? high : static_cast<int>(v)); }

// Texture coordinates of a span, in texels, fixed 16.16.
struct TexelWalk {
    std::int64_t u, v, du, dv;
};

template <typename Fetch>
void SamplePoint(const RasterTexture& t, TexelWalk w, int n, std::uint32_t* out) {
    const int maxX = t.width - 1, maxY = t.height - 1;
    const std::int64_t first = w.u >> 16, row = w.v >> 16;
    if (w.dv == 0 && w.du == 0x10000 && first >= 0 && first + n <= t.width && row >= 0 && row <= maxY) {
        // One texel a pixel along a row: the texels in order.
        const std::uint8_t* texels = t.pixels + static_cast<std::ptrdiff_t>(row) * t.pitch;
        const int x = static_cast<int>(first);
        if constexpr (std::is_same_v<Fetch, Fetch8888>) {
            std::memcpy(out, texels + 4 * x, static_cast<size_t>(n) * 4);
        } else {
            for (int i = 0; i < n; ++i) out[i] = Fetch::At(t, texels, x + i);
        }
        return;
    }
    if (w.dv == 0) {
        const std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(Clamp(w.v >> 16, maxY)) * t.pitch;
        for (int i = 0; i < n; ++i, w.u += w.du) out[i] = Fetch::At(t, row, Clamp(w.u >> 16, maxX));
        return;
    }
    for (int i = 0; i < n; ++i, w.u += w.du, w.v += w.dv) {
        const std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(Clamp(w.v >> 16, maxY)) * t.pitch;
        out[i] = Fetch::At(t, row, Clamp(w.u >> 16, maxX));
    }
}

template <typename Fetch>
void SampleLinear(const RasterTexture& t, TexelWalk w, int n, std::uint32_t* out) {
    const int maxX = t.width - 1, maxY = t.height - 1;
    for (int i = 0; i < n; ++i, w.u += w.du, w.v += w.dv) {
        // Texel centres sit at i + 0.5.
        const std::int64_t uu = w.u - 0x8000, vv = w.v - 0x8000;
        const std::int64_t tx = uu >> 16, ty = vv >> 16;
        const std::uint32_t fx = static_cast<std::uint32_t>((uu >> 8) & 0xFF);
        const std::uint32_t fy = static_cast<std::uint32_t>((vv >> 8) & 0xFF);
        const int x0 = Clamp(tx, maxX), x1 = Clamp(tx + 1, maxX);
        const std::uint8_t* row0 = t.pixels + static_cast<std::ptrdiff_t>(Clamp(ty, maxY)) * t.pitch;
        const std::uint8_t* row1 = t.pixels + static_cast<std::ptrdiff_t>(Clamp(ty + 1, maxY)) * t.pitch;
        const std::uint32_t top = Lerp(Fetch::At(t, row0, x0), Fetch::At(t, row0, x1), fx);
        const std::uint32_t bottom = Lerp(Fetch::At(t, row1, x0), Fetch::At(t, row1, x1), fx);
        out[i] = Lerp(top, bottom, fy);
    }
}

template <typename Fetch>
void Sample(const RasterTexture& t, bool linear, const TexelWalk& w, int n, std::uint32_t* out) {
    if (linear)
        SampleLinear<Fetch>(t, w, n, out);
    else
        SamplePoint<Fetch>(t, w, n, out);
}

// True when the row kernels can sample this walk of an A8R8G8B8 texture.
bool VectorSampled(const RasterTexture& t, const TexelWalk& w, int n) {
    return t.pitch % 4 == 0 && static_cast<std::int64_t>(t.height) * t.pitch < (std::int64_t{1} << 31) &&
           SpanFitsInt32(w.u, w.du, n) && SpanFitsInt32(w.v, w.dv, n);
}

void SampleTexture(const RasterTexture& t, bool linear, const TexelWalk& w, int n, std::uint32_t* out) {
    if (linear && t.texelFormat == TexelFormat::kA8R8G8B8 && VectorSampled(t, w, n)) {
        const Texture8888 texture{t.pixels, t.pitch, t.width, t.height};
        Spans().sampleLinear8888(texture, static_cast<std::int32_t>(w.u), static_cast<std::int32_t>(w.v),
                                 static_cast<std::int32_t>(w.du), static_cast<std::int32_t>(w.dv), n, out);
        return;
    }
    switch (t.texelFormat) {
        case TexelFormat::kA8R8G8B8: Sample<Fetch8888>(t, linear, w, n, out); break;
        case TexelFormat::kA4R4G4B4: Sample<Fetch4444>(t, linear, w, n, out); break;
        case TexelFormat::kR5G6B5: Sample<Fetch565>(t, linear, w, n, out); break;
        case TexelFormat::kPalette8: Sample<FetchPalette8>(t, linear, w, n, out); break;
        case TexelFormat::kOther: Sample<FetchOther>(t, linear, w, n, out); break;
    }
}

// Diffuse colour of a span: constant, or channels in fixed 8.16 with steps.
struct ColourWalk {
    bool constant = true;
    std::uint32_t colour = 0;
    std::int32_t c[4] = {}, dc[4] = {};  // a, r, g, b
};

inline std::uint32_t ColourAt(const ColourWalk& w, int i) {
    std::uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const std::int32_t v = (w.c[k] + w.dc[k] * i) >> 16;
        out = (out << 8) | static_cast<std::uint32_t>(std::clamp(v, 0, 255));
    }
    return out;
}

inline std::uint32_t Modulate(std::uint32_t texel, std::uint32_t diffuse, bool colour, bool alpha) {
    std::uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const std::uint32_t t = (texel >> shift) & 0xFF, d = (diffuse >> shift) & 0xFF;
        const bool mix = shift == 24 ? alpha : colour;
        out |= (mix ? Div255(t * d) : t) << shift;
    }
    return out;
}

// The channel multipliers of a constant diffuse colour; channels left alone
// are multiplied by 255, which keeps them.
std::uint32_t MultipliersOf(const RasterState& s, std::uint32_t diffuse) {
    return (s.modulateAlpha ? diffuse | 0x00FFFFFFu : 0xFFFFFFFFu) & (s.modulateColour ? diffuse | 0xFF000000u : 0xFFFFFFFFu);
}

// Texels modulated by a constant diffuse colour: n pixels at out.
void ModulateConstant(const RasterState& s, std::uint32_t diffuse, int n, std::uint32_t* out) {
    const std::uint32_t multipliers = MultipliersOf(s, diffuse);
    if (multipliers != 0xFFFFFFFFu) Spans().modulate(out, n, multipliers);
}

void ShadeSpan(const RasterState& s, const TexelWalk& tw, const ColourWalk& cw, int n, std::uint32_t* out) {
    if (s.texture == nullptr) {
        for (int i = 0; i < n; ++i) out[i] = cw.constant ? cw.colour : ColourAt(cw, i);
        return;
    }
    SampleTexture(*s.texture, s.linear, tw, n, out);
    if (cw.constant) {
        ModulateConstant(s, cw.colour, n, out);
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = Modulate(out[i], ColourAt(cw, i), s.modulateColour, s.modulateAlpha);
}

// --- Blending into the target.

enum class BlendKind { kReplace, kOver, kAlphaAdd, kAdd, kOther };

BlendKind KindOf(const RasterState& s) {
    if (!s.blend) return BlendKind::kReplace;
    if (s.sourceBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA) return BlendKind::kOver;
    if (s.sourceBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_ONE) return BlendKind::kAlphaAdd;
    if (s.sourceBlend == D3DBLEND_ONE && s.destBlend == D3DBLEND_ONE) return BlendKind::kAdd;
    if (s.sourceBlend == D3DBLEND_ONE && s.destBlend == D3DBLEND_ZERO) return BlendKind::kReplace;
    return BlendKind::kOther;
}

std::uint32_t Factor(std::uint32_t blend, std::uint32_t alpha) {
    switch (blend) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_SRCALPHA: return alpha;
        case D3DBLEND_INVSRCALPHA: return 255 - alpha;
        default: return 255;
    }
}

// One pixel, 0x00RRGGBB of both (the target has no alpha).
inline std::uint32_t BlendPixel(BlendKind kind, const RasterState& s, std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    switch (kind) {
        case BlendKind::kReplace: return src & 0xFFFFFF;
        case BlendKind::kOver: {
            const std::uint32_t ia = 255 - a;
            std::uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * ia + 0x800080;
            rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
            std::uint32_t g = (src & 0xFF00) * a + (dst & 0xFF00) * ia + 0x8000;
            g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
            return rb | g;
        }
        default: break;
    }
    const std::uint32_t sf = kind == BlendKind::kAdd ? 255 : (kind == BlendKind::kAlphaAdd ? a : Factor(s.sourceBlend, a));
    const std::uint32_t df = kind == BlendKind::kOther ? Factor(s.destBlend, a) : 255;
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        out |= std::min<std::uint32_t>(255, Div255(sc * sf + dc * df)) << shift;
    }
    return out;
}

bool SkipsTransparent(BlendKind kind) { return kind == BlendKind::kOver || kind == BlendKind::kAlphaAdd; }

bool StandardTarget(const RasterTarget& t) {
    return t.format.bitCount == 32 && t.format.redMask == 0xFF0000 && t.format.greenMask == 0xFF00 &&
           t.format.blueMask == 0xFF;
}

void BlendSpan(const RasterTarget& t, const RasterState& s, int x, int y, const std::uint32_t* src, int n) {
    const BlendKind kind = KindOf(s);
    std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
    const bool skip = SkipsTransparent(kind);
    if (StandardTarget(t)) {
        auto* out = reinterpret_cast<std::uint32_t*>(row) + x;
        if (kind == BlendKind::kAlphaAdd || kind == BlendKind::kAdd) {
            Spans().addRow(src, out, n, kind == BlendKind::kAlphaAdd);
            return;
        }
        if (kind == BlendKind::kOver) {
            Spans().overRow(src, out, n);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (skip && (src[i] >> 24) == 0) continue;
            out[i] = (out[i] & 0xFF000000u) | BlendPixel(kind, s, src[i], out[i] & 0xFFFFFF);
        }
        return;
    }
    const ddraw::PixelCodec codec(t.format);
    const int bytes = codec.BytesPerPixel();
    for (int i = 0; i < n; ++i) {
        if (skip && (src[i] >> 24) == 0) continue;
        std::uint8_t* at = row + (x + i) * bytes;
        const std::uint32_t dst = codec.ToArgb(codec.Read(at)) & 0xFFFFFF;
        codec.Write(at, codec.FromArgb(BlendPixel(kind, s, src[i], dst)));
    }
}

// --- Attribute planes: value(x, y) = base + dx x + dy y.

// Left unset until PlaneOf makes one (a primitive uses only some of its planes).
struct Plane {
    double base, dx, dy;
    double At(double x, double y) const { return base + dx * x + dy * y; }
};

struct Setup {
    double x[3], y[3];
    double attr[6][3];  // u, v (texels), a, r, g, b
    bool constantColour = false;
    std::uint32_t colour = 0;
};

// The plane of attribute k; perArea is 1 / the triangle's doubled area.
Plane PlaneOf(const Setup& s, int k, double perArea) {
    const double* A = s.attr[k];
    Plane p;
    p.dx = ((A[1] - A[0]) * (s.y[2] - s.y[0]) - (A[2] - A[0]) * (s.y[1] - s.y[0])) * perArea;
    p.dy = ((A[2] - A[0]) * (s.x[1] - s.x[0]) - (A[1] - A[0]) * (s.x[2] - s.x[0])) * perArea;
    p.base = A[0] - p.dx * s.x[0] - p.dy * s.y[0];
    return p;
}

// v x 65536, rounded to nearest, v limited to +-limit.
std::int64_t Fixed(double v, double limit) {
    const double scaled = std::clamp(v, -limit, limit) * 65536.0;
    return static_cast<std::int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}
std::int64_t ToFixed(double v) { return Fixed(v, kTexelLimit); }

double Channel(std::uint32_t colour, int k) { return static_cast<double>((colour >> (24 - 8 * k)) & 0xFF); }

void Prepare(const RasterState& state, const D3DScreenVertex* v[3], Setup* s) {
    const double tw = state.texture != nullptr ? state.texture->width : 0;
    const double th = state.texture != nullptr ? state.texture->height : 0;
    s->constantColour = v[0]->diffuse == v[1]->diffuse && v[1]->diffuse == v[2]->diffuse;
    s->colour = v[0]->diffuse;
    for (int i = 0; i < 3; ++i) {
        s->x[i] = v[i]->x;
        s->y[i] = v[i]->y;
        s->attr[0][i] = static_cast<double>(v[i]->u) * tw;
        s->attr[1][i] = static_cast<double>(v[i]->v) * th;
        // The colour planes are used only when the colour varies.
        if (!s->constantColour)
            for (int k = 0; k < 4; ++k) s->attr[2 + k][i] = Channel(v[i]->diffuse, k);
    }
}

// --- A primitive's shading: its attribute planes and the steps along a row.

// A texture coordinate of row starts in fixed point: at pixel (x, y) it is
// (base + dx x + dy y) >> 16 in 16.16, the terms in 2^-32 texel with half a
// 16.16 unit in base, so the shift rounds.  The sums wrap: only their total,
// which fits, counts.  Rows walked one after the other step base + dy y.
struct FixedPlane {
    std::uint64_t base = 0, dx = 0, dy = 0;
    std::int64_t At(std::int64_t x, std::int64_t y) const {
        const std::uint64_t sum = base + dx * static_cast<std::uint64_t>(x) + dy * static_cast<std::uint64_t>(y);
        return static_cast<std::int64_t>(sum) >> 16;
    }
};

struct Shading {
    Setup s;
    Plane planes[6];
    std::int64_t du = 0, dv = 0;  // texels a pixel along a row, fixed 16.16
    // True when every row walk stays inside the kernels' range (WalksFit);
    // its rows then start from the fixed-point planes.
    bool fixedStarts = false;
    FixedPlane fixedU, fixedV;
};

// True when every row walk of a primitive stays inside the range the row
// kernels sample (SpanFitsInt32), so rows need not check.  A row starts at a
// pixel centre inside the primitive (give or take the snapping of its
// vertices), where the affine texture coordinates lie between the corners'
// (a strip quad's fourth corner, u1 + u2 - u0, included), and its walk runs
// at most 9 steps past its last pixel.
bool WalksFit(const Shading& sh) {
    constexpr double kLimit = (1 << 14) - 2;  // texels; the kernels' range is 2^30 in 16.16
    const auto fits = [&](int k) {
        const double* a = sh.s.attr[k];
        const double reach = std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]) +
                             10 * (std::fabs(sh.planes[k].dx) + std::fabs(sh.planes[k].dy));
        return reach < kLimit;  // false for NaN
    };
    return fits(0) && fits(1);
}

// v x 2^32, rounded to nearest (|v| well below 2^31; with SSE2, halves to
// even, by the processor's rounding).
inline std::int64_t Fixed32(double v) {
    const double scaled = v * 4294967296.0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return _mm_cvtsd_si64(_mm_set_sd(scaled));
#else
    return static_cast<std::int64_t>(scaled + std::copysign(0.5, scaled));
#endif
}

// The plane p in fixed point, exact at the pixel (ox, oy); elsewhere within
// (1 + |x - ox| + |y - oy|) / 2 of 2^-32 texel.
FixedPlane FixedOf(const Plane& p, std::int64_t ox, std::int64_t oy) {
    FixedPlane f;
    f.dx = static_cast<std::uint64_t>(Fixed32(p.dx));
    f.dy = static_cast<std::uint64_t>(Fixed32(p.dy));
    const auto at = static_cast<std::uint64_t>(Fixed32(p.At(static_cast<double>(ox), static_cast<double>(oy))));
    f.base = at + 0x8000 - f.dx * static_cast<std::uint64_t>(ox) - f.dy * static_cast<std::uint64_t>(oy);
    return f;
}

// Primitives whose first vertex lies farther out than this many pixels keep
// their row starts in double precision.
constexpr double kFixedOriginLimit = 1 << 21;

// The planes of the triangle v; false when it has no area.
bool Shade(const RasterState& state, const D3DScreenVertex* v[3], Shading* out) {
    Setup& s = out->s;
    Prepare(state, v, &s);
    const double area = (s.x[1] - s.x[0]) * (s.y[2] - s.y[0]) - (s.x[2] - s.x[0]) * (s.y[1] - s.y[0]);
    if (area == 0 || !std::isfinite(area)) return false;
    const int used = s.constantColour ? 2 : 6;
    const double perArea = 1 / area;
    for (int k = 0; k < used; ++k) out->planes[k] = PlaneOf(s, k, perArea);
    out->fixedStarts = false;
    if (state.texture != nullptr) {
        out->du = ToFixed(out->planes[0].dx);
        out->dv = ToFixed(out->planes[1].dx);
        if (std::fabs(s.x[0]) < kFixedOriginLimit && std::fabs(s.y[0]) < kFixedOriginLimit && WalksFit(*out)) {
            // From the pixel of the first vertex, offsets to pixels of the
            // primitive are small enough for the error to stay far below
            // 1/256 texel.
            const auto ox = static_cast<std::int64_t>(s.x[0]), oy = static_cast<std::int64_t>(s.y[0]);
            out->fixedU = FixedOf(out->planes[0], ox, oy);
            out->fixedV = FixedOf(out->planes[1], ox, oy);
            out->fixedStarts = true;
        }
    }
    return true;
}

// The texture walk of a row from pixel (x, y).
TexelWalk WalkAt(const Shading& sh, int x, int y) {
    if (sh.fixedStarts) return TexelWalk{sh.fixedU.At(x, y), sh.fixedV.At(x, y), sh.du, sh.dv};
    return TexelWalk{ToFixed(sh.planes[0].At(x, y)), ToFixed(sh.planes[1].At(x, y)), sh.du, sh.dv};
}

ColourWalk ColoursAt(const Shading& sh, int x, int y) {
    ColourWalk cw;
    cw.constant = sh.s.constantColour;
    cw.colour = sh.s.colour;
    if (!cw.constant) {
        for (int k = 0; k < 4; ++k) {
            cw.c[k] = static_cast<std::int32_t>(Fixed(sh.planes[2 + k].At(x, y), 512.0));
            cw.dc[k] = static_cast<std::int32_t>(Fixed(sh.planes[2 + k].dx, 512.0));
        }
    }
    return cw;
}

// True when rows of a primitive of one diffuse colour in this state can be
// drawn in one pass: bilinear A8R8G8B8 texels, a 32-bit target, and an over
// or additive blend (kind, the state's KindOf).
bool OnePassRows(const RasterTarget& t, const RasterState& s, BlendKind kind) {
    if (s.texture == nullptr || !s.linear) return false;
    const RasterTexture& texture = *s.texture;
    if (texture.texelFormat != TexelFormat::kA8R8G8B8 || texture.pitch % 4 != 0 ||
        static_cast<std::int64_t>(texture.height) * texture.pitch >= (std::int64_t{1} << 31) || !StandardTarget(t))
        return false;
    return kind == BlendKind::kOver || kind == BlendKind::kAlphaAdd || kind == BlendKind::kAdd;
}

// --- Edges.  Vertices are snapped to 1/256 pixel, and every edge's
// crossing of a row is then found exactly in integers, as a function of its
// two end points alone: primitives sharing an edge split the pixels along it
// without overlap or gap, whatever order they are drawn or walked in.
// A pixel (x, y) is covered when its centre (x, y) lies inside; centres on a
// left or top edge are inside, those on a right or bottom edge outside.

constexpr std::int64_t kSubPixels = 256;
// Vertices farther out than this many pixels go by the double-precision path
// below (their products would overflow 64 bits).
constexpr double kSnapLimit = 1 << 21;

struct SnapPoint {
    std::int64_t x = 0, y = 0;
};

// v in 1/256 pixel, halves rounded up; false when too far out or not finite.
// The rounding is floor(256 v + 1/2), and 256 v + 1/2 is exact in double for
// every float within the limit.
bool Snap(const D3DScreenVertex& v, SnapPoint* p) {
    if (!(std::fabs(v.x) < kSnapLimit && std::fabs(v.y) < kSnapLimit)) return false;
    const auto round = [](float c) {
        const double up = static_cast<double>(c) * kSubPixels + 0.5;
        const auto whole = static_cast<std::int64_t>(up);  // toward zero
        return whole - (static_cast<double>(whole) > up ? 1 : 0);
    };
    p->x = round(v.x);
    p->y = round(v.y);
    return true;
}

// Snap of the four vertices of a strip quad; false when any is too far out
// or not finite.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// (x, y), or (u, v), of a vertex as two doubles.
inline __m128d PairAt(const float* first) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first))));
}
inline __m128d Magnitude(__m128d v) { return _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF))); }

// Both coordinates at once, as Snap: floor(256 c + 1/2) (snapped values fit
// 32 bits).
bool SnapQuad(const D3DScreenVertex v[4], SnapPoint p[4]) {
    int inside = 3;
    for (int i = 0; i < 4; ++i) {
        const __m128d xy = PairAt(&v[i].x);
        inside &= _mm_movemask_pd(_mm_cmplt_pd(Magnitude(xy), _mm_set1_pd(kSnapLimit)));
        const __m128d up = _mm_add_pd(_mm_mul_pd(xy, _mm_set1_pd(kSubPixels)), _mm_set1_pd(0.5));
        const __m128i whole = _mm_cvttpd_epi32(up);  // toward zero
        const __m128i over = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(whole), up));
        const __m128i floor = _mm_add_epi32(whole, _mm_shuffle_epi32(over, _MM_SHUFFLE(3, 3, 2, 0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&p[i]), _mm_unpacklo_epi32(floor, _mm_srai_epi32(floor, 31)));
    }
    return inside == 3;
}
#else
bool SnapQuad(const D3DScreenVertex v[4], SnapPoint p[4]) {
    return Snap(v[0], &p[0]) && Snap(v[1], &p[1]) && Snap(v[2], &p[2]) && Snap(v[3], &p[3]);
}
#endif
static_assert(sizeof(SnapPoint) == 16);

// floor(n / d) for d > 0, both within the 32-bit range.
inline std::int64_t FloorDiv32(std::int64_t n, std::int64_t d) {
    const auto n32 = static_cast<std::int32_t>(n), d32 = static_cast<std::int32_t>(d);
    return (n32 / d32) - (n32 % d32 < 0 ? 1 : 0);
}
// The first pixel row at or below a snapped y (a shift: floor division by 256).
inline std::int64_t CeilRow(std::int64_t y) { return -((-y) >> 8); }
static_assert(kSubPixels == 256);

inline int ClampToInt(std::int64_t v, int low, int high) {
    return v < low ? low : (v > high ? high : static_cast<int>(v));
}

// Twice the signed area of the triangle a, b, c (exact: coordinates are
// within 2^29, so products within 2^61).
inline std::int64_t Cross(const SnapPoint& a, const SnapPoint& b, const SnapPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// ceil of an edge's x on successive rows.  With the edge from a to b
// (a.y < b.y) in 1/256 pixel, its x on row y is n / d with
// n = a.x dy + t dx, t = 256 y - a.y >= 0, and d = 256 dy; x stays ceil(n / d)
// and rest x d - n, in [0, d).  With dx = s dy + e (s = floor(dx / dy),
// 0 <= e < dy) and a.x + t s = 256 h + l (0 <= l < 256), n is h d + m with
// m = l dy + t e, 0 <= m < (256 + t) dy: x is h + ceil(m / d), and on the
// edge's first row (t < 256), where every edge starts unless the clip cut
// it, ceil(m / d) is 0, 1 or 2.  Snapped coordinates lie within 2^29, so dx
// and dy fit 32 bits, and rows within 2^21, so t s and t e fit 64.
struct EdgeStep {
    std::int64_t x, rest, d, stepX, stepRest;  // set by Start

    void Start(const SnapPoint& a, const SnapPoint& b, std::int64_t row) {
        const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
        d = dy * kSubPixels;
        stepX = FloorDiv32(dx, dy);
        const std::int64_t e = dx - stepX * dy;
        stepRest = e * kSubPixels;  // n grows by 256 dx a row
        const std::int64_t t = row * kSubPixels - a.y;
        const std::int64_t whole = a.x + t * stepX;
        const std::int64_t m = (whole & 0xFF) * dy + t * e;
        const std::int64_t up = t < kSubPixels ? (m > 0 ? 1 : 0) + (m > d ? 1 : 0) : (m + d - 1) / d;
        x = (whole >> 8) + up;
        rest = up * d - m;
    }
    void Next() {
        rest -= stepRest;
        const std::int64_t under = rest >> 63;  // -1 when rest fell below 0, else 0
        rest += d & under;
        x += stepX - under;
    }
};

// x of an edge as a row end, limited to the clip where it may lie outside.
template <bool kClamp>
inline int RowEnd(std::int64_t x, const RECT& clip) {
    return kClamp ? ClampToInt(x, clip.left, clip.right) : static_cast<int>(x);
}

// Calls rows.Row for the pixels of rows [y, stop) between two edges that
// cross all of them, stepping the edges on.
template <bool kClamp, typename Rows>
void RowsBetween(const RECT& clip, std::int64_t y, std::int64_t stop, EdgeStep& leftEdge, EdgeStep& rightEdge,
                 Rows& rows) {
    EdgeStep left = leftEdge, right = rightEdge;
    for (; y < stop; ++y) {
        const int x0 = RowEnd<kClamp>(left.x, clip), x1 = RowEnd<kClamp>(right.x, clip);
        if (x0 < x1) rows.Row(static_cast<int>(y), x0, x1);
        left.Next();
        right.Next();
    }
    leftEdge = left;
    rightEdge = right;
}

// One side of a convex polygon of at most four vertices, from its top vertex
// down to its bottom one, going round the vertices in one direction: the
// edges that cross rows [first, end), each started on its first row there,
// with the row its crossings end before.
struct Side {
    static constexpr int kMost = 3;
    EdgeStep edge[kMost];
    std::int64_t endRow[kMost];
    int count = 0;

    Side(const SnapPoint* p, int n, int top, int bottom, int step, std::int64_t first, std::int64_t end) {
        std::int64_t row = first;
        for (int i = top; i != bottom && row < end;) {
            int j = i + step;
            if (j < 0) j += n;
            if (j >= n) j -= n;
            const std::int64_t endsAt = CeilRow(p[j].y);
            if (endsAt > row) {
                edge[count].Start(p[i], p[j], row);
                endRow[count] = endsAt;
                ++count;
                row = endsAt;
            }
            i = j;
        }
    }
};

// Calls rows.Row for the pixels of rows [first, end) between two sides, a
// stretch at a time, each stretch between two edges that cross all its rows.
template <bool kClamp, typename Rows>
void RowsBetweenSides(const RECT& clip, std::int64_t first, std::int64_t end, Side& left, Side& right, Rows& rows) {
    int l = 0, r = 0;
    for (std::int64_t y = first; y < end;) {
        if (left.endRow[l] == y) ++l;
        if (right.endRow[r] == y) ++r;
        const std::int64_t stop = std::min(end, std::min(left.endRow[l], right.endRow[r]));
        RowsBetween<kClamp>(clip, y, stop, left.edge[l], right.edge[r], rows);
        y = stop;
    }
}

// The left and right edges of a stretch of rows stepped together, as
// EdgeStep::Next steps each: with SSE2, the two in the lanes of one register
// each for x, rest and their steps, which leaves the general registers to
// the rows.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
class EdgePair {
public:
    EdgePair(const EdgeStep& left, const EdgeStep& right)
        : x_(Lanes(left.x, right.x)),
          rest_(Lanes(left.rest, right.rest)),
          d_(Lanes(left.d, right.d)),
          stepX_(Lanes(left.stepX, right.stepX)),
          stepRest_(Lanes(left.stepRest, right.stepRest)) {}
    void SetLeft(const EdgeStep& e) {
        const auto low = [](__m128i lanes, std::int64_t v) {
            return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(lanes), _mm_castsi128_pd(_mm_cvtsi64_si128(v))));
        };
        x_ = low(x_, e.x), rest_ = low(rest_, e.rest), d_ = low(d_, e.d);
        stepX_ = low(stepX_, e.stepX), stepRest_ = low(stepRest_, e.stepRest);
    }
    void SetRight(const EdgeStep& e) {
        const auto high = [](__m128i lanes, std::int64_t v) { return _mm_unpacklo_epi64(lanes, _mm_cvtsi64_si128(v)); };
        x_ = high(x_, e.x), rest_ = high(rest_, e.rest), d_ = high(d_, e.d);
        stepX_ = high(stepX_, e.stepX), stepRest_ = high(stepRest_, e.stepRest);
    }
    std::int64_t Left() const { return _mm_cvtsi128_si64(x_); }
    std::int64_t Right() const { return _mm_cvtsi128_si64(_mm_unpackhi_epi64(x_, x_)); }
    // Steps both edges; returns -1 in the lanes of the edges that took an
    // extra pixel, else 0.
    __m128i Next() {
        rest_ = _mm_sub_epi64(rest_, stepRest_);
        // -1 in the lanes whose rest fell below 0: their high halves' signs.
        const __m128i under = _mm_shuffle_epi32(_mm_srai_epi32(rest_, 31), _MM_SHUFFLE(3, 3, 1, 1));
        rest_ = _mm_add_epi64(rest_, _mm_and_si128(d_, under));
        x_ = _mm_sub_epi64(_mm_add_epi64(x_, stepX_), under);
        return under;
    }

private:
    static __m128i Lanes(std::int64_t left, std::int64_t right) { return _mm_set_epi64x(right, left); }
    __m128i x_, rest_, d_, stepX_, stepRest_;
};

// The texture coordinates of rows that start on the left edge (no clip at
// the sides), FixedPlane::At of u and v in the lanes of one register, stepped
// with the edge: a row down and stepX pixels across, and one pixel more
// where the edge takes its extra pixel.
class LeftStarts {
public:
    LeftStarts(const FixedPlane& u, const FixedPlane& v)
        : base_(Lanes(u.base, v.base)), dx_(Lanes(u.dx, v.dx)), dy_(Lanes(u.dy, v.dy)) {}
    // From the edge's pixel x on row y, the edge stepping stepX a row.
    void Reset(std::int64_t x, std::int64_t y, std::int64_t stepX) {
        alignas(16) std::uint64_t base[2], dx[2], dy[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(base), base_);
        _mm_store_si128(reinterpret_cast<__m128i*>(dx), dx_);
        _mm_store_si128(reinterpret_cast<__m128i*>(dy), dy_);
        const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
        const auto us = static_cast<std::uint64_t>(stepX);
        at_ = Lanes(base[0] + dx[0] * ux + dy[0] * uy, base[1] + dx[1] * ux + dy[1] * uy);
        step_ = Lanes(dy[0] + dx[0] * us, dy[1] + dx[1] * us);
    }
    // This row's coordinates, to Store.
    __m128i Now() const { return at_; }
    // under: what EdgePair::Next returned for this row.
    void Next(__m128i under) {
        const __m128i extra = _mm_and_si128(dx_, _mm_shuffle_epi32(under, _MM_SHUFFLE(1, 0, 1, 0)));
        at_ = _mm_add_epi64(_mm_add_epi64(at_, step_), extra);
    }
    // The 16.16 coordinates of a row (the low 32 bits of each lane's sum
    // shifted down 16) into row->u and row->v.
    static void Store(__m128i at, TexelRows::Row* row) {
        const __m128i fixed = _mm_shuffle_epi32(_mm_srli_epi64(at, 16), _MM_SHUFFLE(3, 3, 2, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&row->u), fixed);
    }

private:
    static __m128i Lanes(std::uint64_t u, std::uint64_t v) {
        return _mm_set_epi64x(static_cast<std::int64_t>(v), static_cast<std::int64_t>(u));
    }
    __m128i base_, dx_, dy_, at_ = _mm_setzero_si128(), step_ = _mm_setzero_si128();
};
#else
class EdgePair {
public:
    EdgePair(const EdgeStep& left, const EdgeStep& right) : left_(left), right_(right) {}
    void SetLeft(const EdgeStep& e) { left_ = e; }
    void SetRight(const EdgeStep& e) { right_ = e; }
    std::int64_t Left() const { return left_.x; }
    std::int64_t Right() const { return right_.x; }
    // Steps both edges; returns 1 when the left one took an extra pixel.
    std::int64_t Next() {
        const std::int64_t from = left_.x + left_.stepX;
        left_.Next();
        right_.Next();
        return left_.x - from;
    }

private:
    EdgeStep left_, right_;
};

class LeftStarts {
public:
    LeftStarts(const FixedPlane& u, const FixedPlane& v) : u_(u), v_(v) {}
    void Reset(std::int64_t x, std::int64_t y, std::int64_t stepX) {
        const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
        const auto us = static_cast<std::uint64_t>(stepX);
        at_[0] = u_.base + u_.dx * ux + u_.dy * uy;
        at_[1] = v_.base + v_.dx * ux + v_.dy * uy;
        step_[0] = u_.dy + u_.dx * us;
        step_[1] = v_.dy + v_.dx * us;
    }
    struct Pair {
        std::uint64_t u, v;
    };
    Pair Now() const { return Pair{at_[0], at_[1]}; }
    void Next(std::int64_t extra) {
        const auto mask = static_cast<std::uint64_t>(-extra);
        at_[0] += step_[0] + (u_.dx & mask);
        at_[1] += step_[1] + (v_.dx & mask);
    }
    static void Store(Pair at, TexelRows::Row* row) {
        row->u = static_cast<std::int32_t>(static_cast<std::int64_t>(at.u) >> 16);
        row->v = static_cast<std::int32_t>(static_cast<std::int64_t>(at.v) >> 16);
    }

private:
    FixedPlane u_, v_;
    std::uint64_t at_[2] = {}, step_[2] = {};
};
#endif
static_assert(offsetof(TexelRows::Row, v) == offsetof(TexelRows::Row, u) + 4);

// Draws the rows of primitives: everything that stays the same along a
// primitive is settled once, in Begin, and each row is then shaded and
// blended in pieces of at most kSpanPiece pixels.
class RowPainter {
public:
    RowPainter(const RasterTarget& t, const RasterState& state)
        : t_(t), state_(state), kind_(KindOf(state)), kernels_(&Spans()) {
        direct_ = OnePassRows(t, state, kind_);
        if (direct_) {
            const RasterTexture& tex = *state.texture;
            texture_ = Texture8888{tex.pixels, tex.pitch, tex.width, tex.height};
        }
    }

    RowPainter(const RowPainter&) = delete;  // gatheredRows_ points into the painter itself
    RowPainter& operator=(const RowPainter&) = delete;
    ~RowPainter() { End(); }

    void Begin(const Shading& sh) {
        End();
        sh_ = &sh;
        directRow_ = direct_ && sh.s.constantColour;
        multipliers_ = MultipliersOf(state_, sh.s.colour);
        walksFit_ = directRow_ && sh.fixedStarts;
        overInOrder_ = !direct_ && kind_ == BlendKind::kOver && state_.texture != nullptr && !state_.linear &&
                       state_.texture->texelFormat == TexelFormat::kA8R8G8B8 && state_.texture->pitch % 4 == 0 &&
                       StandardTarget(t_) && sh.s.constantColour && multipliers_ == 0xFFFFFFFFu;
        if (walksFit_) {
            du_ = static_cast<std::int32_t>(sh.du);
            dv_ = static_cast<std::int32_t>(sh.dv);
        }
    }

    // Pixels [x0, x1) of row y.
    void Row(int y, int x0, int x1) {
        if (walksFit_ && x1 - x0 <= kSpanPiece) {
            TexelRows::Row& row = gatheredRows_[gathered_];
            row.dst = reinterpret_cast<std::uint32_t*>(t_.pixels + static_cast<std::ptrdiff_t>(y) * t_.pitch) + x0;
            row.u = static_cast<std::int32_t>(sh_->fixedU.At(x0, y));
            row.v = static_cast<std::int32_t>(sh_->fixedV.At(x0, y));
            row.n = x1 - x0;
            if (++gathered_ == kGathered) End();
            return;
        }
        End();
        RowInPieces(y, x0, x1);
    }

    // The rows [first, end) between two sides, as RowsBetweenSides.
    template <bool kClamp>
    void Sides(const RECT& clip, std::int64_t first, std::int64_t end, Side& left, Side& right) {
        if (walksFit_)
            GatherSides<kClamp>(clip, first, end, left, right);
        else
            RowsBetweenSides<kClamp>(clip, first, end, left, right, *this);
    }

    // Draws the rows gathered so far.
    void End() {
        if (gathered_ == 0) return;
        const TexelRows rows{gatheredRows_, gathered_, du_, dv_};
        if (kind_ == BlendKind::kOver)
            kernels_->sampleOverRows8888(texture_, rows, multipliers_);
        else
            kernels_->sampleAddRows8888(texture_, rows, multipliers_, kind_ == BlendKind::kAlphaAdd);
        gathered_ = 0;
    }

private:
    // Rows of a shape gathered before they are drawn together.
    static constexpr int kGathered = 64;

    // The commonest rows: sampled, modulated and blended in one pass, their
    // walks known to fit, gathered and drawn with the other rows of their
    // shape.  Their starts step down the rows, FixedPlane::At summed a row at
    // a time: along the left edge where no clip cuts the rows (LeftStarts),
    // else from column 0.
    template <bool kClamp>
    void GatherSides(const RECT& clip, std::int64_t y, std::int64_t end, const Side& leftSide, const Side& rightSide) {
        const FixedPlane &planeU = sh_->fixedU, &planeV = sh_->fixedV;
        const std::uint64_t dux = planeU.dx, dvx = planeV.dx, duy = planeU.dy, dvy = planeV.dy;
        std::uint64_t u = planeU.base + duy * static_cast<std::uint64_t>(y);
        std::uint64_t v = planeV.base + dvy * static_cast<std::uint64_t>(y);
        const std::ptrdiff_t pitch = t_.pitch;
        std::uint8_t* line = t_.pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        TexelRows::Row* out = gatheredRows_ + gathered_;
        TexelRows::Row* const full = gatheredRows_ + kGathered;
        int li = 0, ri = 0;
        EdgePair edges(leftSide.edge[0], rightSide.edge[0]);
        LeftStarts starts(planeU, planeV);
        if constexpr (!kClamp) starts.Reset(edges.Left(), y, leftSide.edge[0].stepX);
        std::int64_t leftEnd = leftSide.endRow[0], rightEnd = rightSide.endRow[0];
        for (;;) {
            // Rows between the same two edges, as many as there is room for.
            const std::int64_t stop = std::min(std::min(end, y + (full - out)), std::min(leftEnd, rightEnd));
            for (; y < stop; ++y, u += duy, v += dvy, line += pitch) {
                const int x0 = RowEnd<kClamp>(edges.Left(), clip), x1 = RowEnd<kClamp>(edges.Right(), clip);
                const auto here = starts.Now();
                starts.Next(edges.Next());
                const int n = x1 - x0;
                if (n <= 0) continue;
                if (n > kSpanPiece) {
                    gathered_ = static_cast<int>(out - gatheredRows_);
                    LongRow(static_cast<int>(y), x0, x1);
                    out = gatheredRows_;
                    continue;
                }
                out->dst = reinterpret_cast<std::uint32_t*>(line) + x0;
                if constexpr (kClamp) {
                    // Rows may start at the clip instead of the edge.
                    const auto x = static_cast<std::uint64_t>(x0);
                    out->u = static_cast<std::int32_t>(static_cast<std::int64_t>(u + dux * x) >> 16);
                    out->v = static_cast<std::int32_t>(static_cast<std::int64_t>(v + dvx * x) >> 16);
                } else {
                    LeftStarts::Store(here, out);
                }
                out->n = n;
                ++out;
            }
            if (out == full) {
                gathered_ = kGathered;
                End();
                out = gatheredRows_;
            }
            if (y >= end) break;
            if (y == leftEnd) {
                ++li;
                edges.SetLeft(leftSide.edge[li]);
                if constexpr (!kClamp) starts.Reset(edges.Left(), y, leftSide.edge[li].stepX);
                leftEnd = leftSide.endRow[li];
            }
            if (y == rightEnd) {
                ++ri;
                edges.SetRight(rightSide.edge[ri]);
                rightEnd = rightSide.endRow[ri];
            }
        }
        gathered_ = static_cast<int>(out - gatheredRows_);
    }

    // A row longer than a piece.
    [[gnu::noinline]] void LongRow(int y, int x0, int x1) {
        End();
        RowInPieces(y, x0, x1);
    }

    void RowInPieces(int y, int x0, int x1) {
        std::uint32_t buffer[kSpanPiece];
        for (int x = x0; x < x1; x += kSpanPiece) {
            const int n = std::min(kSpanPiece, x1 - x);
            const TexelWalk tw = state_.texture != nullptr ? WalkAt(*sh_, x, y) : TexelWalk{};
            if (walksFit_ || (directRow_ && SpanFitsInt32(tw.u, tw.du, n) && SpanFitsInt32(tw.v, tw.dv, n))) {
                TexelRow row;
                row.walks[0] = TexelRow::Walk{static_cast<std::int32_t>(tw.u), static_cast<std::int32_t>(tw.v),
                                              static_cast<std::int32_t>(tw.du), static_cast<std::int32_t>(tw.dv)};
                row.split = row.n = n;
                DrawOnePass(x, y, row);
                continue;
            }
            if (OverTexelsInOrder(tw, x, y, n)) continue;
            ShadeSpan(state_, tw, ColoursAt(*sh_, x, y), n, buffer);
            BlendSpan(t_, state_, x, y, buffer, n);
        }
    }

    // Point-sampled A8R8G8B8 texels one a pixel along the row, unmodulated,
    // blended over straight from the texture (ShadeSpan would copy them as
    // they are first); false when the row is not such.
    bool OverTexelsInOrder(const TexelWalk& tw, int x, int y, int n) {
        if (!overInOrder_ || tw.du != 0x10000 || tw.dv != 0) return false;
        const RasterTexture& texture = *state_.texture;
        const std::int64_t first = tw.u >> 16, row = tw.v >> 16;
        if (first < 0 || first + n > texture.width || row < 0 || row >= texture.height) return false;
        const auto* texels = reinterpret_cast<const std::uint32_t*>(texture.pixels + row * texture.pitch) + first;
        kernels_->overRow(texels, reinterpret_cast<std::uint32_t*>(t_.pixels + static_cast<std::ptrdiff_t>(y) * t_.pitch) + x,
                          n);
        return true;
    }

    void DrawOnePass(int x, int y, const TexelRow& row) {
        auto* out = reinterpret_cast<std::uint32_t*>(t_.pixels + static_cast<std::ptrdiff_t>(y) * t_.pitch) + x;
        if (kind_ == BlendKind::kOver)
            kernels_->sampleOverRow8888(texture_, row, multipliers_, out);
        else
            kernels_->sampleAddRow8888(texture_, row, multipliers_, kind_ == BlendKind::kAlphaAdd, out);
    }

    const RasterTarget& t_;
    const RasterState& state_;
    BlendKind kind_;
    const SpanKernels* kernels_;
    bool direct_ = false;
    Texture8888 texture_;
    const Shading* sh_ = nullptr;
    bool directRow_ = false, walksFit_ = false, overInOrder_ = false;
    std::uint32_t multipliers_ = 0;
    std::int32_t du_ = 0, dv_ = 0;
    // The gathered rows' memory, left unset until a row is gathered into it
    // (a painter lives for one primitive, which seldom fills it).
    alignas(TexelRows::Row) std::byte gatheredStore_[kGathered * sizeof(TexelRows::Row)];
    TexelRows::Row* gatheredRows_ = std::launder(reinterpret_cast<TexelRows::Row*>(gatheredStore_));
    int gathered_ = 0;
};

// Records rows instead of drawing them.
class RowRecorder {
public:
    explicit RowRecorder(std::vector<RasterRow>* out) : out_(out) {}
    void Begin(const Shading& sh) { sh_ = &sh; }
    void End() {}
    void Row(int y, int x0, int x1) {
        for (int x = x0; x < x1; x += kSpanPiece) {
            const TexelWalk tw = WalkAt(*sh_, x, y);
            out_->push_back(RasterRow{y, x, std::min(x1, x + kSpanPiece), tw.u, tw.v, tw.du, tw.dv});
        }
    }
    template <bool kClamp>
    void Sides(const RECT& clip, std::int64_t first, std::int64_t end, Side& left, Side& right) {
        RowsBetweenSides<kClamp>(clip, first, end, left, right, *this);
    }

private:
    std::vector<RasterRow>* out_;
    const Shading* sh_ = nullptr;
};

// Hands the rows of a convex polygon inside the clip to rows.Sides.  Its
// vertices go round it in order, clockwise on the screen (y down) when turn,
// the sign of any of its corners' Cross, is positive.
template <typename Rows>
void WalkConvex(const RECT& clip, const SnapPoint* p, int n, std::int64_t turn, Rows& rows) {
    int top = 0, bottom = 0;
    std::int64_t minX = p[0].x, maxX = p[0].x;
    for (int i = 1; i < n; ++i) {
        if (p[i].y < p[top].y) top = i;
        if (p[i].y > p[bottom].y) bottom = i;
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
    }
    const std::int64_t first = std::max<std::int64_t>(CeilRow(p[top].y), clip.top);
    const std::int64_t end = std::min<std::int64_t>(CeilRow(p[bottom].y), clip.bottom);
    if (first >= end) return;
    // Going clockwise from the top vertex runs down the right side.
    Side left(p, n, top, bottom, turn > 0 ? -1 : 1, first, end);
    Side right(p, n, top, bottom, turn > 0 ? 1 : -1, first, end);
    // Every crossing lies between the vertices' x.
    if (CeilRow(minX) >= clip.left && CeilRow(maxX) <= clip.right)
        rows.template Sides<false>(clip, first, end, left, right);
    else
        rows.template Sides<true>(clip, first, end, left, right);
}

// --- Triangles with vertices too far out to snap, in double precision.

// ceil(v) limited to [low, high] (low for NaN), without a library call.
int CeilToInt(double v, int low, int high) {
    if (!(v > low)) return low;
    if (v > high) return high;
    const int whole = static_cast<int>(v);  // v is within the int range here
    return whole < v ? whole + 1 : whole;
}

// An edge, its end points ordered so that both triangles sharing it compute
// the same crossings.
struct Edge {
    double xa = 0, ya = 0, slope = 0;
    Edge(double x0, double y0, double x1, double y1) {
        if (y0 > y1 || (y0 == y1 && x0 > x1)) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        xa = x0;
        ya = y0;
        slope = (x1 - x0) / (y1 - y0);
    }
    // Where the edge crosses row y.
    double X(double y) const { return xa + (y - ya) * slope; }
};

template <typename Rows>
void WalkFarTriangle(const RECT& clip, const Setup& s, Rows& rows) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return s.y[i] < s.y[j] || (s.y[i] == s.y[j] && s.x[i] < s.x[j]); });
    const int top = order[0], mid = order[1], bottom = order[2];
    const int first = CeilToInt(s.y[top], clip.top, clip.bottom);
    const int end = CeilToInt(s.y[bottom], clip.top, clip.bottom);
    const Edge longEdge(s.x[top], s.y[top], s.x[bottom], s.y[bottom]);
    const Edge upper(s.x[top], s.y[top], s.x[mid], s.y[mid]);
    const Edge lower(s.x[mid], s.y[mid], s.x[bottom], s.y[bottom]);
    for (int y = first; y < end; ++y) {
        const double xLong = longEdge.X(y);
        const double xShort = y < s.y[mid] ? upper.X(y) : lower.X(y);
        const int x0 = CeilToInt(std::min(xLong, xShort), clip.left, clip.right);
        const int x1 = CeilToInt(std::max(xLong, xShort), clip.left, clip.right);
        if (x0 < x1) rows.Row(y, x0, x1);
    }
}

// --- Primitives.

template <typename Rows>
void DrawTriangle(const RasterTarget& t, const RasterState& state, const D3DScreenVertex& a,
                  const D3DScreenVertex& b, const D3DScreenVertex& c, Rows& rows) {
    const D3DScreenVertex* v[3] = {&a, &b, &c};
    Shading sh;
    if (!Finite(a) || !Finite(b) || !Finite(c) || !Shade(state, v, &sh)) return;
    rows.Begin(sh);
    SnapPoint p[3];
    if (Snap(a, &p[0]) && Snap(b, &p[1]) && Snap(c, &p[2])) {
        const std::int64_t turn = Cross(p[0], p[1], p[2]);
        if (turn != 0) WalkConvex(t.clip, p, 3, turn, rows);
        rows.End();
        return;
    }
    WalkFarTriangle(t.clip, sh.s, rows);
    rows.End();
}

// A strip's four vertices form a parallelogram whose texture is mapped
// without a bend and whose colour is one: both triangles share one plane.
// Each of x, y, u and v passes Near(v3, v1 + v2 - v0).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
bool AffineQuad(const D3DScreenVertex v[4]) {
    if (v[1].diffuse != v[0].diffuse || v[2].diffuse != v[0].diffuse || v[3].diffuse != v[0].diffuse) return false;
    int near = 3;
    for (const float D3DScreenVertex::*pair : {&D3DScreenVertex::x, &D3DScreenVertex::u}) {
        const __m128d corner = PairAt(&(v[3].*pair));
        const __m128d sum = _mm_add_pd(PairAt(&(v[1].*pair)), PairAt(&(v[2].*pair)));
        const __m128d across = _mm_sub_pd(sum, PairAt(&(v[0].*pair)));
        const __m128d gap = Magnitude(_mm_sub_pd(corner, across));
        const __m128d scale = _mm_add_pd(_mm_add_pd(_mm_set1_pd(1), Magnitude(corner)), Magnitude(across));
        near &= _mm_movemask_pd(_mm_cmple_pd(gap, _mm_mul_pd(_mm_set1_pd(1e-6), scale)));
    }
    return near == 3;
}
#else
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(a) + std::fabs(b)); }

bool AffineQuad(const D3DScreenVertex v[4]) {
    if (v[1].diffuse != v[0].diffuse || v[2].diffuse != v[0].diffuse || v[3].diffuse != v[0].diffuse) return false;
    const auto across = [&](float D3DScreenVertex::*m) {
        return Near(v[3].*m, static_cast<double>(v[1].*m) + v[2].*m - v[0].*m);
    };
    return across(&D3DScreenVertex::x) && across(&D3DScreenVertex::y) && across(&D3DScreenVertex::u) &&
           across(&D3DScreenVertex::v);
}
#endif
static_assert(offsetof(D3DScreenVertex, y) == offsetof(D3DScreenVertex, x) + 4 &&
              offsetof(D3DScreenVertex, v) == offsetof(D3DScreenVertex, u) + 4);

// The sign of every corner's turn of a strictly convex quad; 0 for any other.
int ConvexTurn(const SnapPoint ring[4]) {
    // The edges, each from a corner to the next, and the turn at each corner.
    const std::int64_t ax = ring[1].x - ring[0].x, ay = ring[1].y - ring[0].y;
    const std::int64_t bx = ring[2].x - ring[1].x, by = ring[2].y - ring[1].y;
    const std::int64_t cx = ring[3].x - ring[2].x, cy = ring[3].y - ring[2].y;
    const std::int64_t dx = ring[0].x - ring[3].x, dy = ring[0].y - ring[3].y;
    const std::int64_t t0 = ax * by - ay * bx, t1 = bx * cy - by * cx, t2 = cx * dy - cy * dx, t3 = dx * ay - dy * ax;
    if ((t0 > 0) & (t1 > 0) & (t2 > 0) & (t3 > 0)) return 1;
    if ((t0 < 0) & (t1 < 0) & (t2 < 0) & (t3 < 0)) return -1;
    return 0;
}

template <typename Rows>
void DrawStripQuad(const RasterTarget& t, const RasterState& state, const D3DScreenVertex v[4], Rows& rows) {
    SnapPoint p[4];
    if (AffineQuad(v) && SnapQuad(v, p)) {
        // The outline runs 0, 1, 3, 2; a convex one is walked whole, each row
        // one span, exactly the pixels its two triangles cover.
        const SnapPoint ring[4] = {p[0], p[1], p[3], p[2]};
        if (const int turn = ConvexTurn(ring); turn != 0) {
            const D3DScreenVertex* corner[3] = {&v[0], &v[1], &v[2]};
            Shading sh;
            if (!Shade(state, corner, &sh)) return;
            rows.Begin(sh);
            WalkConvex(t.clip, ring, 4, turn, rows);
            rows.End();
            return;
        }
    }
    DrawTriangle(t, state, v[0], v[1], v[2], rows);
    DrawTriangle(t, state, v[1], v[2], v[3], rows);
}

}  // namespace

TexelFormat ClassifyTexture(const DDPIXELFORMAT& f) {
    const bool alpha = (f.flags & DDPF_ALPHAPIXELS) != 0;
    if ((f.flags & DDPF_PALETTEINDEXED8) != 0 && f.bitCount == 8) return TexelFormat::kPalette8;
    if (f.bitCount == 32 && alpha && f.alphaMask == 0xFF000000u && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
        f.blueMask == 0xFF)
        return TexelFormat::kA8R8G8B8;
    if (f.bitCount == 16 && alpha && f.alphaMask == 0xF000 && f.redMask == 0x0F00 && f.greenMask == 0x00F0 &&
        f.blueMask == 0x000F)
        return TexelFormat::kA4R4G4B4;
    if (f.bitCount == 16 && !alpha && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
        return TexelFormat::kR5G6B5;
    return TexelFormat::kOther;
}

void RasterTriangle(const RasterTarget& t, const RasterState& state, const D3DScreenVertex& a,
                    const D3DScreenVertex& b, const D3DScreenVertex& c) {
    RowPainter painter(t, state);
    DrawTriangle(t, state, a, b, c, painter);
}

void RasterStripQuad(const RasterTarget& t, const RasterState& state, const D3DScreenVertex v[4]) {
    RowPainter painter(t, state);
    DrawStripQuad(t, state, v, painter);
}

std::vector<RasterRow> TriangleRowsOf(const RasterTarget& t, const RasterState& state, const D3DScreenVertex& a,
                                      const D3DScreenVertex& b, const D3DScreenVertex& c) {
    std::vector<RasterRow> out;
    RowRecorder recorder(&out);
    DrawTriangle(t, state, a, b, c, recorder);
    return out;
}

std::vector<RasterRow> StripQuadRowsOf(const RasterTarget& t, const RasterState& state, const D3DScreenVertex v[4]) {
    std::vector<RasterRow> out;
    RowRecorder recorder(&out);
    DrawStripQuad(t, state, v, recorder);
    return out;
}

void RasterLine(const RasterTarget& t, const RasterState& state, const D3DScreenVertex& a, const D3DScreenVertex& b) {
    if (!Finite(a) || !Finite(b)) return;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double start = xMajor ? a.x : a.y, end = xMajor ? b.x : b.y, length = xMajor ? dx : dy;
    if (length == 0) return;
    // The pixels whose centres the line leaves along its major axis.
    const int limitLow = xMajor ? t.clip.left : t.clip.top, limitHigh = xMajor ? t.clip.right : t.clip.bottom;
    const double first = length > 0 ? std::ceil(start) : std::floor(start);
    const double last = length > 0 ? std::ceil(end) - 1 : std::floor(end) + 1;
    const double step = length > 0 ? 1 : -1;
    const double count = (last - first) * step + 1;
    if (!(count >= 1)) return;
    // Only the part that can be inside the clip.
    double kFrom = first, kTo = last;
    if (step > 0) {
        kFrom = std::max(kFrom, static_cast<double>(limitLow));
        kTo = std::min(kTo, static_cast<double>(limitHigh - 1));
    } else {
        kFrom = std::min(kFrom, static_cast<double>(limitHigh - 1));
        kTo = std::max(kTo, static_cast<double>(limitLow));
    }
    for (double k = kFrom; step > 0 ? k <= kTo : k >= kTo; k += step) {
        const double f = (k - start) / length;
        D3DScreenVertex p = a;
        const double minor = xMajor ? a.y + f * dy : a.x + f * dx;
        const int px = xMajor ? static_cast<int>(k) : static_cast<int>(std::floor(minor + 0.5));
        const int py = xMajor ? static_cast<int>(std::floor(minor + 0.5)) : static_cast<int>(k);
        if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom) continue;
        p.u = static_cast<float>(a.u + f * (b.u - a.u));
        p.v = static_cast<float>(a.v + f * (b.v - a.v));
        std::uint32_t colour = 0;
        for (int c = 0; c < 4; ++c) {
            const double from = Channel(a.diffuse, c), to = Channel(b.diffuse, c);
            colour = (colour << 8) | static_cast<std::uint32_t>(std::clamp(from + f * (to - from), 0.0, 255.0));
        }
        std::uint32_t pixel = colour;
        if (state.texture != nullptr) {
            const TexelWalk tw{ToFixed(p.u * static_cast<double>(state.texture->width)),
                               ToFixed(p.v * static_cast<double>(state.texture->height)), 0, 0};
            ColourWalk cw;
            cw.colour = colour;
            ShadeSpan(state, tw, cw, 1, &pixel);
        }
        BlendSpan(t, state, px, py, &pixel, 1);
    }
}

void RasterFill(const RasterTarget& t, const RECT& rect, std::uint32_t colour) {
    const ddraw::PixelCodec codec(t.format);
    const std::uint32_t value = codec.FromArgb(colour);
    const int bytes = codec.BytesPerPixel();
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    // The first row pixel by pixel, the others copied from it.
    const auto at = [&](int y) { return t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + rect.left * bytes; };
    std::uint8_t* first = at(rect.top);
    for (int x = 0; x < rect.right - rect.left; ++x) codec.Write(first + x * bytes, value);
    const auto rowBytes = static_cast<size_t>(rect.right - rect.left) * static_cast<size_t>(bytes);
    for (int y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(at(y), first, rowBytes);
}

}  // namespace platform::d3d
