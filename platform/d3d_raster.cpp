#include "platform/d3d_raster.h"

#include "platform/d3d_spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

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

// Source colours of a span: texels modulated by the diffuse colour, or the
// diffuse colour alone.
// Texels modulated by a constant diffuse colour: n pixels at out.
// The channel multipliers of a constant diffuse colour; channels left alone
// are multiplied by 255, which keeps them.
std::uint32_t MultipliersOf(const RasterState& s, std::uint32_t diffuse) {
    return (s.modulateAlpha ? diffuse | 0x00FFFFFFu : 0xFFFFFFFFu) & (s.modulateColour ? diffuse | 0xFF000000u : 0xFFFFFFFFu);
}

void ModulateConstant(const RasterState& s, std::uint32_t diffuse, int n, std::uint32_t* out) {
    const std::uint32_t multipliers = MultipliersOf(s, diffuse);
    if (multipliers != 0xFFFFFFFFu) Spans().modulate(out, n, multipliers);
}

// With modulateConstant false, a textured span of constant colour is left
// unmodulated for the caller to modulate (ModulateConstant) with others.
void ShadeSpan(const RasterState& s, const TexelWalk& tw, const ColourWalk& cw, int n, std::uint32_t* out,
               bool modulateConstant = true) {
    if (s.texture == nullptr) {
        for (int i = 0; i < n; ++i) out[i] = cw.constant ? cw.colour : ColourAt(cw, i);
        return;
    }
    SampleTexture(*s.texture, s.linear, tw, n, out);
    if (cw.constant) {
        if (modulateConstant) ModulateConstant(s, cw.colour, n, out);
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

struct Plane {
    double base = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return base + dx * x + dy * y; }
};

struct Setup {
    double x[3], y[3];
    double attr[6][3];  // u, v (texels), a, r, g, b
    bool constantColour = false;
    std::uint32_t colour = 0;
};

Plane PlaneOf(const Setup& s, int k, double area) {
    const double* A = s.attr[k];
    Plane p;
    p.dx = ((A[1] - A[0]) * (s.y[2] - s.y[0]) - (A[2] - A[0]) * (s.y[1] - s.y[0])) / area;
    p.dy = ((A[2] - A[0]) * (s.x[1] - s.x[0]) - (A[1] - A[0]) * (s.x[2] - s.x[0])) / area;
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
    for (int i = 0; i < 3; ++i) {
        s->x[i] = v[i]->x;
        s->y[i] = v[i]->y;
        s->attr[0][i] = static_cast<double>(v[i]->u) * tw;
        s->attr[1][i] = static_cast<double>(v[i]->v) * th;
        for (int k = 0; k < 4; ++k) s->attr[2 + k][i] = Channel(v[i]->diffuse, k);
    }
    s->constantColour = v[0]->diffuse == v[1]->diffuse && v[1]->diffuse == v[2]->diffuse;
    s->colour = v[0]->diffuse;
}

// The texture positions of row y from pixel x, by the attribute planes.
TexelWalk WalkAt(const Plane planes[6], int x, int y) {
    return TexelWalk{ToFixed(planes[0].At(x, y)), ToFixed(planes[1].At(x, y)), ToFixed(planes[0].dx),
                     ToFixed(planes[1].dx)};
}

// The source colours of n pixels of row y from x, by the attribute planes.
void ShadePart(const RasterState& state, const Setup& s, const Plane planes[6], int y, int x, int n,
               std::uint32_t* out, bool modulateConstant = true) {
    TexelWalk tw{};
    if (state.texture != nullptr) tw = WalkAt(planes, x, y);
    ColourWalk cw;
    cw.constant = s.constantColour;
    cw.colour = s.colour;
    if (!cw.constant) {
        for (int k = 0; k < 4; ++k) {
            cw.c[k] = static_cast<std::int32_t>(Fixed(planes[2 + k].At(x, y), 512.0));
            cw.dc[k] = static_cast<std::int32_t>(Fixed(planes[2 + k].dx, 512.0));
        }
    }
    ShadeSpan(state, tw, cw, n, out, modulateConstant);
}

// --- Rows drawn in one pass, from the texture straight into the target.

// True when rows of a primitive of one diffuse colour in this state can be
// drawn in one pass: bilinear A8R8G8B8 texels, a 32-bit target, and an over
// or additive blend.
bool OnePassRows(const RasterTarget& t, const RasterState& s) {
    if (s.texture == nullptr || !s.linear) return false;
    const RasterTexture& texture = *s.texture;
    if (texture.texelFormat != TexelFormat::kA8R8G8B8 || texture.pitch % 4 != 0 ||
        static_cast<std::int64_t>(texture.height) * texture.pitch >= (std::int64_t{1} << 31) || !StandardTarget(t))
        return false;
    const BlendKind kind = KindOf(s);
    return kind == BlendKind::kOver || kind == BlendKind::kAlphaAdd || kind == BlendKind::kAdd;
}

// Draws n pixels of row y from x in one pass (OnePassRows must hold), the
// first split of them by walks[0] and the rest by walks[1]; false, drawing
// nothing, when a walk is beyond the kernels' range.
bool DrawOnePass(const RasterTarget& t, const RasterState& s, std::uint32_t diffuse, int x, int y,
                 const TexelWalk walks[2], int split, int n) {
    TexelRow row;
    for (int p = 0; p < 2; ++p) {
        const TexelWalk& w = walks[p];
        const int count = p == 0 ? split : n - split;
        if (count == 0) continue;
        if (!SpanFitsInt32(w.u, w.du, count) || !SpanFitsInt32(w.v, w.dv, count)) return false;
        row.walks[p] = TexelRow::Walk{static_cast<std::int32_t>(w.u), static_cast<std::int32_t>(w.v),
                                      static_cast<std::int32_t>(w.du), static_cast<std::int32_t>(w.dv)};
    }
    row.split = split;
    row.n = n;
    const RasterTexture& texture = *s.texture;
    const Texture8888 texels{texture.pixels, texture.pitch, texture.width, texture.height};
    const std::uint32_t multipliers = MultipliersOf(s, diffuse);
    auto* out = reinterpret_cast<std::uint32_t*>(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch) + x;
    const BlendKind kind = KindOf(s);
    if (kind == BlendKind::kOver)
        Spans().sampleOverRow8888(texels, row, multipliers, out);
    else
        Spans().sampleAddRow8888(texels, row, multipliers, kind == BlendKind::kAlphaAdd, out);
    return true;
}

// Draws pixels [x0, x1) of row y with the attribute planes.
void DrawSpan(const RasterTarget& t, const Setup& s, const Plane planes[6], int y, int x0, int x1,
              const RasterState& state) {
    const bool onePass = s.constantColour && OnePassRows(t, state);
    std::uint32_t buffer[kSpanPiece];
    for (int x = x0; x < x1; x += kSpanPiece) {
        const int n = std::min(kSpanPiece, x1 - x);
        if (onePass) {
            const TexelWalk walks[2] = {WalkAt(planes, x, y), {}};
            if (DrawOnePass(t, state, s.colour, x, y, walks, n, n)) continue;
        }
        ShadePart(state, s, planes, y, x, n, buffer);
        BlendSpan(t, state, x, y, buffer, n);
    }
}

// An edge, its end points ordered so that both triangles sharing it compute
// the same crossings.
struct Edge {
    double xa = 0, ya = 0, slope = 0;
    Edge() = default;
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

// ceil(v) limited to [low, high] (low for NaN), without a library call.
int CeilToInt(double v, int low, int high) {
    if (!(v > low)) return low;
    if (v > high) return high;
    const int whole = static_cast<int>(v);  // v is within the int range here
    return whole < v ? whole + 1 : whole;
}

// A triangle set up to be drawn row by row.
struct TriangleRows {
    Setup s;
    Plane planes[6];
    int rowStart = 0, rowEnd = 0;  // no rows when it draws nothing
    double midY = 0;
    Edge longEdge, upper, lower;

    TriangleRows(const RasterTarget& t, const RasterState& state, const D3DScreenVertex& a, const D3DScreenVertex& b,
                 const D3DScreenVertex& c) {
        if (!Finite(a) || !Finite(b) || !Finite(c)) return;
        const D3DScreenVertex* v[3] = {&a, &b, &c};
        Prepare(state, v, &s);
        const double area = (s.x[1] - s.x[0]) * (s.y[2] - s.y[0]) - (s.x[2] - s.x[0]) * (s.y[1] - s.y[0]);
        if (area == 0 || !std::isfinite(area)) return;
        for (int k = 0; k < 6; ++k) planes[k] = PlaneOf(s, k, area);

        // Vertices from the top.
        int order[3] = {0, 1, 2};
        std::sort(order, order + 3,
                  [&](int i, int j) { return s.y[i] < s.y[j] || (s.y[i] == s.y[j] && s.x[i] < s.x[j]); });
        const int top = order[0], mid = order[1], bottom = order[2];
        rowStart = CeilToInt(s.y[top], t.clip.top, t.clip.bottom);
        rowEnd = CeilToInt(s.y[bottom], t.clip.top, t.clip.bottom);
        midY = s.y[mid];
        longEdge = Edge(s.x[top], s.y[top], s.x[bottom], s.y[bottom]);
        upper = Edge(s.x[top], s.y[top], s.x[mid], s.y[mid]);
        lower = Edge(s.x[mid], s.y[mid], s.x[bottom], s.y[bottom]);
    }

    // The pixels [*x0, *x1) of row y (inside the rows); false when none.
    bool Span(const RasterTarget& t, int y, int* x0, int* x1) const {
        const double xLong = longEdge.X(y);
        const double xShort = y < midY ? upper.X(y) : lower.X(y);
        *x0 = CeilToInt(std::min(xLong, xShort), t.clip.left, t.clip.right);
        *x1 = CeilToInt(std::max(xLong, xShort), t.clip.left, t.clip.right);
        return *x0 < *x1;
    }
};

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
    const TriangleRows tri(t, state, a, b, c);
    int x0, x1;
    for (int y = tri.rowStart; y < tri.rowEnd; ++y)
        if (tri.Span(t, y, &x0, &x1)) DrawSpan(t, tri.s, tri.planes, y, x0, x1, state);
}

void RasterStripQuad(const RasterTarget& t, const RasterState& state, const D3DScreenVertex v[4]) {
    // Each triangle keeps its own planes and edges, so every pixel gets the
    // value it gets when the triangles are drawn one after the other.  Rows
    // are independent and the first triangle's span of a row is still drawn
    // before the second's, so drawing row by row changes nothing either.
    const TriangleRows first(t, state, v[0], v[1], v[2]);
    const TriangleRows second(t, state, v[1], v[2], v[3]);
    const int rowStart = first.rowStart < first.rowEnd ? (second.rowStart < second.rowEnd
                                                              ? std::min(first.rowStart, second.rowStart)
                                                              : first.rowStart)
                                                       : second.rowStart;
    const int rowEnd = std::max(first.rowEnd, second.rowEnd);
    // Textured parts of one constant colour are modulated once per row.
    const bool oneColour = state.texture != nullptr && first.s.constantColour && second.s.constantColour &&
                           first.s.colour == second.s.colour;
    const bool onePass = oneColour && OnePassRows(t, state);
    std::uint32_t buffer[kSpanPiece];
    for (int y = rowStart; y < rowEnd; ++y) {
        int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        const bool inFirst = y >= first.rowStart && y < first.rowEnd && first.Span(t, y, &a0, &a1);
        const bool inSecond = y >= second.rowStart && y < second.rowEnd && second.Span(t, y, &b0, &b1);
        if (inFirst && inSecond && (a1 == b0 || b1 == a0) && std::max(a1, b1) - std::min(a0, b0) <= kSpanPiece) {
            // Side by side: both parts shaded into one row, blended once.
            const int left = std::min(a0, b0), n = std::max(a1, b1) - left;
            if (onePass) {
                const bool firstLeft = a1 == b0;
                const int split = firstLeft ? a1 - a0 : b1 - b0;
                const TexelWalk walks[2] = {WalkAt(firstLeft ? first.planes : second.planes, left, y),
                                            WalkAt(firstLeft ? second.planes : first.planes, left + split, y)};
                if (DrawOnePass(t, state, first.s.colour, left, y, walks, split, n)) continue;
            }
            ShadePart(state, first.s, first.planes, y, a0, a1 - a0, buffer + (a0 - left), !oneColour);
            ShadePart(state, second.s, second.planes, y, b0, b1 - b0, buffer + (b0 - left), !oneColour);
            if (oneColour) ModulateConstant(state, first.s.colour, n, buffer);
            BlendSpan(t, state, left, y, buffer, n);
            continue;
        }
        if (inFirst) DrawSpan(t, first.s, first.planes, y, a0, a1, state);
        if (inSecond) DrawSpan(t, second.s, second.planes, y, b0, b1, state);
    }
}

namespace {

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(a) + std::fabs(b)); }

}  // namespace

bool RasterRectangle(const RasterTarget& t, const RasterState& state, const D3DScreenVertex v[4]) {
    for (int i = 0; i < 4; ++i)
        if (!Finite(v[i]) || v[i].diffuse != v[0].diffuse) return false;
    if (v[0].x != v[1].x || v[2].x != v[3].x || v[0].y != v[2].y || v[1].y != v[3].y) return false;
    if (v[0].x == v[2].x || v[0].y == v[1].y) return false;
    if (!Near(v[3].u, static_cast<double>(v[1].u) + v[2].u - v[0].u) ||
        !Near(v[3].v, static_cast<double>(v[1].v) + v[2].v - v[0].v))
        return false;
    const D3DScreenVertex* corner[3] = {&v[0], &v[1], &v[2]};
    Setup s;
    Prepare(state, corner, &s);
    const double area = (s.x[1] - s.x[0]) * (s.y[2] - s.y[0]) - (s.x[2] - s.x[0]) * (s.y[1] - s.y[0]);
    Plane planes[6];
    for (int k = 0; k < 6; ++k) planes[k] = PlaneOf(s, k, area);
    // The two triangles of the strip cover exactly these pixels.
    const int x0 = CeilToInt(std::min(v[0].x, v[2].x), t.clip.left, t.clip.right);
    const int x1 = CeilToInt(std::max(v[0].x, v[2].x), t.clip.left, t.clip.right);
    const int y0 = CeilToInt(std::min(v[0].y, v[1].y), t.clip.top, t.clip.bottom);
    const int y1 = CeilToInt(std::max(v[0].y, v[1].y), t.clip.top, t.clip.bottom);
    if (x0 < x1)
        for (int y = y0; y < y1; ++y) DrawSpan(t, s, planes, y, x0, x1, state);
    return true;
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
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
        for (int x = rect.left; x < rect.right; ++x) codec.Write(row + x * bytes, value);
    }
}

}  // namespace platform::d3d
