#include "platform/d3d_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/d3d_spans.h"

namespace {

using platform::d3d::RasterRow;
using platform::d3d::RasterState;
using platform::d3d::RasterTarget;
using platform::d3d::RasterTexture;

constexpr int kSide = 64;

// A 32-bit X8R8G8B8 target over pixels (width x height words).
RasterTarget TargetOver(std::vector<std::uint32_t>* pixels, int width, int height, RECT clip) {
    RasterTarget target;
    target.pixels = reinterpret_cast<std::uint8_t*>(pixels->data());
    target.pitch = width * 4;
    target.width = width;
    target.height = height;
    target.format.flags = DDPF_RGB;
    target.format.bitCount = 32;
    target.format.redMask = 0xFF0000, target.format.greenMask = 0xFF00, target.format.blueMask = 0xFF;
    target.clip = clip;
    return target;
}

// A cleared kSide x kSide target.
RasterTarget Target(std::vector<std::uint32_t>* pixels, RECT clip) {
    pixels->assign(static_cast<size_t>(kSide) * kSide, 0);
    return TargetOver(pixels, kSide, kSide, clip);
}

// A square A8R8G8B8 texture over texels (side x side words).
RasterTexture SquareTexture(const std::vector<std::uint32_t>& texels, int side) {
    RasterTexture texture;
    texture.pixels = reinterpret_cast<const std::uint8_t*>(texels.data());
    texture.pitch = side * 4;
    texture.width = texture.height = side;
    texture.texelFormat = platform::d3d::TexelFormat::kA8R8G8B8;
    return texture;
}

// Texture sampled bilinearly and added by its alpha.
RasterState AddedTexture(const RasterTexture* texture) {
    RasterState state;
    state.texture = texture;
    state.linear = true;
    state.blend = true;
    state.sourceBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_ONE;
    return state;
}

// Paints recorded rows of a textured shape onto a 32-bit target of the given
// width with the plain row kernel: blended over by alpha when the state's
// destination blend is the inverse source alpha, added otherwise.
void PaintRowsPlainly(const std::vector<RasterRow>& rows, const RasterTexture& texture, const RasterState& state,
                      std::uint32_t colour, std::uint32_t* pixels, int width) {
    const platform::d3d::SpanKernels& plain = *platform::d3d::SpanKernelsAt(platform::d3d::SpanLevel::kScalar);
    const platform::d3d::Texture8888 t{texture.pixels, texture.pitch, texture.width, texture.height};
    for (const RasterRow& r : rows) {
        platform::d3d::TexelRow row;
        row.walks[0] = platform::d3d::TexelRow::Walk{static_cast<std::int32_t>(r.u), static_cast<std::int32_t>(r.v),
                                                     static_cast<std::int32_t>(r.du), static_cast<std::int32_t>(r.dv)};
        row.split = row.n = r.x1 - r.x0;
        std::uint32_t* dst = pixels + static_cast<size_t>(r.y) * static_cast<size_t>(width) + r.x0;
        if (state.destBlend == D3DBLEND_INVSRCALPHA)
            plain.sampleOverRow8888(t, row, colour, dst);
        else
            plain.sampleAddRow8888(t, row, colour, state.sourceBlend == D3DBLEND_SRCALPHA, dst);
    }
}

// Untextured and added: each draw adds one to every pixel it covers.
RasterState Counting() {
    RasterState state;
    state.blend = true;
    state.sourceBlend = D3DBLEND_ONE;
    state.destBlend = D3DBLEND_ONE;
    return state;
}

D3DScreenVertex Vertex(double x, double y, double u = 0, double v = 0, std::uint32_t colour = 0xFF010101u) {
    D3DScreenVertex out;
    out.x = static_cast<float>(x), out.y = static_cast<float>(y);
    out.u = static_cast<float>(u), out.v = static_cast<float>(v);
    out.diffuse = colour;
    return out;
}

// A strip quad: a w x h rectangle around (cx, cy) turned by angle, its
// texture's corners at the strip's corners.
void Rectangle(double cx, double cy, double w, double h, double angle, D3DScreenVertex out[4]) {
    const double uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const double lx = (uv[i][0] - 0.5) * w, ly = (uv[i][1] - 0.5) * h;
        out[i] = Vertex(cx + lx * std::cos(angle) - ly * std::sin(angle), cy + lx * std::sin(angle) + ly * std::cos(angle),
                        uv[i][0], uv[i][1]);
    }
}

// How many times each pixel is covered by the rows.
std::vector<int> Coverage(const std::vector<RasterRow>& rows) {
    std::vector<int> count(static_cast<size_t>(kSide) * kSide, 0);
    for (const RasterRow& r : rows)
        for (int x = r.x0; x < r.x1; ++x) ++count[static_cast<size_t>(r.y) * kSide + x];
    return count;
}

// Where a pixel centre lies against a convex polygon's edges, in pixels of
// distance: inside by more than margin, outside by more than margin, or near
// an edge (where snapping may decide either way).
enum class Side { kInside, kOutside, kNear };

Side SideOf(const std::vector<D3DScreenVertex>& ring, double px, double py, double margin) {
    double area = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const D3DScreenVertex &a = ring[i], &b = ring[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const double sign = area > 0 ? 1 : -1;
    bool near = false;
    for (size_t i = 0; i < n; ++i) {
        const D3DScreenVertex &a = ring[i], &b = ring[(i + 1) % n];
        const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
        const double distance = sign * (ex * (py - a.y) - ey * (px - a.x)) / std::hypot(ex, ey);
        if (distance < -margin) return Side::kOutside;
        if (distance <= margin) near = true;
    }
    return near ? Side::kNear : Side::kInside;
}

// The texture coordinates (texels) of the affine map through a, b and c at (x, y).
void ExactTexel(const D3DScreenVertex& a, const D3DScreenVertex& b, const D3DScreenVertex& c, double x, double y,
                double width, double height, double* u, double* v) {
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    const double wb = ((x - ax) * (cy - ay) - (cx - ax) * (y - ay)) / area;
    const double wc = ((bx - ax) * (y - ay) - (x - ax) * (by - ay)) / area;
    const double wa = 1 - wb - wc;
    *u = (wa * a.u + wb * b.u + wc * c.u) * width;
    *v = (wa * a.v + wb * b.v + wc * c.v) * height;
}

// A lattice of parallelograms (some drawn as strip quads, some as their two
// triangles, some split along the other diagonal) and random triangle fans,
// covering the whole target: every pixel inside the clip is drawn exactly
// once and none outside it.
TEST(D3DRaster, SharedEdgesNeitherOverlapNorLeaveGaps) {
    std::mt19937 random(11);
    std::uniform_real_distribution<> length(1.5, 14), turn(0, 6.2832), offset(-1, 1), jitter(-0.2, 0.2);
    const RECT clip{3, 1, kSide - 2, kSide - 5};
    const RasterState state = Counting();
    for (int trial = 0; trial < 80; ++trial) {
        std::vector<std::uint32_t> pixels;
        const RasterTarget target = Target(&pixels, clip);
        // Edge vectors a and b; lattice point (i, j) = origin + i a + j b.
        const double la = length(random), lb = length(random), ta = turn(random);
        const double tb = ta + (trial % 3 == 0 ? 1.5708 : std::uniform_real_distribution<>(0.3, 2.8)(random));
        double ax = la * std::cos(ta), ay = la * std::sin(ta), bx = lb * std::cos(tb), by = lb * std::sin(tb);
        // Half the trials sit on pixel boundaries and centres, where the rule decides.
        double ox = trial % 2 == 0 ? 20.5 : 20 + offset(random), oy = trial % 2 == 0 ? 30 : 30 + offset(random);
        if (trial % 4 == 3) {
            // Edges running through rows of pixel centres: axis-aligned,
            // diagonal and steep, in whole and half pixels.
            const double steps[][4] = {{4, 0, 0, 3}, {3, 3, -2, 2}, {5, 1, -1, 4}, {2.5, 0, 0, 1.5}, {6, 2, 0, 5}};
            const double* step = steps[(trial / 4) % 5];
            ax = step[0], ay = step[1], bx = step[2], by = step[3];
            ox = trial % 8 == 3 ? 20 : 20.5, oy = 30;
        }
        const double det = ax * by - ay * bx;
        double iLow = 1e9, iHigh = -1e9, jLow = 1e9, jHigh = -1e9;
        for (const double cx : {-2.0, kSide + 2.0})
            for (const double cy : {-2.0, kSide + 2.0}) {
                const double i = ((cx - ox) * by - (cy - oy) * bx) / det, j = (ax * (cy - oy) - ay * (cx - ox)) / det;
                iLow = std::min(iLow, i), iHigh = std::max(iHigh, i), jLow = std::min(jLow, j), jHigh = std::max(jHigh, j);
            }
        const auto point = [&](int i, int j) {
            return Vertex(ox + i * ax + j * bx, oy + i * ay + j * by, i * 0.25, j * 0.25);
        };
        for (int i = static_cast<int>(std::floor(iLow)) - 1; i <= static_cast<int>(std::ceil(iHigh)); ++i)
            for (int j = static_cast<int>(std::floor(jLow)) - 1; j <= static_cast<int>(std::ceil(jHigh)); ++j) {
                const D3DScreenVertex quad[4] = {point(i, j), point(i, j + 1), point(i + 1, j), point(i + 1, j + 1)};
                switch ((i * 7 + j * 3 + trial) % 4) {
                    case 0:
                        platform::d3d::RasterTriangle(target, state, quad[0], quad[1], quad[2]);
                        platform::d3d::RasterTriangle(target, state, quad[3], quad[2], quad[1]);
                        break;
                    case 1:
                        platform::d3d::RasterTriangle(target, state, quad[0], quad[1], quad[3]);
                        platform::d3d::RasterTriangle(target, state, quad[0], quad[3], quad[2]);
                        break;
                    default: platform::d3d::RasterStripQuad(target, state, quad); break;
                }
            }
        // A jittered grid drawn as fans around each cell's middle.
        for (int k = 0; k < 4; ++k) {
            std::vector<std::uint32_t> grid;
            const RasterTarget gridTarget = Target(&grid, clip);
            constexpr int kCells = 7;
            const double cell = (kSide + 8.0) / kCells;
            std::vector<D3DScreenVertex> points;
            for (int j = 0; j <= kCells; ++j)
                for (int i = 0; i <= kCells; ++i) {
                    const bool border = i == 0 || j == 0 || i == kCells || j == kCells;
                    points.push_back(Vertex(-4 + cell * (i + (border ? 0 : jitter(random))),
                                            -4 + cell * (j + (border ? 0 : jitter(random)))));
                }
            for (int j = 0; j < kCells; ++j)
                for (int i = 0; i < kCells; ++i) {
                    const D3DScreenVertex& p00 = points[static_cast<size_t>(j * (kCells + 1) + i)];
                    const D3DScreenVertex& p10 = points[static_cast<size_t>(j * (kCells + 1) + i + 1)];
                    const D3DScreenVertex& p01 = points[static_cast<size_t>((j + 1) * (kCells + 1) + i)];
                    const D3DScreenVertex& p11 = points[static_cast<size_t>((j + 1) * (kCells + 1) + i + 1)];
                    const D3DScreenVertex middle =
                        Vertex((p00.x + p10.x + p01.x + p11.x) / 4.0, (p00.y + p10.y + p01.y + p11.y) / 4.0);
                    platform::d3d::RasterTriangle(gridTarget, state, middle, p00, p10);
                    platform::d3d::RasterTriangle(gridTarget, state, middle, p10, p11);
                    platform::d3d::RasterTriangle(gridTarget, state, p11, middle, p01);
                    platform::d3d::RasterTriangle(gridTarget, state, middle, p01, p00);
                }
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    ASSERT_EQ(grid[static_cast<size_t>(y * kSide + x)], inClip ? 0x010101u : 0u)
                        << "grid " << trial << "/" << k << " at " << x << "," << y;
                }
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(pixels[static_cast<size_t>(y * kSide + x)], inClip ? 0x010101u : 0u)
                    << "lattice " << trial << " at " << x << "," << y;
            }
    }
}

// A vertex coordinate snapped to 1/256 pixel, halves rounded up.
std::int64_t Snapped(float v) { return static_cast<std::int64_t>(std::floor(static_cast<double>(v) * 256 + 0.5)); }

// Adds one to each pixel of count inside the clip that the triangle a, b, c
// covers, pixel by pixel: its centre lies inside every edge of the snapped
// triangle, or on a left or top edge, and not on a right or bottom one.
void CoverTriangle(const D3DScreenVertex& a, const D3DScreenVertex& b, const D3DScreenVertex& c, const RECT& clip,
                   std::vector<int>* count) {
    const std::int64_t x[3] = {Snapped(a.x), Snapped(b.x), Snapped(c.x)};
    const std::int64_t y[3] = {Snapped(a.y), Snapped(b.y), Snapped(c.y)};
    if ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) == 0) return;
    for (int py = clip.top; py < clip.bottom; ++py)
        for (int px = clip.left; px < clip.right; ++px) {
            const std::int64_t cx = 256 * px, cy = 256 * py;
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                int lo = e, hi = (e + 1) % 3;
                const int other = (e + 2) % 3;
                if (y[lo] == y[hi]) {  // level: a top edge (the triangle below it) or a bottom one
                    inside = y[other] > y[lo] ? cy >= y[lo] : cy < y[lo];
                    continue;
                }
                if (y[lo] > y[hi]) std::swap(lo, hi);
                const std::int64_t dx = x[hi] - x[lo], dy = y[hi] - y[lo];
                // Negative left of the edge, positive right of it.
                const auto side = [&](std::int64_t px2, std::int64_t py2) {
                    return dy * (px2 - x[lo]) - dx * (py2 - y[lo]);
                };
                const bool leftEdge = side(x[other], y[other]) > 0;  // the triangle lies right of it
                inside = leftEdge ? side(cx, cy) >= 0 : side(cx, cy) < 0;
            }
            if (inside) ++(*count)[static_cast<size_t>(py) * kSide + px];
        }
}

// Random triangles and turned rectangles, partly outside the clip: every
// pixel whose centre lies inside is drawn once, none whose centre lies
// outside, none outside the clip; and each pixel's texture coordinates, as
// the row walk steps them, are within 1/256 texel of the exact map.
TEST(D3DRaster, PixelCentresAndTextureCoordinatesFollowTheExactShape) {
    std::mt19937 random(17);
    std::uniform_real_distribution<> place(-12, kSide + 12), size(0.3, 70), turn(0, 6.2832), texel(-1.5, 2.5);
    const RECT clip{2, 4, kSide - 3, kSide - 1};
    std::vector<std::uint32_t> pixels;
    const RasterTarget target = Target(&pixels, clip);
    RasterTexture texture;
    texture.width = 64, texture.height = 32;
    RasterState state;
    state.texture = &texture;
    constexpr double kMargin = 1.0 / 128;
    int inside = 0;
    for (int k = 0; k < 400; ++k) {
        std::vector<D3DScreenVertex> ring;
        std::vector<RasterRow> rows;
        if (k % 2 == 0) {
            D3DScreenVertex v[3];
            for (auto& p : v) p = Vertex(place(random), place(random), texel(random), texel(random));
            rows = platform::d3d::TriangleRowsOf(target, state, v[0], v[1], v[2]);
            ring.assign(v, v + 3);
        } else {
            D3DScreenVertex v[4];
            Rectangle(place(random), place(random), size(random), k % 6 == 1 ? 0.05 : size(random), turn(random), v);
            rows = platform::d3d::StripQuadRowsOf(target, state, v);
            ring = {v[0], v[1], v[3], v[2]};
        }
        const std::vector<int> count = Coverage(rows);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int drawn = count[static_cast<size_t>(y * kSide + x)];
                const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                const Side side = SideOf(ring, x, y, kMargin);
                ASSERT_LE(drawn, 1) << k << " at " << x << "," << y;
                if (!inClip || side == Side::kOutside) {
                    ASSERT_EQ(drawn, 0) << k << " at " << x << "," << y;
                }
                if (inClip && side == Side::kInside) {
                    ASSERT_EQ(drawn, 1) << k << " at " << x << "," << y;
                    ++inside;
                }
            }
        for (const RasterRow& r : rows)
            for (int x = r.x0; x < r.x1; ++x) {
                double u, v;
                ExactTexel(ring[0], ring[1], ring.back(), x, r.y, texture.width, texture.height, &u, &v);
                const double walkU = static_cast<double>(r.u + r.du * (x - r.x0)) / 65536;
                const double walkV = static_cast<double>(r.v + r.dv * (x - r.x0)) / 65536;
                ASSERT_NEAR(walkU, u, 1.0 / 256) << k << " at " << x << "," << r.y;
                ASSERT_NEAR(walkV, v, 1.0 / 256) << k << " at " << x << "," << r.y;
            }
    }
    EXPECT_GT(inside, 50000);  // the shapes were mostly on the target
}

// Rows longer than a drawing piece start each piece afresh from the exact
// map, so long rows stay within 1/256 texel to their end.
TEST(D3DRaster, LongRowsStayOnTheMap) {
    constexpr int kWide = 2000;
    std::vector<std::uint32_t> pixels(kWide * 2);
    RasterTarget target;
    target.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    target.pitch = kWide * 4;
    target.width = kWide, target.height = 2;
    target.clip = RECT{0, 0, kWide, 2};
    RasterTexture texture;
    texture.width = texture.height = 1024;
    RasterState state;
    state.texture = &texture;
    D3DScreenVertex v[4];
    v[0] = Vertex(-0.5, -0.5, 0.0013, 0), v[1] = Vertex(-0.5, 1.5, 0.0013, 0.01);
    v[2] = Vertex(kWide - 0.5, -0.5, 0.9871, 0.3), v[3] = Vertex(kWide - 0.5, 1.5, 0.9871, 0.31);
    const std::vector<RasterRow> rows = platform::d3d::StripQuadRowsOf(target, state, v);
    int covered = 0;
    for (const RasterRow& r : rows)
        for (int x = r.x0; x < r.x1; ++x, ++covered) {
            double u, vv;
            ExactTexel(v[0], v[1], v[2], x, r.y, 1024, 1024, &u, &vv);
            ASSERT_NEAR(static_cast<double>(r.u + r.du * (x - r.x0)) / 65536, u, 1.0 / 256) << x;
            ASSERT_NEAR(static_cast<double>(r.v + r.dv * (x - r.x0)) / 65536, vv, 1.0 / 256) << x;
        }
    EXPECT_EQ(covered, 2 * kWide);
}

// Strip quads drawn whole cover the pixels their two triangles cover; quads
// that are not parallelograms, or not of one colour, are their two
// triangles, pixel for pixel.
TEST(D3DRaster, StripQuadsDrawTheirTwoTriangles) {
    std::mt19937 random(5);
    std::uniform_real_distribution<> place(-8, kSide + 8), turn(0, 6.3), size(0.5, 30), any(-5, kSide + 5);
    std::vector<std::uint32_t> texels(8 * 8);
    for (auto& t : texels) t = random();
    const RasterTexture texture = SquareTexture(texels, 8);
    RasterState state = AddedTexture(&texture);
    state.modulateAlpha = true;
    const RECT clip{1, 2, kSide - 3, kSide - 1};
    for (int k = 0; k < 300; ++k) {
        D3DScreenVertex v[4];
        if (k % 3 == 0) {
            Rectangle(place(random), place(random), size(random), k % 9 == 0 ? 0.01 : size(random), turn(random), v);
        } else {
            const double uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            for (int i = 0; i < 4; ++i) v[i] = Vertex(any(random), any(random), uv[i][0], uv[i][1], 0xA0FFFFFFu);
            if (k % 3 == 2) {
                // A parallelogram of two colours: Gouraud-shaded triangles.
                Rectangle(place(random), place(random), size(random), size(random), turn(random), v);
                v[3].diffuse = 0x80FF8040u;
            }
        }
        std::vector<std::uint32_t> apart, together;
        RasterTarget target = Target(&apart, clip);
        platform::d3d::RasterTriangle(target, state, v[0], v[1], v[2]);
        platform::d3d::RasterTriangle(target, state, v[1], v[2], v[3]);
        target = Target(&together, clip);
        platform::d3d::RasterStripQuad(target, state, v);
        if (k % 3 != 0) {
            ASSERT_EQ(apart, together) << "quad " << k;
            continue;
        }
        // Whole: the same pixels, their colours within a step of the sampling.
        const std::vector<int> whole = Coverage(platform::d3d::StripQuadRowsOf(target, state, v));
        std::vector<RasterRow> halves = platform::d3d::TriangleRowsOf(target, state, v[0], v[1], v[2]);
        const std::vector<RasterRow> second = platform::d3d::TriangleRowsOf(target, state, v[1], v[2], v[3]);
        halves.insert(halves.end(), second.begin(), second.end());
        ASSERT_EQ(whole, Coverage(halves)) << "quad " << k;
        for (size_t i = 0; i < apart.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>((apart[i] >> shift) & 0xFF), b = static_cast<int>((together[i] >> shift) & 0xFF);
                ASSERT_NEAR(a, b, 2) << "quad " << k << " pixel " << i;
            }
        }
    }
}

// A strip quad is drawn whole (one span a row, rows in order) only when it
// is a parallelogram in place, texture and colour alike; one bent in any of
// them is drawn as its two triangles, pixel for pixel.
TEST(D3DRaster, OnlyParallelogramsOfOneMapAreDrawnWhole) {
    std::vector<std::uint32_t> texels(8 * 8);
    std::mt19937 random(7);
    for (auto& t : texels) t = random() | 0xFF000000u;
    const RasterTexture texture = SquareTexture(texels, 8);
    const RasterState state = AddedTexture(&texture);
    const struct {
        const char* name;
        float D3DScreenVertex::*member;
        float by;
        bool whole;
    } cases[] = {
        {"exact", &D3DScreenVertex::x, 0, true},
        {"x within rounding", &D3DScreenVertex::x, 1e-5f, true},
        {"x bent", &D3DScreenVertex::x, 0.4f, false},
        {"y bent", &D3DScreenVertex::y, -0.4f, false},
        {"u bent", &D3DScreenVertex::u, 0.05f, false},
        {"v bent", &D3DScreenVertex::v, -0.05f, false},
        {"colour apart", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        D3DScreenVertex v[4];
        Rectangle(30.3, 29.6, 24, 17, 0.4, v);
        for (auto& p : v) p.diffuse = 0xC0FFFFFFu;
        if (c.member != nullptr) v[3].*c.member += c.by;
        else v[2].diffuse = 0xC0FFFF00u;
        std::vector<std::uint32_t> apart, together;
        const std::vector<RasterRow> rows =
            platform::d3d::StripQuadRowsOf(Target(&apart, RECT{0, 0, kSide, kSide}), state, v);
        bool inOrder = true;
        for (size_t i = 1; i < rows.size(); ++i) inOrder &= rows[i].y > rows[i - 1].y;
        EXPECT_EQ(inOrder, c.whole) << c.name;
        if (c.whole) continue;
        RasterTarget target = Target(&apart, RECT{0, 0, kSide, kSide});
        platform::d3d::RasterTriangle(target, state, v[0], v[1], v[2]);
        platform::d3d::RasterTriangle(target, state, v[1], v[2], v[3]);
        target = Target(&together, RECT{0, 0, kSide, kSide});
        platform::d3d::RasterStripQuad(target, state, v);
        EXPECT_EQ(apart, together) << c.name;
    }
}

// Vertices too far out for exact edges go by the double-precision path: a
// huge triangle still covers the whole clip, and broken ones draw nothing.
TEST(D3DRaster, FarAndBrokenVertices) {
    std::vector<std::uint32_t> pixels;
    const RECT clip{0, 0, kSide, kSide};
    const RasterTarget target = Target(&pixels, clip);
    const RasterState state = Counting();
    const D3DScreenVertex far[3] = {Vertex(-3e7, -3e7), Vertex(3e7, -3e7), Vertex(0, 3e7)};
    platform::d3d::RasterTriangle(target, state, far[0], far[1], far[2]);
    const D3DScreenVertex nearer[4] = {Vertex(-1e6, -1e6), Vertex(-1e6, 1e6), Vertex(1e6, -1e6), Vertex(1e6, 1e6)};
    platform::d3d::RasterStripQuad(target, state, nearer);
    for (std::uint32_t p : pixels) ASSERT_EQ(p, 0x020202u);
    D3DScreenVertex broken[4] = {Vertex(0, 0), Vertex(0, 10), Vertex(10, 0), Vertex(10, 10)};
    broken[3].x = std::nanf("");
    platform::d3d::RasterStripQuad(target, state, broken);
    broken[2].y = std::numeric_limits<float>::infinity();
    platform::d3d::RasterTriangle(target, state, broken[0], broken[1], broken[2]);
    // A line of points has no area.
    platform::d3d::RasterTriangle(target, state, Vertex(1, 1), Vertex(5, 5), Vertex(9, 9));
    // First triangle (0, 1, 2) draws: the broken fourth vertex spoils only the second.
    int first = 0;
    for (std::uint32_t p : pixels) first += p == 0x030303u;
    EXPECT_EQ(first, 55);  // centres with x + y < 10: the long edge is a right edge
    for (std::uint32_t p : pixels) ASSERT_TRUE(p == 0x020202u || p == 0x030303u);
}

// Turned rectangles drawn whole leave the same pixels at every kernel level
// as with the plain kernels.
TEST(D3DRaster, StripQuadsDrawTheSamePixelsAtEveryLevel) {
    using platform::d3d::SpanLevel;
    std::mt19937 random(23);
    std::vector<std::uint32_t> texels(16 * 16);
    for (auto& t : texels) t = random();
    const RasterTexture texture = SquareTexture(texels, 16);
    std::vector<std::uint32_t> background(static_cast<size_t>(kSide) * kSide);
    for (auto& p : background) p = random();
    std::uniform_real_distribution<> place(-8, kSide + 8), turn(0, 6.3), size(0.5, 40);
    const SpanLevel before = platform::d3d::UseSpanLevel(SpanLevel::kScalar);
    for (SpanLevel level : {SpanLevel::kSse2, SpanLevel::kAvx2}) {
        if (platform::d3d::SpanKernelsAt(level) == nullptr) continue;
        for (const std::uint32_t dest : {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA}) {
            RasterState state = AddedTexture(&texture);
            state.modulateAlpha = true;
            state.destBlend = dest;
            std::vector<std::uint32_t> plain, fast;
            RasterTarget plainTarget = Target(&plain, RECT{1, 2, kSide - 3, kSide - 1});
            RasterTarget fastTarget = Target(&fast, RECT{1, 2, kSide - 3, kSide - 1});
            plain = fast = background;
            for (int k = 0; k < 40; ++k) {
                D3DScreenVertex v[4];
                Rectangle(place(random), place(random), size(random), size(random), turn(random), v);
                for (auto& p : v) p.diffuse = k % 2 == 0 ? 0xFFFFFFFFu : 0x90C0FF80u;
                platform::d3d::UseSpanLevel(SpanLevel::kScalar);
                platform::d3d::RasterStripQuad(plainTarget, state, v);
                platform::d3d::UseSpanLevel(level);
                platform::d3d::RasterStripQuad(fastTarget, state, v);
            }
            EXPECT_EQ(plain, fast) << "level " << static_cast<int>(level) << ", blend " << dest;
            EXPECT_NE(plain, background);
        }
    }
    platform::d3d::UseSpanLevel(before);
}

// Texture coordinates far beyond the kernels' range are still clamped to the
// texture's edge, whichever way the rows are drawn.
TEST(D3DRaster, FarTextureCoordinatesClampToTheEdge) {
    std::vector<std::uint32_t> texels(4 * 4, 0xFF000000u);
    for (int y = 0; y < 4; ++y) texels[static_cast<size_t>(y) * 4 + 3] = 0xFF00FF00u;  // the right column green
    const RasterTexture texture = SquareTexture(texels, 4);
    const RasterState state = AddedTexture(&texture);
    for (const double u : {5000.0, 123456.0, 3e6}) {
        std::vector<std::uint32_t> pixels;
        const RasterTarget target = Target(&pixels, RECT{0, 0, kSide, kSide});
        D3DScreenVertex v[4];
        Rectangle(30, 30, 20, 20, 0.3, v);
        for (int i = 0; i < 4; ++i) v[i].u = static_cast<float>(u + (i >= 2 ? 0.5 : 0)), v[i].diffuse = 0xFFFFFFFFu;
        platform::d3d::RasterStripQuad(target, state, v);
        int green = 0;
        for (std::uint32_t p : pixels) {
            ASSERT_TRUE(p == 0 || p == 0x00FF00u) << u << " " << std::hex << p;
            green += p == 0x00FF00u;
        }
        EXPECT_GT(green, 300) << u;
    }
}

// Random triangles and strip quads (turned rectangles, drawn whole, and
// other quads, drawn as their triangles), inside the clip and cut by it,
// some on a lattice of sixteenth pixels where the tie rules decide: the rows
// cover exactly the pixels the edge rule gives, pixel by pixel.
TEST(D3DRaster, RowsCoverThePixelsOfTheEdgeRule) {
    std::mt19937 random(41);
    std::uniform_real_distribution<> place(-10, kSide + 10), inside(6, kSide - 6), turn(0, 6.2832), size(0.2, 50);
    std::uniform_int_distribution<> sixteenth(-160, 16 * kSide + 160);
    std::vector<std::uint32_t> pixels;
    const RECT clips[] = {{3, 2, kSide - 4, kSide - 1}, {0, 0, kSide, kSide}};
    const RasterState state = Counting();
    for (int k = 0; k < 600; ++k) {
        const RECT& clip = clips[k % 2];
        const RasterTarget target = Target(&pixels, clip);
        const auto point = [&] {
            // Whole, half and sixteenth pixels, where crossings fall on pixel centres.
            if (k % 5 == 4) return static_cast<double>(sixteenth(random) / 8 * 8) / 16;
            if (k % 5 == 3) return static_cast<double>(sixteenth(random)) / 16;
            return k % 3 == 0 ? inside(random) : place(random);
        };
        std::vector<int> expected(static_cast<size_t>(kSide) * kSide, 0);
        std::vector<RasterRow> rows;
        if (k % 4 < 2) {
            D3DScreenVertex v[3];
            for (auto& p : v) p = Vertex(point(), point());
            rows = platform::d3d::TriangleRowsOf(target, state, v[0], v[1], v[2]);
            CoverTriangle(v[0], v[1], v[2], clip, &expected);
        } else {
            D3DScreenVertex v[4];
            if (k % 4 == 2) {
                Rectangle(point(), point(), size(random), k % 8 == 2 ? 0.05 : size(random), turn(random), v);
            } else {
                for (auto& p : v) p = Vertex(point(), point());
            }
            rows = platform::d3d::StripQuadRowsOf(target, state, v);
            CoverTriangle(v[0], v[1], v[2], clip, &expected);
            CoverTriangle(v[1], v[2], v[3], clip, &expected);
            // Quads that fold over themselves cover some pixels twice; they
            // are drawn as their triangles, so the rows still add up.
        }
        ASSERT_EQ(Coverage(rows), expected) << "shape " << k;
    }
}

// Rows are drawn as they are recorded, their texture walks included: random
// textured triangles and strip quads, small and large, inside the target and
// cut by its clip, tall shapes (more rows than are drawn together) and wide
// ones (rows longer than a piece).
TEST(D3DRaster, RowsAreDrawnAsRecorded) {
    using platform::d3d::SpanLevel;
    constexpr int kWidth = 400, kHeight = 200;
    std::mt19937 random(43);
    std::vector<std::uint32_t> texels(32 * 32);
    for (auto& t : texels) t = random();
    const RasterTexture texture = SquareTexture(texels, 32);
    std::vector<std::uint32_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (auto& p : background) p = random();
    const auto targetOf = [&](std::vector<std::uint32_t>* pixels, const RECT& clip) {
        return TargetOver(pixels, kWidth, kHeight, clip);
    };
    std::uniform_real_distribution<> x(-30, kWidth + 30), y(-30, kHeight + 30), turn(0, 6.2832), texel(-1, 2);
    std::uniform_real_distribution<> small(0.5, 30), large(30, 420);
    const SpanLevel before = platform::d3d::UseSpanLevel(SpanLevel::kScalar);
    for (int k = 0; k < 240; ++k) {
        const RECT clip = k % 2 == 0 ? RECT{0, 0, kWidth, kHeight} : RECT{5, 3, kWidth - 7, kHeight - 2};
        RasterState state = AddedTexture(&texture);
        state.modulateAlpha = true;
        if (k % 3 == 0) state.destBlend = D3DBLEND_INVSRCALPHA;
        const std::uint32_t colour = k % 4 == 0 ? 0xFFFFFFFFu : 0xC0FF8040u;
        std::vector<std::uint32_t> expected = background, got = background;
        std::vector<RasterRow> rows;
        if (k % 3 == 1) {
            D3DScreenVertex v[3];
            for (auto& p : v) p = Vertex(x(random), y(random), texel(random), texel(random), colour);
            rows = platform::d3d::TriangleRowsOf(targetOf(&expected, clip), state, v[0], v[1], v[2]);
            platform::d3d::RasterTriangle(targetOf(&got, clip), state, v[0], v[1], v[2]);
        } else {
            D3DScreenVertex v[4];
            const double w = k % 5 == 0 ? large(random) : small(random), h = k % 7 == 0 ? large(random) : small(random);
            const bool centred = k % 2 == 0;
            Rectangle(centred ? kWidth / 2.0 : x(random), centred ? kHeight / 2.0 : y(random), w, h, turn(random), v);
            for (auto& p : v) p.diffuse = colour;
            rows = platform::d3d::StripQuadRowsOf(targetOf(&expected, clip), state, v);
            platform::d3d::RasterStripQuad(targetOf(&got, clip), state, v);
        }
        PaintRowsPlainly(rows, texture, state, colour, expected.data(), kWidth);
        ASSERT_EQ(expected, got) << "shape " << k;
    }
    platform::d3d::UseSpanLevel(before);
}

// Shapes whose first vertex lies far off the target, across a large texture:
// their rows still start within 1/256 texel of the exact map.
TEST(D3DRaster, FarFirstVerticesKeepRowsOnTheMap) {
    std::vector<std::uint32_t> pixels;
    const RasterTarget target = Target(&pixels, RECT{0, 0, kSide, kSide});
    RasterTexture texture;
    texture.width = texture.height = 4096;
    RasterState state;
    state.texture = &texture;
    const D3DScreenVertex quad[4] = {Vertex(-1.9e6, -1.7e6, 0.01, 0.02), Vertex(-1.9e6, 1.8e6, 0.03, 0.97),
                                     Vertex(1.6e6, -1.7e6, 0.99, 0.05), Vertex(1.6e6, 1.8e6, 1.01, 1.0)};
    D3DScreenVertex parallelogram[4];
    for (int i = 0; i < 3; ++i) parallelogram[i] = quad[i];
    parallelogram[3] = Vertex(quad[1].x + quad[2].x - quad[0].x, quad[1].y + quad[2].y - quad[0].y,
                              quad[1].u + quad[2].u - quad[0].u, quad[1].v + quad[2].v - quad[0].v);
    const D3DScreenVertex far[3] = {Vertex(1.5e6, -2e6, 0.5, 0.1), Vertex(20, 70, 0.2, 0.9), Vertex(50, -10, 0.9, 0.6)};
    const struct {
        std::vector<RasterRow> rows;
        D3DScreenVertex a, b, c;
    } shapes[] = {
        {platform::d3d::StripQuadRowsOf(target, state, parallelogram), parallelogram[0], parallelogram[1],
         parallelogram[2]},
        {platform::d3d::TriangleRowsOf(target, state, far[0], far[1], far[2]), far[0], far[1], far[2]},
    };
    for (const auto& shape : shapes) {
        ASSERT_FALSE(shape.rows.empty());
        for (const RasterRow& r : shape.rows) {
            double u, v;
            ExactTexel(shape.a, shape.b, shape.c, r.x0, r.y, texture.width, texture.height, &u, &v);
            ASSERT_NEAR(static_cast<double>(r.u) / 65536, u, 1.0 / 256) << r.x0 << "," << r.y;
            ASSERT_NEAR(static_cast<double>(r.v) / 65536, v, 1.0 / 256) << r.x0 << "," << r.y;
        }
    }
}

}  // namespace

// Strip quads drawn whole leave the pixels of their recorded rows drawn one
// by one by the plain row kernel, at every level: shapes of more rows than
// are drawn together, rows longer than a piece, rows cut by the clip, and
// level and turned texture walks.
TEST(D3DRaster, QuadsDrawTheirRowsAsTheRowKernelDoes) {
    using platform::d3d::SpanLevel;
    constexpr int kWidth = 320, kHeight = 150;
    std::mt19937 random(31);
    std::vector<std::uint32_t> texels(16 * 16);
    for (auto& t : texels) t = random();
    const RasterTexture texture = SquareTexture(texels, 16);
    std::vector<std::uint32_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (auto& p : background) p = random();
    const auto targetOf = [&](std::vector<std::uint32_t>* pixels) {
        return TargetOver(pixels, kWidth, kHeight, RECT{3, 1, kWidth - 2, kHeight - 4});
    };
    struct Quad {
        double cx, cy, w, h, angle;
    };
    const Quad quads[] = {
        {160, 75, 300, 120, 0},         // rows of two pieces
        {150, 72, 110, 125, 0.2},       // more rows than are drawn together
        {160.5, 75.25, 200, 220, 0.7},  // clipped above, below and at both sides
        {8, 140, 50, 40, 0.3},          // clipped at a corner
        {100.3, 60.7, 7.5, 5.2, 2.0},   // a few short rows
        {200, 70, 30, 100, 1.5708},     // nearly level, turned a quarter
    };
    const struct {
        std::uint32_t source, dest;
    } blends[] = {{D3DBLEND_ONE, D3DBLEND_ONE}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE}, {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
    const SpanLevel before = platform::d3d::UseSpanLevel(SpanLevel::kScalar);
    for (SpanLevel level : {SpanLevel::kScalar, SpanLevel::kSse2, SpanLevel::kAvx2}) {
        if (platform::d3d::SpanKernelsAt(level) == nullptr) continue;
        platform::d3d::UseSpanLevel(level);
        for (const auto& blend : blends) {
            RasterState state;
            state.texture = &texture;
            state.linear = true;
            state.modulateAlpha = true;
            state.blend = true;
            state.sourceBlend = blend.source;
            state.destBlend = blend.dest;
            for (const Quad& q : quads) {
                D3DScreenVertex v[4];
                Rectangle(q.cx, q.cy, q.w, q.h, q.angle, v);
                for (auto& p : v) p.diffuse = 0xC0FF8040u;
                std::vector<std::uint32_t> expected = background, got = background;
                const std::vector<RasterRow> rows = platform::d3d::StripQuadRowsOf(targetOf(&expected), state, v);
                ASSERT_FALSE(rows.empty());
                PaintRowsPlainly(rows, texture, state, 0xC0FF8040u, expected.data(), kWidth);
                platform::d3d::RasterStripQuad(targetOf(&got), state, v);
                ASSERT_EQ(expected, got) << "level " << static_cast<int>(level) << ", quad at " << q.cx << ", "
                                         << q.cy << ", blend " << blend.source << "/" << blend.dest;
            }
        }
    }
    platform::d3d::UseSpanLevel(before);
}

// Point-sampled quads mapping one texel to a pixel, blended over without
// modulation (drawn straight from the texture's rows): every pixel is its
// texel blended over the target, as the plain row kernel blends it, also
// where the quad is cut by the clip or starts between texels.
TEST(D3DRaster, PointSampledTexelsInOrderBlendOverAsEachPixelDoes) {
    constexpr int kWidth = 200, kHeight = 120, kTexture = 48;
    std::mt19937 random(50);
    std::vector<std::uint32_t> texels(kTexture * kTexture);
    for (auto& t : texels) {
        t = random();
        if (t % 3 == 0) t |= 0xFF000000u;  // runs of opaque texels too
    }
    const RasterTexture texture = SquareTexture(texels, kTexture);
    std::vector<std::uint32_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (auto& p : background) p = random();
    const platform::d3d::SpanKernels& plain = *platform::d3d::SpanKernelsAt(platform::d3d::SpanLevel::kScalar);
    std::uniform_real_distribution<> x(-40, kWidth), y(-40, kHeight);
    for (int k = 0; k < 60; ++k) {
        const RECT clip = k % 2 == 0 ? RECT{0, 0, kWidth, kHeight} : RECT{7, 5, kWidth - 9, kHeight - 4};
        RasterState state;
        state.texture = &texture;
        state.blend = true;
        state.sourceBlend = D3DBLEND_SRCALPHA;
        state.destBlend = D3DBLEND_INVSRCALPHA;
        // Whole pixels, or a quarter pixel off them (texels then start between pixel centres).
        const double left = std::floor(x(random)) - 0.5 + (k % 3 == 0 ? 0.25 : 0.0);
        const double top = std::floor(y(random)) - 0.5 + (k % 4 == 0 ? 0.25 : 0.0);
        D3DScreenVertex v[4] = {Vertex(left, top, 0, 0, 0xFFFFFFFFu), Vertex(left, top + kTexture, 0, 1, 0xFFFFFFFFu),
                                Vertex(left + kTexture, top, 1, 0, 0xFFFFFFFFu),
                                Vertex(left + kTexture, top + kTexture, 1, 1, 0xFFFFFFFFu)};
        std::vector<std::uint32_t> expected = background, got = background;
        const std::vector<RasterRow> rows =
            platform::d3d::StripQuadRowsOf(TargetOver(&expected, kWidth, kHeight, clip), state, v);
        ASSERT_FALSE(rows.empty() && k % 2 == 0 && left > 0 && top > 0 && left < kWidth - kTexture) << k;
        for (const RasterRow& r : rows)
            for (int i = 0; i < r.x1 - r.x0; ++i) {
                const auto at = [](std::int64_t fixed) { return std::clamp<std::int64_t>(fixed >> 16, 0, kTexture - 1); };
                const std::uint32_t texel = texels[static_cast<size_t>(at(r.v + i * r.dv) * kTexture + at(r.u + i * r.du))];
                plain.overRow(&texel, &expected[static_cast<size_t>(r.y) * kWidth + r.x0 + i], 1);
            }
        platform::d3d::RasterStripQuad(TargetOver(&got, kWidth, kHeight, clip), state, v);
        ASSERT_EQ(expected, got) << "quad " << k;
    }
}
