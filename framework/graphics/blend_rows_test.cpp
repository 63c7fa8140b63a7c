/*
 * Holds the vector blend kernels to the exact pixels of the plain ones. Kernel tables wrap each
 * call, with its tint and weight fixed, behind one signature, so a test can loop over levels and
 * kernels alike. The comparing tests build source and destination pixels, run the scalar kernel on
 * one copy of the destination and the tested kernel on another, then demand equality with no
 * tolerance. They fetch kernels with BlendRowsAt and so do not depend on the level in use; the
 * last test alone switches that shared level, and puts it back.
 */
#include "framework/graphics/blend_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/pixel_blend.h"
#include "platform/random.h"

namespace Pyxa {
namespace {

// One kernel with fixed parameters, run over n pixels.
struct Kernel {
    // Printed when a comparison fails; the tinted entries carry alpha, red, green and blue here so
    // that the failing parameters can be read off.
    std::string name;
    // Arguments are the kernel table, source row, destination row (changed in place) and pixel
    // count. Kernels without a source still take the pointer and ignore it.
    std::function<void(const BlendRowKernels&, const uint32_t*, uint32_t*, int)> run;
};

std::vector<Kernel> Kernels() {
    std::vector<Kernel> kernels = {
        {"mixOntoOpaque", [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.mixOntoOpaque(s, d, n); }},
        {"overBlit", [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.overBlit(s, d, n); }},
        {"surfaceOver", [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.surfaceOver(s, d, n); }},
        {"surfaceAdd", [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.surfaceAdd(s, d, n); }},
    };
    // These mix alphas at and next to both ends of the range with grey, white and uneven colours,
    // so no single weight stands for all channels.
    const BlendTint tints[] = {{255, 255, 255, 255}, {128, 128, 128, 128}, {255, 200, 100, 0},
                               {1, 255, 255, 255},   {254, 3, 250, 77},    {0, 255, 255, 255}};
    for (const BlendTint& t : tints) {
        const std::string tag = std::to_string(t.alpha) + "," + std::to_string(t.red) + "," + std::to_string(t.green) +
                                "," + std::to_string(t.blue);
        // The tint is captured by value because the returned closures outlive the local array that
        // t refers to; a reference capture would dangle.
        kernels.push_back({"overBlitTinted " + tag, [t](const BlendRowKernels& k, const uint32_t* s, uint32_t* d,
                                                        int n) { k.overBlitTinted(s, d, n, t); }});
        // Every weight mode gets the tint, even kPlain, so the levels must also agree on how a
        // mode treats a tint passed to it.
        for (AddWeight w : {AddWeight::kPlain, AddWeight::kByAlpha, AddWeight::kTinted, AddWeight::kTintedByAlpha})
            kernels.push_back({"addRow " + std::to_string(static_cast<int>(w)) + " " + tag,
                               [t, w](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) {
                                   k.addRow(s, d, n, w, t);
                               }});
        // Fills are compared for tint alphas up to 254 only. The source pointer is dropped, since
        // fillOver works from the tint and the destination.
        if (t.alpha < 255)
            kernels.push_back({"fillOver " + tag, [t](const BlendRowKernels& k, const uint32_t*, uint32_t* d, int n) {
                                   k.fillOver(d, n, t);
                               }});
    }
    return kernels;
}

// Lists the vector levels for which BlendRowsAt gives a table. A null result is filtered out here,
// which is what lets the tests dereference BlendRowsAt(level) unchecked. With no vector level the
// list is empty and loops over it compare nothing.
std::vector<SimdLevel> VectorLevels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2})
        if (BlendRowsAt(level)) levels.push_back(level);
    return levels;
}

// Overlaps three draws so that high and low bits are both filled: draws of just 15 bits would
// already cover bits 17-31, 2-16 and 0-14. The compiler may evaluate the draws in any order, so
// one seed can give different words on different builds; the tests only need both kernels to see
// the same data.
uint32_t RandomWord(platform::RandomGenerator& random) {
    return static_cast<uint32_t>(random.Next()) << 17 ^ static_cast<uint32_t>(random.Next()) << 2 ^
           static_cast<uint32_t>(random.Next());
}

// Every pair of source alpha (row) and destination alpha (column), with
// random colours, then the colour extremes 0, 1, 254 and 255 in every
// channel of both sides.
void FillAlphaPairs(std::vector<uint32_t>* src, std::vector<uint32_t>* dst, uint32_t seed) {
    platform::RandomGenerator random(seed);
    const uint32_t extremes[] = {0, 1, 254, 255};
    // 65536 is 256 x 256 alpha pairs; 4096 is 4 to the 6th, four extremes in each of six colour
    // channels, three per side.
    src->assign(65536 + 4096, 0);
    dst->assign(src->size(), 0);
    // The high byte of i is the source alpha and the low byte the destination alpha: i = 0x80FF
    // pairs 0x80 with 0xFF. Source alpha thus stays the same for 256 pixels while destination
    // alpha steps by one.
    for (uint32_t i = 0; i < 65536; ++i) {
        (*src)[i] = (i >> 8) << 24 | (RandomWord(random) & 0xFFFFFF);
        (*dst)[i] = (i & 0xFF) << 24 | (RandomWord(random) & 0xFFFFFF);
    }
    for (uint32_t i = 0; i < 4096; ++i) {
        const uint32_t sa = RandomWord(random) & 0xFF, da = RandomWord(random) & 0xFF;
        // Reads one base-4 digit of i as an index into the extremes. For i = 228 (binary 11100100)
        // shifts 0, 2, 4 and 6 give 0, 1, 254 and 255, and shifts 8 and 10 give 0. Six separate
        // digits make every combination occur once.
        const auto ext = [&](uint32_t shift) { return extremes[(i >> shift) & 3]; };
        (*src)[65536 + i] = sa << 24 | ext(0) << 16 | ext(2) << 8 | ext(4);
        (*dst)[65536 + i] = da << 24 | ext(6) << 16 | ext(8) << 8 | ext(10);
    }
}

TEST(BlendRowsTest, EveryVectorLevelMatchesThePlainArithmetic) {
    const BlendRowKernels& scalar = *BlendRowsAt(SimdLevel::kScalar);
    for (SimdLevel level : VectorLevels()) {
        const BlendRowKernels& rows = *BlendRowsAt(level);
        for (const Kernel& kernel : Kernels()) {
            for (uint32_t seed : {1u, 2u}) {
                std::vector<uint32_t> src, dst;
                // Refilled for each kernel, because the run below overwrites dst. The 69632 pixels
                // divide evenly by eight, so eight-pixel steps leave no tail; short rows have
                // their own test.
                FillAlphaPairs(&src, &dst, seed);
                std::vector<uint32_t> expected = dst;
                kernel.run(scalar, src.data(), expected.data(), static_cast<int>(src.size()));
                kernel.run(rows, src.data(), dst.data(), static_cast<int>(src.size()));
                // Compared pixel by pixel, not as whole vectors, so that a failure names the index
                // and the source pixel.
                for (size_t i = 0; i < dst.size(); ++i)
                    ASSERT_EQ(dst[i], expected[i]) << kernel.name << " level " << static_cast<int>(level) << " at "
                                                   << i << std::hex << " src " << src[i];
            }
        }
    }
}

// Runs every kernel at every vector level and at the plain level over the
// same rows and expects the same pixels.
void ExpectEveryLevelMatchesScalar(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst,
                                   const std::string& what) {
    const BlendRowKernels& scalar = *BlendRowsAt(SimdLevel::kScalar);
    for (SimdLevel level : VectorLevels()) {
        for (const Kernel& kernel : Kernels()) {
            // Both start from fresh copies, so no kernel sees another's output. A failed ASSERT
            // below returns from this helper only; the calling test goes on with its next input.
            std::vector<uint32_t> expected = dst, actual = dst;
            kernel.run(scalar, src.data(), expected.data(), static_cast<int>(src.size()));
            kernel.run(*BlendRowsAt(level), src.data(), actual.data(), static_cast<int>(src.size()));
            for (size_t i = 0; i < actual.size(); ++i)
                ASSERT_EQ(actual[i], expected[i]) << what << ": " << kernel.name << " level " << static_cast<int>(level)
                                                  << " at " << i << std::hex << " src " << src[i] << " dst " << dst[i];
        }
    }
}

TEST(BlendRowsTest, OpaqueSourcesMatchOverEveryPairOfChannelValues) {
    // Whole vectors of opaque sources take their own arithmetic: every pair
    // of source and destination channel values, in every channel at once,
    // onto destinations of several alphas.
    for (uint32_t da : {0u, 1u, 128u, 254u, 255u}) {
        std::vector<uint32_t> src(65536), dst(65536);
        for (uint32_t i = 0; i < 65536; ++i) {
            // Multiplying by 0x010101 copies c into all three colour channels. The middle
            // destination channel runs backwards: i = 0x1203 gives source 121212 and destination
            // 03FC03. As e covers 0 to 255 for each c, every channel still meets every pair.
            const uint32_t c = i >> 8, e = i & 0xFF;
            src[i] = 0xFF000000u | c * 0x010101u;
            dst[i] = da << 24 | e << 16 | (255 - e) << 8 | e;
        }
        ExpectEveryLevelMatchesScalar(src, dst, "destination alpha " + std::to_string(da));
    }
}

TEST(BlendRowsTest, OpaqueDestinationsMatchForEverySourceAlpha) {
    // Whole vectors of opaque destination pixels take their own arithmetic
    // in some kernels: every source alpha, in runs and alternating, over
    // opaque pixels of random and extreme colours.
    platform::RandomGenerator random(17);
    const uint32_t extremes[] = {0, 1, 254, 255};
    std::vector<uint32_t> src(2 * 256 * 8), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        // The first 2048 pixels hold each alpha for a run of eight. After that the alpha changes
        // at every pixel; 37 is odd, so any 256 neighbours take all 256 values once.
        const uint32_t sa = i < 2048 ? static_cast<uint32_t>(i / 8) : static_cast<uint32_t>(i * 37 % 256);
        // The XOR makes the middle channel differ from the outer two: i = 6 gives FEFEFE ^ 000100
        // = FEFFFE.
        const uint32_t colour = i % 3 == 0 ? extremes[i % 4] * 0x010101u ^ extremes[i / 4 % 4] << 8
                                           : RandomWord(random) & 0xFFFFFF;
        src[i] = sa << 24 | colour;
        // The factor 0x010001 leaves the middle channel 0, so i = 10 gives 010001.
        dst[i] = 0xFF000000u | (i % 5 == 0 ? extremes[i / 2 % 4] * 0x010001u : RandomWord(random) & 0xFFFFFF);
    }
    ExpectEveryLevelMatchesScalar(src, dst, "opaque destinations");
}

TEST(BlendRowsTest, RepeatedAlphasReuseWeightsOnlyWhereEveryPixelRepeats) {
    // Alphas repeating with several periods, so that consecutive vectors
    // share their (source, destination) alpha pairs, with now and then one
    // pixel whose source or destination alpha differs by one.
    platform::RandomGenerator random(5);
    // Periods that divide the vector width make neighbouring vectors repeat their alphas exactly;
    // 3 does not divide four or eight, so there the pattern shifts from one vector to the next.
    for (int period : {1, 2, 3, 4, 8, 16}) {
        std::vector<uint32_t> sa(period), da(period);
        for (int i = 0; i < period; ++i) {
            // Source alpha is kept to 1-254, so no source pixel is fully clear or fully opaque.
            sa[i] = 1 + RandomWord(random) % 254;
            da[i] = RandomWord(random) % 256;
        }
        std::vector<uint32_t> src(1024), dst(1024);
        for (size_t i = 0; i < src.size(); ++i) {
            uint32_t a = sa[i % period], b = da[i % period];
            const uint32_t nudge = RandomWord(random) % 16;
            // About one pixel in sixteen has its source alpha moved and as many the destination
            // alpha, never both at once. At the top the step goes down: 254 becomes 253 for a
            // source, and a destination of 255 becomes 254 instead of overflowing the byte.
            if (nudge == 0) a = a == 254 ? 253 : a + 1;
            if (nudge == 1) b = b == 255 ? 254 : b + 1;
            src[i] = a << 24 | (RandomWord(random) & 0xFFFFFF);
            dst[i] = b << 24 | (RandomWord(random) & 0xFFFFFF);
        }
        ExpectEveryLevelMatchesScalar(src, dst, "period " + std::to_string(period));
    }
}

TEST(BlendRowsTest, ShortAndUnalignedRowsTouchOnlyTheirPixels) {
    const BlendRowKernels& scalar = *BlendRowsAt(SimdLevel::kScalar);
    platform::RandomGenerator random(7);
    std::vector<uint32_t> src(64), dst(64);
    for (SimdLevel level : VectorLevels()) {
        for (const Kernel& kernel : Kernels()) {
            // Lengths up to 17 cover rows shorter than a vector, whole vectors, and whole vectors
            // with a remainder.
            for (int n = 1; n <= 17; ++n) {
                // Four starts put each pointer at every pixel position within a 16-byte register.
                // The furthest pixel used is index 20, well inside the 64.
                for (int start = 0; start < 4; ++start) {
                    // Alphas mix 0, 255 and translucent values so that the
                    // whole-vector shortcuts and the tails both run.
                    for (uint32_t& p : src) {
                        const uint32_t pick = RandomWord(random) % 4;
                        const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : RandomWord(random) & 0xFF;
                        p = a << 24 | (RandomWord(random) & 0xFFFFFF);
                    }
                    for (uint32_t& p : dst) p = RandomWord(random);
                    std::vector<uint32_t> expected = dst;
                    kernel.run(scalar, src.data() + start + 1, expected.data() + start, n);
                    kernel.run(*BlendRowsAt(level), src.data() + start + 1, dst.data() + start, n);
                    // The whole buffer is compared, so a write before start or past n fails as
                    // surely as a wrong pixel.
                    ASSERT_EQ(dst, expected) << kernel.name << " level " << static_cast<int>(level) << " n " << n
                                             << " start " << start;
                }
            }
        }
    }
}

TEST(BlendRowsTest, UniformRowsTakeTheWholeVectorShortcutsExactly) {
    // Rows where every source pixel is opaque, or transparent, or every
    // destination pixel opaque or transparent, so each vector takes the path
    // that skips the division or the whole vector.
    const BlendRowKernels& scalar = *BlendRowsAt(SimdLevel::kScalar);
    platform::RandomGenerator random(11);
    for (SimdLevel level : VectorLevels()) {
        for (const Kernel& kernel : Kernels()) {
            // 77 and 128 are the translucent cases: paired together they give a uniform row with
            // neither side clear or opaque.
            for (uint32_t sa : {0u, 255u, 77u}) {
                for (uint32_t da : {0u, 255u, 128u}) {
                    std::vector<uint32_t> src(40), dst(40);
                    for (uint32_t& p : src) p = sa << 24 | (RandomWord(random) & 0xFFFFFF);
                    for (uint32_t& p : dst) p = da << 24 | (RandomWord(random) & 0xFFFFFF);
                    std::vector<uint32_t> expected = dst;
                    kernel.run(scalar, src.data(), expected.data(), 40);
                    kernel.run(*BlendRowsAt(level), src.data(), dst.data(), 40);
                    ASSERT_EQ(dst, expected) << kernel.name << " level " << static_cast<int>(level) << " sa " << sa
                                             << " da " << da;
                }
            }
        }
    }
}

// A block kernel and the row kernel it must match row by row.
struct BlockKernel {
    std::string name;
    std::function<void(const BlendRowKernels&, const BlendBlock&)> block;
    // Run with the scalar table, once per row, to build the expected image.
    std::function<void(const BlendRowKernels&, const uint32_t*, uint32_t*, int)> row;
};

std::vector<BlockKernel> BlockKernels() {
    std::vector<BlockKernel> kernels = {
        {"mixOntoOpaque", [](const BlendRowKernels& k, const BlendBlock& b) { k.mixOntoOpaqueBlock(b); },
         [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.mixOntoOpaque(s, d, n); }},
        {"overBlit", [](const BlendRowKernels& k, const BlendBlock& b) { k.overBlitBlock(b); },
         [](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) { k.overBlit(s, d, n); }},
    };
    // The tints live only as long as this loop, so the closures below must copy them.
    for (const BlendTint& t : {BlendTint{128, 128, 128, 128}, BlendTint{254, 3, 250, 77}}) {
        kernels.push_back({"overBlitTinted", [t](const BlendRowKernels& k, const BlendBlock& b) { k.overBlitTintedBlock(b, t); },
                           [t](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) {
                               k.overBlitTinted(s, d, n, t);
                           }});
        for (AddWeight w : {AddWeight::kPlain, AddWeight::kByAlpha, AddWeight::kTinted, AddWeight::kTintedByAlpha})
            kernels.push_back({"add " + std::to_string(static_cast<int>(w)),
                               [t, w](const BlendRowKernels& k, const BlendBlock& b) { k.addBlock(b, w, t); },
                               [t, w](const BlendRowKernels& k, const uint32_t* s, uint32_t* d, int n) {
                                   k.addRow(s, d, n, w, t);
                               }});
    }
    return kernels;
}

TEST(BlendRowsTest, BlocksMatchThePlainRowsRowByRow) {
    // Blocks of several shapes inside larger images whose rows are further
    // apart than the block is wide, starting at unaligned columns; the
    // pixels around each block must stay as they were.  Rows of one
    // destination alpha (a screen with alpha) alternate with mixed rows, so
    // weights carried from one row to the next are met as well.
    const BlendRowKernels& scalar = *BlendRowsAt(SimdLevel::kScalar);
    platform::RandomGenerator random(13);
    struct Shape {
        // Strides and offsets count pixels. Each shape keeps srcX + width within srcStride and
        // dstX + width within dstStride; a new one must too, or its rows would run into the next.
        int width, height, srcStride, dstStride, srcX, dstX;
    };
    // Wide blocks (from 128 pixels) may go by wider steps than narrow ones.
    const Shape shapes[] = {{64, 64, 64, 800, 0, 3},  {1, 5, 7, 9, 2, 1},       {7, 3, 8, 11, 1, 2},
                            {17, 9, 20, 33, 3, 5},   {70, 4, 75, 101, 5, 30},   {8, 2, 8, 8, 0, 0},
                            {127, 3, 130, 140, 1, 6}, {128, 2, 128, 128, 0, 0}, {135, 4, 140, 150, 3, 7}};
    std::vector<SimdLevel> levels = VectorLevels();
    // The scalar block kernels are checked as well, against the scalar row kernels.
    levels.push_back(SimdLevel::kScalar);
    for (SimdLevel level : levels) {
        for (const BlockKernel& kernel : BlockKernels()) {
            for (const Shape& shape : shapes) {
                // One spare row above the block and one below catch writes outside it vertically.
                const int rowsAround = shape.height + 2;
                std::vector<uint32_t> src(static_cast<size_t>(shape.srcStride) * rowsAround);
                std::vector<uint32_t> dst(static_cast<size_t>(shape.dstStride) * rowsAround);
                for (uint32_t& p : src) {
                    const uint32_t pick = RandomWord(random) % 4;
                    const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : RandomWord(random) & 0xFF;
                    p = a << 24 | (RandomWord(random) & 0xFFFFFF);
                }
                for (size_t i = 0; i < dst.size(); ++i) {
                    // Counted in image rows. The block begins at image row 1, so its first row has
                    // mixed alphas and its second the uniform 0x80.
                    const bool uniformRow = (i / shape.dstStride) % 2 == 0;
                    const uint32_t a = uniformRow ? 0x80 : RandomWord(random) & 0xFF;
                    dst[i] = a << 24 | (RandomWord(random) & 0xFFFFFF);
                }
                std::vector<uint32_t> expected = dst;
                // Skips the spare top row, then moves to the block's column: with stride 20 and
                // srcX 3 the block starts at pixel 23.
                const size_t srcStart = static_cast<size_t>(shape.srcStride) + shape.srcX;
                const size_t dstStart = static_cast<size_t>(shape.dstStride) + shape.dstX;
                for (int r = 0; r < shape.height; ++r)
                    kernel.row(scalar, src.data() + srcStart + static_cast<size_t>(r) * shape.srcStride,
                               expected.data() + dstStart + static_cast<size_t>(r) * shape.dstStride, shape.width);
                const BlendBlock block{src.data() + srcStart,  static_cast<size_t>(shape.srcStride),
                                       dst.data() + dstStart,  static_cast<size_t>(shape.dstStride),
                                       shape.width,            shape.height};
                kernel.block(*BlendRowsAt(level), block);
                ASSERT_EQ(dst, expected) << kernel.name << " level " << static_cast<int>(level) << " width "
                                         << shape.width << " height " << shape.height;
            }
        }
    }
}

TEST(BlendRowsTest, TheChosenLevelIsUsedAndCanBeSwitched) {
    EXPECT_NE(BlendRowsAt(SimdLevel::kScalar), nullptr);
#if defined(__x86_64__)
    // SSE2 belongs to every x86-64 processor, so here its table must exist and the best level must
    // be a vector one.
    EXPECT_NE(BlendRowsAt(SimdLevel::kSse2), nullptr);
    EXPECT_NE(BestSimdLevel(), SimdLevel::kScalar);
#endif
    // UseSimdLevel returns the level that was in use before the call. The next check therefore
    // relies on nothing earlier in the process having left another level selected.
    const SimdLevel before = UseSimdLevel(SimdLevel::kScalar);
    EXPECT_EQ(before, BestSimdLevel());
    EXPECT_EQ(&BlendRows(), BlendRowsAt(SimdLevel::kScalar));
    // This call also restores the level for later code. The checks above are EXPECT, not ASSERT,
    // so a failure there still reaches it.
    EXPECT_EQ(UseSimdLevel(before), SimdLevel::kScalar);
    EXPECT_EQ(&BlendRows(), BlendRowsAt(before));
}

}  // namespace
}  // namespace Pyxa
