/*
 * Checks the triangle path by planting a recording function in the shared span table and reading
 * back the fixed-point corners it was handed. A test installs it at the index its draw will
 * select, runs RasterizeStrip and inspects calls_; the fixture then empties that slot. Where the
 * clipped polygon itself matters, ClipTriangle is called directly. The final test leaves the table
 * empty and goes through the image's own draw methods instead.
 */
#include "framework/graphics/triangle_rasterizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/fake_image_host.h"

namespace Pyxa {
namespace {

// A span routine is a plain function pointer and cannot capture the fixture, so it finds the
// running test's list here; null before Install and after TearDown.
std::vector<std::array<FixedVertex, 3>>* recorded = nullptr;

void RecordTriangleSpan(const FixedVertex& a, const FixedVertex& b, const FixedVertex& c, const RasterTarget&,
                const RasterTexture*, const Rgba&) {
    recorded->push_back({a, b, c});
}

// Installs the recording routine at one table entry for the test's lifetime.
class TriangleRasterizerTest : public ::testing::Test {
protected:
    // The index must equal the one the draw selects, or the triangle is still counted but not
    // recorded. One slot is remembered, so install once per test.
    void Install(int index) {
        index_ = index;
        SpanRoutineTable()[index] = &RecordTriangleSpan;
        recorded = &calls_;
    }
    void TearDown() override {
        // The table outlives the fixture; -1 marks a test that installed nothing.
        if (index_ >= 0) SpanRoutineTable()[index_] = nullptr;
        recorded = nullptr;
    }
    std::vector<std::array<FixedVertex, 3>> calls_;
    int index_ = -1;
};

// White, untextured, unblended and with the default 8-8-8-8 layout, this draw selects entry 0,
// hence Install(0) in the tests that use it unchanged.
RasterDraw Untextured(const Rect& clip) {
    RasterDraw draw;
    draw.clip = clip;
    draw.colour = Rgba::White;
    return draw;
}

TEST_F(TriangleRasterizerTest, TableIndexCombinesFeaturesAndLayout) {
    EXPECT_EQ(SpanTableIndex(true, true, true, true, true, kLayout8888), 31);
    EXPECT_EQ(SpanTableIndex(true, false, false, false, false, kLayout555), 0x70);
    EXPECT_EQ(SpanTableIndex(false, false, false, true, false, kLayout565), 0x42);
    EXPECT_EQ(SpanTableIndex(false, true, false, false, false, kLayout888), 0x28);
    EXPECT_EQ(SpanTableIndex(false, false, false, false, false, 0x1234), 0);
}

TEST_F(TriangleRasterizerTest, TriangleInsideReachesTheRoutineInFixedPoint) {
    Install(0);
    const TriVertex v[3] = {{1, 1, 0, 0, 0}, {5.5f, 1, 0, 0, 0}, {1, 4, 0, 0, 0}};
    EXPECT_EQ(RasterizeStrip(Untextured(Rect(0, 0, 10, 10)), v, 3), 1);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0][1].x, 5 * 65536 + 32768);
    EXPECT_EQ(calls_[0][2].y, 4 * 65536);
}

TEST_F(TriangleRasterizerTest, TriangleWhollyOutsideReachesNoRoutine) {
    Install(0);
    const TriVertex v[3] = {{-9, 1, 0, 0, 0}, {-5, 1, 0, 0, 0}, {-7, 4, 0, 0, 0}};
    TriVertex polygon[16];
    EXPECT_LT(ClipTriangle(Rect(0, 0, 10, 10), v[0], v[1], v[2], polygon), 3);
    EXPECT_EQ(RasterizeStrip(Untextured(Rect(0, 0, 10, 10)), v, 3), 0);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(TriangleRasterizerTest, TriangleOverACornerBecomesAFanOfThree) {
    Install(0);
    // One corner beyond the clip.s top-left corner: each clip line cuts once, five corners left.
    const TriVertex v[3] = {{-2, -2, 0, 0, 0}, {8, 1, 0, 0, 0}, {1, 8, 0, 0, 0}};
    TriVertex polygon[16];
    // The left line leaves four corners, with cuts at y = -1.4 and about 4.67; the top line
    // replaces the first cut by (0, 0) and (4.67, 0), making five, hence 5 - 2 = 3 fan triangles.
    EXPECT_EQ(ClipTriangle(Rect(0, 0, 10, 10), v[0], v[1], v[2], polygon), 5);
    EXPECT_EQ(RasterizeStrip(Untextured(Rect(0, 0, 10, 10)), v, 3), 3);
    EXPECT_EQ(calls_.size(), 3u);
    for (const auto& tri : calls_)
        for (const FixedVertex& p : tri) {
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
        }
}

TEST_F(TriangleRasterizerTest, ClippingInterpolatesColourFromTheOutsideVertex) {
    const TriVertex v[3] = {{-10, 0, 0, 0, 0xFF000000}, {10, 0, 1, 0, 0xFFFF0000}, {10, 5, 1, 1, 0xFFFF0000}};
    TriVertex polygon[16];
    const int n = ClipTriangle(Rect(0, -10, 100, 100), v[0], v[1], v[2], polygon);
    ASSERT_GE(n, 3);
    bool found = false;
    // The edge from x = -10 to x = 10 meets the left line halfway, at t = 0.5; the other cut lies
    // at y = 2.5, so the y test skips it.
    for (int i = 0; i < n; ++i)
        if (polygon[i].x == 0 && polygon[i].y == 0) {
            found = true;
            EXPECT_FLOAT_EQ(polygon[i].u, 0.5f);
            EXPECT_EQ((polygon[i].colour >> 16) & 0xFF, 127u);  // trunc(0.5 * 255)
        }
    EXPECT_TRUE(found);
}

TEST_F(TriangleRasterizerTest, StripKeepsOneWindingAndTexturesScaleToTexels) {
    Install(SpanTableIndex(true, false, false, false, false, kLayout8888));
    const std::vector<uint32_t> pixels(8 * 4, 0xFF000000);
    const PixelSource texels{pixels.data(), nullptr, nullptr, 8, 4};
    const RasterTexture texture = MakeRasterTexture(texels);
    EXPECT_EQ(texture.widthShift, 13);
    EXPECT_EQ(texture.maxU, 7 * 65536);
    EXPECT_EQ(texture.maxV, 3 * 65536);
    RasterDraw draw = Untextured(Rect(0, 0, 10, 10));
    draw.texture = &texture;
    const TriVertex v[4] = {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}, {4, 4, 1, 1, 0}};
    EXPECT_EQ(RasterizeStrip(draw, v, 4), 2);
    ASSERT_EQ(calls_.size(), 2u);
    // u = 1 scales to the full width of 8 texels, one past maxU, so it arrives unclamped.
    EXPECT_EQ(calls_[0][1].u, 8 * 65536);
    // The odd triangle is (v1, v3, v2).
    EXPECT_EQ(calls_[1][0].x, 4 * 65536);
    EXPECT_EQ(calls_[1][1].y, 4 * 65536);
    // v2 and v3 share y = 4, so only x shows the swap: 0 for v2, 4 for v3.
    EXPECT_EQ(calls_[1][2].x, 0);
}

TEST(MemoryImageGeometryTest, EmptySpanTableDrawsNothingButMarksChanged) {
    auto dest = testing::MakeImage(8, 8, std::vector<uint32_t>(64, 0xFF102030));
    auto texture = testing::MakeImage(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    // Asked for first so that the alphaRuns check below tests their removal by the draw.
    dest->GetAlphaRuns();
    int before = dest->bitsChangedCount;
    Matrix3 identity;
    dest->BltTransformed(texture.get(), 4, 4, identity, Rect(0, 0, 8, 8), Rgba::White, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(dest->bitsChangedCount, before + 1);
    EXPECT_FALSE(dest->alphaRuns);
    const TriVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0xFF00FF00}}};
    before = dest->bitsChangedCount;
    dest->BltTexturedTriangles(texture.get(), tri, 1, Rect(0, 0, 8, 8), Rgba::White, 0, 0.5f, 0.5f, true);
    EXPECT_EQ(dest->bitsChangedCount, before + 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(dest->GetBits()[i], 0xFF102030u);
}

}  // namespace
}  // namespace Pyxa
