/*
 * Checks what D3DInterface's drawing calls send to a recording device: primitive types, vertices,
 * packed colours, textures and states. A fixture test draws through D3D(), which opens a frame at
 * the first draw that needs one, then picks calls by name out of the recorded list and compares
 * them with values worked out by hand. The list keeps call order, so an index into Draws() follows
 * the order of the drawing calls. The two VertexClip tests need no device and call the
 * interpolation and plane clipping directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_operation_marker.h"
#include "framework/graphics/testing/d3d_display.h"
#include "framework/graphics/vertex_clip.h"

namespace Pyxa {
namespace {

using platform::testing::D3DCall;
using testing::D3DDisplay;

// The 3D path on a recording device; each test looks at the calls it makes.
class D3DDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d_.Ready()) << d_.Display().GetErrorText();
        ASSERT_NE(d_.Device(), nullptr);
        // Setting up the display already made device calls, such as the viewport and the first
        // clear. Dropping them lets a test count only its own calls, and lets one expect an empty
        // list.
        d_.Device()->calls.clear();
    }
    // A recorded call keeps its arguments in order: for DrawPrimitive a is the primitive type and
    // b the vertex format, for SetRenderState a is the state and b its value.
    std::vector<D3DCall> Draws() { return d_.Device()->Named("DrawPrimitive"); }

    static void ExpectAt(const D3DScreenVertex& v, float x, float y) {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
    }

    D3DDisplay d_{320, 240, true, true};
    const Rect clip_{0, 0, 320, 240};
};

TEST_F(D3DDrawingTest, BltOfAnImageInOneTileIsOneStrip) {
    auto image = d_.Filled(100, 100, 0xFF336699);
    d_.D3D().Blt(image.get(), 10, 20, Rect(0, 0, 100, 100), Rgba::White, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draws[0].b, kD3DScreenVertexFormat);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    // Blt moves positions by half a pixel up and left: x 10 becomes 9.5 and the right edge 10 +
    // 100 becomes 109.5. The strip runs top left, bottom left, top right, bottom right.
    ExpectAt(draws[0].vertices[0], 9.5f, 19.5f);
    ExpectAt(draws[0].vertices[1], 9.5f, 119.5f);
    ExpectAt(draws[0].vertices[3], 109.5f, 119.5f);
    // The tile is 128 texels a side, the next power of two above 100, so the image ends at 100/128
    // of the texture and not at 1.
    EXPECT_FLOAT_EQ(draws[0].vertices[3].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[3].v, 100.0f / 128.0f);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFFFFFFFFu);
    // The frame was opened with its fixed states.
    EXPECT_EQ(d_.Device()->Named("BeginScene").size(), 1u);
    EXPECT_EQ(d_.Device()->Named("SetRenderTarget").size(), 1u);
}

TEST_F(D3DDrawingTest, BltWalksTheTilesOfAWideImage) {
    // A width of 300 is cut into a tile of 256 and one of 64 that holds the remaining 44 columns.
    auto image = d_.Filled(300, 10, 0x80336699);
    d_.D3D().Blt(image.get(), 10, 0, Rect(0, 0, 300, 10), Rgba(255, 0, 0, 128), 2, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The tiles meet at 10 + 256 - 0.5 = 265.5. Both pieces must use exactly this x, or a seam or
    // an overlap would show between them.
    ExpectAt(draws[0].vertices[3], 265.5f, 9.5f);
    ExpectAt(draws[1].vertices[0], 265.5f, -0.5f);
    ExpectAt(draws[1].vertices[3], 309.5f, 9.5f);
    EXPECT_FLOAT_EQ(draws[1].vertices[3].u, 44.0f / 64.0f);
    EXPECT_EQ(draws[1].vertices[0].diffuse, 0x80FF0000u);
    // Mode 2 adds.
    const auto states = d_.Device()->Named("SetRenderState");
    // SetBlendMode sets the source factor first and the destination factor second, so the
    // destination factor is the last state recorded.
    EXPECT_EQ(states.back().a, D3DRENDERSTATE_DESTBLEND);
    EXPECT_EQ(states.back().b, D3DBLEND_ONE);
}

TEST_F(D3DDrawingTest, TransformedDraws) {
    auto image = d_.Filled(20, 10, 0xFF336699);
    // Mirrored: source column 0 lands on x + width.
    d_.D3D().BltMirror(image.get(), 50, 5, Rect(0, 0, 20, 10), Rgba::White, 0);
    // Centred, identity, offset (100, 100): no half-pixel shift.
    d_.D3D().BltTransformed(image.get(), Rect(0, 0, 20, 10), Matrix3(), &clip_, Rgba::White, 0, true, 100, 100, true);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The right edge is 50 + 20 - 0.5 = 69.5 and carries u = 0, so the quad itself is laid out
    // from right to left.
    ExpectAt(draws[0].vertices[0], 69.5f, 4.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].u, 0.0f);
    ExpectAt(draws[0].vertices[3], 49.5f, 14.5f);
    // Half of 20 x 10 is taken off the offset: 100 - 10 = 90 and 100 - 5 = 95.
    ExpectAt(draws[1].vertices[0], 90.0f, 95.0f);
    ExpectAt(draws[1].vertices[3], 110.0f, 105.0f);
    EXPECT_EQ(draws[1].a, static_cast<uint32_t>(D3DPT_TRIANGLESTRIP));
    // The filter follows the draw: point for the mirror, then linear.
    const auto stages = d_.Device()->Named("SetTextureStageState");
    EXPECT_EQ(stages.back().c, D3DTFP_POINT);  // MIPFILTER of the linear setting
}

TEST_F(D3DDrawingTest, ClippedPiecesBecomeFans) {
    auto image = d_.Filled(40, 40, 0xFF336699);
    // Turned by 45 degrees about its centre inside a smaller square: all
    // four planes cut the quad, leaving an octagon.
    const Rect clip(110, 110, 30, 30);
    // The centre is near (125, 125) and the turned corners reach 20 * sqrt(2), about 28.3, from
    // it, past the clip's 15. The clip's own corners are 15 + 15 = 30 away measured along both
    // axes, more than 28.3, so they fall outside the turned square and each side of the clip adds
    // two vertices.
    d_.D3D().BltRotated(image.get(), 105, 105, Rect(0, 0, 40, 40), clip, Rgba::White, 0, M_PI / 4, 20, 20);
    // Wholly outside: nothing reaches the device.
    d_.D3D().BltRotated(image.get(), 200, 200, Rect(0, 0, 40, 40), clip, Rgba::White, 0, 0.3, 20, 20);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(D3DPT_TRIANGLEFAN));
    EXPECT_EQ(draws[0].vertices.size(), 8u);
    for (const D3DScreenVertex& v : draws[0].vertices) {
        EXPECT_GE(v.x, 110.0f);
        EXPECT_LE(v.x, 140.0f);
        EXPECT_GE(v.y, 110.0f);
        EXPECT_LE(v.y, 140.0f);
    }
}

TEST_F(D3DDrawingTest, OnlyPiecesReachingTheClipEdgesAreCut) {
    auto image = d_.Filled(20, 10, 0xFF336699);
    // Centred 20 x 10 draws on the 320 x 240 clip: a corner on the left or
    // top edge is inside, one on the right or bottom edge is not.
    const struct Case {
        // The position is that of the centre, with half sizes 10 and 5. At x = 309.5 the right
        // edge is 319.5 and the quad stays a strip; at 310 it is exactly 320 and goes through the
        // clipper, which draws fans.
        float x, y;
        D3DPRIMITIVETYPE type;
    } cases[] = {{10, 5, D3DPT_TRIANGLESTRIP},    {309.5f, 234.5f, D3DPT_TRIANGLESTRIP},
                 {310, 50, D3DPT_TRIANGLEFAN},       {50, 235, D3DPT_TRIANGLEFAN},
                 {9.5f, 50, D3DPT_TRIANGLEFAN},      {50, 4.5f, D3DPT_TRIANGLEFAN}};
    for (const Case& c : cases) {
        // The frame stays open between cases, so only the list is emptied; otherwise the count of
        // one draw would fail from the second case on.
        d_.Device()->calls.clear();
        d_.D3D().BltTransformed(image.get(), Rect(0, 0, 20, 10), Matrix3(), &clip_, Rgba::White, 0, true, c.x, c.y,
                                true);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(draws[0].a, static_cast<uint32_t>(c.type)) << c.x << "," << c.y;
    }
    // Every draw came back, so no operation is left marked as interrupted.
    EXPECT_FALSE(Interrupted3DOperationMarker().load());
}

TEST_F(D3DDrawingTest, TexturedTrianglesGoInBatches) {
    auto image = d_.Filled(32, 32, 0xFF336699);
    static TriVertex triangles[150][3];
    for (auto& t : triangles) {
        t[0] = TriVertex{0, 0, 0, 0, 0};
        t[1] = TriVertex{10, 0, 1, 0, 0x80FFFFFF};
        t[2] = TriVertex{0, 10, 0, 1, 0};
    }
    d_.D3D().BltTexturedTriangles(image.get(), triangles, 150, Rgba(0, 255, 0), 0, 5, 6, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(D3DPT_TRIANGLELIST));
    // The first draw carries 100 triangles, 300 vertices, and the second the other 50.
    EXPECT_EQ(draws[0].vertices.size(), 300u);
    EXPECT_EQ(draws[1].vertices.size(), 150u);
    // The offset (5, 6) is added to (10, 0) with no half-pixel shift.
    ExpectAt(draws[0].vertices[1], 15, 6);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFF00FF00u);  // 0 takes the draw colour
    EXPECT_EQ(draws[0].vertices[1].diffuse, 0x80FFFFFFu);
}

TEST_F(D3DDrawingTest, TexturedTrianglesAcrossTilesAreCutPerTile) {
    auto image = d_.Filled(300, 10, 0xFF336699);  // tiles 256 and 64 wide
    // Texture coordinates span the whole image here, so the triangle crosses the tile border at
    // column 256 and each tile gets its own piece.
    TriVertex t[1][3] = {{{0, 0, 0, 0, 0}, {300, 0, 1, 0, 0}, {0, 10, 0, 1, 0}}};
    d_.D3D().BltTexturedTriangles(image.get(), t, 1, Rgba::White, 0, 0, 0, true);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const D3DCall& draw : draws) {
        EXPECT_EQ(draw.a, static_cast<uint32_t>(D3DPT_TRIANGLEFAN));
        for (const D3DScreenVertex& v : draw.vertices) {
            // The coordinates sent must be relative to the piece's own tile, which keeps them
            // between 0 and 1.
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LE(v.u, 1.0f);
        }
    }
}

TEST_F(D3DDrawingTest, LinesRectanglesAndPolygons) {
    d_.D3D().DrawLine(10, 5, 20, 5, Rgba(1, 2, 3), 0);
    d_.D3D().FillRect(Rect(4, 6, 10, 20), Rgba(1, 2, 3, 4), 0);
    const PolyPoint points[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    d_.D3D().FillPoly(points, 4, Rgba::White, nullptr, 0, 100, 50);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(D3DPT_LINESTRIP));
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    // The strip has a third vertex half a pixel beyond the end point (20, 5) on both axes.
    ExpectAt(draws[0].vertices[2], 20.5f, 5.5f);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFF010203u);
    ASSERT_EQ(draws[1].vertices.size(), 4u);
    ExpectAt(draws[1].vertices[0], 3.5f, 5.5f);
    // The bottom is 6 + 20 - 0.5 = 25.5 and the right edge 4 + 10 - 0.5 = 13.5, the same shift as
    // for images.
    ExpectAt(draws[1].vertices[1], 3.5f, 25.5f);
    ExpectAt(draws[1].vertices[2], 13.5f, 5.5f);
    EXPECT_EQ(draws[2].a, static_cast<uint32_t>(D3DPT_TRIANGLEFAN));
    // Polygons are moved by their offset alone: (10, 10) plus (100, 50), without the half pixel.
    ExpectAt(draws[2].vertices[2], 110, 60);
    // Untextured draws bind no texture; one left over from an earlier image would otherwise colour
    // the shapes.
    for (const D3DCall& texture : d_.Device()->Named("SetTexture")) EXPECT_EQ(texture.surface, nullptr);
}

TEST_F(D3DDrawingTest, APolygonOfTwoPointsOpensNoFrame) {
    const PolyPoint points[2] = {{0, 0}, {10, 10}};
    d_.D3D().FillPoly(points, 2, Rgba::White, &clip_, 0, 0, 0);
    EXPECT_TRUE(d_.Device()->calls.empty());
}

TEST_F(D3DDrawingTest, NothingIsDrawnWhileMinimised) {
    d_.Host().minimised = true;
    d_.D3D().FillRect(Rect(0, 0, 10, 10), Rgba::White, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST(VertexClip, ColoursInterpolatePerChannelTruncated) {
    D3DScreenVertex p, c;
    p.diffuse = 0xFF0000FF;
    c.diffuse = 0xFF000000;
    // Half of 255 is 127.5, which must come out as 0x7F and not 0x80 from either direction.
    EXPECT_EQ(InterpolateVertex(p, c, 0.5f).diffuse, 0xFF00007Fu);
    EXPECT_EQ(InterpolateVertex(c, p, 0.5f).diffuse, 0xFF00007Fu);
    p.x = 0, c.x = 10, p.z = 0.25f, c.z = 0.75f;
    const D3DScreenVertex mid = InterpolateVertex(p, c, 0.3f);
    EXPECT_FLOAT_EQ(mid.x, 3.0f);
    // Interpolating z as well would give 0.25 + 0.3 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(mid.z, 0.25f);  // z stays the first vertex's
}

TEST(VertexClip, ListsGrowPastTheirRoom) {
    VertexList list;
    for (int i = 0; i < 250; ++i) {
        D3DScreenVertex v;
        v.x = static_cast<float>(i);
        list.Push(v);
    }
    ASSERT_EQ(list.Size(), 250);
    EXPECT_FLOAT_EQ(list[99].x, 99.0f);
    EXPECT_FLOAT_EQ(list[249].x, 249.0f);
    VertexList out;
    // The list is treated as a closed polygon. Of its 250 vertices 150 have x of at least 100; the
    // edge from 99 to 100 and the closing edge from 249 back to 0 each add a crossing.
    ClipAgainstPlane(list, &out, VertexComponent::kX, 100, true);
    EXPECT_EQ(out.Size(), 152);  // 100 .. 249 and the two crossings at 100
}

}  // namespace
}  // namespace Pyxa
