/*
 * Checks that each set of row kernels leaves the same pixels, bit for bit, as the scalar set,
 * which serves as the reference. The tests climb from channel arithmetic and in-place blends
 * through bilinear sampling and the kernels that sample, modulate and blend in one pass to whole
 * triangles drawn by the rasteriser. Each one builds random pixels from a fixed seed, gives the
 * reference and the tested kernel equal copies of the target, and compares entire buffers, so a
 * stray write fails as well as a wrong colour. The triangle test also switches the process-wide
 * span level and must put it back at its end.
 */
#include "platform/d3d_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/d3d_raster.h"

namespace {

using platform::d3d::SpanKernels;
using platform::d3d::SpanKernelsAt;
using platform::d3d::SpanLevel;

// The vector levels this build and processor run.
std::vector<SpanLevel> VectorLevels() {
    // Asking for a level that cannot run yields null, so such levels are left out here. The list
    // may come back empty; tests that loop over it then compare nothing and pass.
    std::vector<SpanLevel> levels;
    for (SpanLevel level : {SpanLevel::kSse2, SpanLevel::kAvx2})
        if (SpanKernelsAt(level) != nullptr) levels.push_back(level);
    return levels;
}

// Pixels whose alphas favour the special values 0 and 255.
std::uint32_t RandomPixel(std::mt19937& random) {
    // Two numbers are drawn per pixel: the first is the pixel, the second picks its alpha. About a
    // quarter of the pixels become clear, a quarter opaque, and the rest keep a random alpha.
    // Changing the number of draws changes all later data of a seeded test.
    std::uint32_t p = random();
    switch (random() % 4) {
        case 0: return p & 0xFFFFFF;
        case 1: return p | 0xFF000000u;
        default: return p;
    }
}

std::vector<std::uint32_t> RandomPixels(std::mt19937& random, int n) {
    // With n 0 the vector is empty, which gives the kernels a row of no pixels to leave alone.
    std::vector<std::uint32_t> out(static_cast<size_t>(n));
    for (auto& p : out) p = RandomPixel(random);
    return out;
}

// An A8R8G8B8 texture over side x side texels.
platform::d3d::RasterTexture SquareSpanTexture(const std::vector<std::uint32_t>& texels, int side) {
    // The texture borrows the texels without copying them, so the vector must outlive the texture
    // and must not be resized while it is in use. The pitch is in bytes: 16 texels a side give 64.
    platform::d3d::RasterTexture texture;
    texture.pixels = reinterpret_cast<const std::uint8_t*>(texels.data());
    texture.pitch = side * 4;
    texture.width = texture.height = side;
    texture.texelFormat = platform::d3d::TexelFormat::kA8R8G8B8;
    return texture;
}

// A side x side X8R8G8B8 target with the given clip; its pixels are set by
// the caller.
platform::d3d::RasterTarget SquareTarget32(int side, RECT clip) {
    // The pixel pointer is left for the caller, which lets one target be pointed at different
    // buffers in turn. The masks put red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    platform::d3d::RasterTarget target;
    target.pitch = side * 4;
    target.width = target.height = side;
    target.format.flags = DDPF_RGB;
    target.format.bitCount = 32;
    target.format.redMask = 0xFF0000, target.format.greenMask = 0xFF00, target.format.blueMask = 0xFF;
    target.clip = clip;
    return target;
}

TEST(D3DSpans, PlainChannelHelpersKeepFullMultipliers) {
    // Multiplying by 255 and dividing again must give back every channel value. A plain shift by
    // eight would not do: 255 x 255 = 65025, and 65025 >> 8 is 254. The factor 0x01010101 copies c
    // into all four channels, so 0x12 becomes 0x12121212 and each channel is tested at once.
    for (std::uint32_t c = 0; c < 256; ++c) {
        EXPECT_EQ(platform::d3d::span_pixel::Div255(c * 255), c);
        EXPECT_EQ(platform::d3d::span_pixel::Modulate(c * 0x01010101u, 0xFFFFFFFFu), c * 0x01010101u);
    }
}

TEST(D3DSpans, VectorBlendsAndModulationMatchThePlainForms) {
    // The scalar kernels are the reference, and their pointer is used without a null check, so
    // that level must exist in every build.
    const SpanKernels& plain = *SpanKernelsAt(SpanLevel::kScalar);
    std::mt19937 random(7);
    for (SpanLevel level : VectorLevels()) {
        const SpanKernels& fast = *SpanKernelsAt(level);
        // Lengths 0 to 9 cover rows shorter than a vector, exactly one vector of four or eight
        // pixels, and one pixel more or less. The longer ones run through several vectors, and 17,
        // 31 and 101 leave a remainder.
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 31, 64, 101}) {
            const std::vector<std::uint32_t> src = RandomPixels(random, n);
            const std::vector<std::uint32_t> dst = RandomPixels(random, n);
            for (bool byAlpha : {false, true}) {
                // The kernels blend into the target in place, so both copies must start from the
                // same background and be made afresh for each comparison.
                std::vector<std::uint32_t> a = dst, b = dst;
                plain.addRow(src.data(), a.data(), n, byAlpha);
                fast.addRow(src.data(), b.data(), n, byAlpha);
                EXPECT_EQ(a, b) << "add, level " << static_cast<int>(level) << ", n " << n;
            }
            std::vector<std::uint32_t> a = dst, b = dst;
            plain.overRow(src.data(), a.data(), n);
            fast.overRow(src.data(), b.data(), n);
            EXPECT_EQ(a, b) << "over, level " << static_cast<int>(level) << ", n " << n;
            // Runs of opaque and clear pixels (taken whole by the vector
            // forms), one pixel neither.
            for (const std::uint32_t alpha : {0xFF000000u, 0u, 1u}) {
                std::vector<std::uint32_t> run = src;
                // For alpha 1 the lowest alpha bit decides the whole alpha: 0x1000000 x 0xFF is
                // 0xFF000000, so a pixel with alpha 0x81 becomes opaque and one with 0x80 clear.
                // That mixes the two kinds within a vector, while the other two alphas make the
                // whole row alike.
                for (std::uint32_t& p : run) p = (p & 0xFFFFFF) | (alpha == 1 ? (p & 0x1000000u) * 0xFF : alpha);
                // The first round, at -1, leaves the run as it is; the next ones alter pixel 3 and
                // then pixel 7, where the row is long enough. These are the last lanes of the
                // first and second group of four, so a test for a uniform vector that overlooked
                // its last lane would show.
                for (int other = -1; other < std::min(n, 9); other += 4) {
                    // Flipping this bit turns alpha 0xFF into 0xBF and 0 into 0x40, neither opaque
                    // nor clear. The run is not reset between rounds, so in the last round pixels
                    // 3 and 7 are both altered.
                    if (other >= 0) run[static_cast<size_t>(other)] ^= 0x40000000u;
                    a = dst, b = dst;
                    plain.overRow(run.data(), a.data(), n);
                    fast.overRow(run.data(), b.data(), n);
                    EXPECT_EQ(a, b) << "over of alpha " << std::hex << alpha << ", level " << std::dec
                                    << static_cast<int>(level) << ", n " << n;
                }
            }
            // The multipliers cover no change at all, a change of alpha alone, everything to zero,
            // and a different factor for each colour channel, which would expose swapped channels.
            // The last is random, drawn anew for each length.
            for (std::uint32_t m : {0xFFFFFFFFu, 0x80FFFFFFu, 0x00000000u, 0xFF102030u, static_cast<std::uint32_t>(random())}) {
                a = src, b = src;
                plain.modulate(a.data(), n, m);
                fast.modulate(b.data(), n, m);
                EXPECT_EQ(a, b) << "modulate " << std::hex << m << ", n " << std::dec << n;
            }
        }
    }
}

TEST(D3DSpans, VectorBilinearSamplingMatchesThePlainForm) {
    // Positions and steps are 16.16 fixed point in texels, so 0x10000 is one texel a pixel and
    // 0x8000 half a texel. The pitch is counted in texels here and may exceed the width, as with
    // 33 texels in rows of 40.
    struct Case {
        int width, height, pitchWords;
        std::int32_t u, v, du, dv;
        int n;
    };
    // Walks inside, across and beyond the edges, up and down, steep and shallow.
    const Case cases[] = {
        {16, 16, 16, 0x8000, 0x8000, 0x10000, 0, 16},
        {16, 16, 16, 3 << 16, 5 << 16, 0xB4F2, 0x3A11, 21},
        {16, 16, 16, 15 << 16, 2 << 16, -0x9E37, 0x7F4A, 19},
        {33, 7, 40, -5 << 16, -3 << 16, 0x2F000, 0x12345, 30},
        {1, 1, 1, 0x1234, 0x5678, 0x4321, -0x1111, 9},
        {5, 9, 8, 1 << 20, -(1 << 20), -0x30000, 0x28000, 64},
        {32, 32, 32, 0x7FFF, 0x8001, 0xFF, 0x101, 200},
        {16, 16, 16, 8 << 16, 8 << 16, 0, 0, 5},
    };
    const SpanKernels& plain = *SpanKernelsAt(SpanLevel::kScalar);
    std::mt19937 random(11);
    for (SpanLevel level : VectorLevels()) {
        const SpanKernels& fast = *SpanKernelsAt(level);
        for (const Case& c : cases) {
            // The columns between width and pitch are filled with random pixels too, so a kernel
            // that reads past the width instead of clamping picks up foreign colours and differs
            // from the reference.
            const std::vector<std::uint32_t> texels = RandomPixels(random, c.pitchWords * c.height);
            const platform::d3d::Texture8888 t{reinterpret_cast<const std::uint8_t*>(texels.data()), c.pitchWords * 4,
                                               c.width, c.height};
            // The vector kernels keep positions in 32-bit lanes, so a walk has to pass this check
            // before it may be handed to them. A new case that breaks the rule stops the test here
            // rather than failing as a colour mismatch.
            ASSERT_TRUE(platform::d3d::SpanFitsInt32(c.u, c.du, c.n) && platform::d3d::SpanFitsInt32(c.v, c.dv, c.n));
            // One element more than the span holds a marker. A kernel that stores a full vector at
            // the end of the span would overwrite it.
            std::vector<std::uint32_t> a(static_cast<size_t>(c.n) + 1, 0xDEADBEEF), b = a;
            plain.sampleLinear8888(t, c.u, c.v, c.du, c.dv, c.n, a.data());
            fast.sampleLinear8888(t, c.u, c.v, c.du, c.dv, c.n, b.data());
            EXPECT_EQ(a, b) << "level " << static_cast<int>(level) << ", texture " << c.width << " x " << c.height;
            EXPECT_EQ(b.back(), 0xDEADBEEF) << "wrote past the span";
        }
    }
}

// The one-pass kernels leave what sampling, modulating and blending in three
// passes leave, at every level (the plain one too): rows of one walk or of
// two side by side, of every length around the vector widths, from
// unaligned starts, on textures down to a single texel.
TEST(D3DSpans, OnePassRowsMatchSamplingModulatingAndBlending) {
    using platform::d3d::TexelRow;
    // A row may consist of two walks side by side, each with its own start and steps.
    struct Case {
        int width, height, pitchWords;
        TexelRow::Walk first, second;
    };
    const Case cases[] = {
        {16, 16, 16, {0x8000, 0x8000, 0x10000, 0}, {0x28000, 0x48000, 0x10000, 0}},
        {16, 16, 16, {3 << 16, 5 << 16, 0xB4F2, 0x3A11}, {12 << 16, 3 << 16, -0x9E37, 0x7F4A}},
        {32, 32, 36, {-5 << 16, 40 << 16, 0x2F000, -0x12345}, {0x7FFF, 0x8001, 0xFF, 0x101}},
        {7, 5, 8, {-(3 << 16), -(2 << 16), 0x9000, 0x6000}, {9 << 16, 7 << 16, -0x5000, -0x7000}},
        {2, 2, 2, {0x1234, 0x15678, 0x4321, -0x1111}, {-0x8000, 0x28000, 0x3000, -0x2000}},
        {1, 6, 1, {0x1234, 0x5678, 0x4321, 0x7111}, {0, 0, 0, 0}},
        {6, 1, 8, {0x31234, 0x5678, -0x4321, 0x1111}, {0, 0, 0x2000, 0}},
        {1, 1, 1, {0, 0, 0x10000, 0x10000}, {0x8000, 0x8000, 0, 0}},
        // Level walks of at most a texel a pixel, read as row windows when
        // the row has one part: across both ends of a row and beyond the
        // top and the bottom row.
        {16, 4, 16, {-(3 << 16) + 0x1234, 0x18000, 0x9000, 0}, {5 << 16, 0x8000, 0x10000, 0}},
        {20, 6, 24, {12 << 16, -(2 << 16), 0x10000, 0}, {3 << 16, 9 << 16, 0x7FFF, 0}},
        {40, 3, 40, {0x123456, 0x20000, 0xC000, 0}, {37 << 16, 0x9000, 0, 0}},
        {17, 2, 20, {0x8000, 0x8000, 0x4000, 0}, {16 << 16, 0x17FFF, 0x2000, 0}},
        // The same backwards.
        {16, 4, 16, {(18 << 16) + 0x1234, 0x18000, -0x9000, 0}, {5 << 16, 0x8000, -0x10000, 0}},
        {40, 3, 40, {0x123456, -0x20000, -0x10000, 0}, {3 << 16, 0x28000, -0x8001, 0}},
    };
    const SpanKernels& plain = *SpanKernelsAt(SpanLevel::kScalar);
    // The scalar level goes first in the list, because its one-pass kernels are separate entry
    // points and must also agree with the three separate passes.
    std::vector<SpanLevel> levels = VectorLevels();
    levels.insert(levels.begin(), SpanLevel::kScalar);
    std::mt19937 random(13);
    constexpr int kGuard = 4;
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> texels = RandomPixels(random, c.pitchWords * c.height);
        const platform::d3d::Texture8888 t{reinterpret_cast<const std::uint8_t*>(texels.data()), c.pitchWords * 4,
                                           c.width, c.height};
        for (int n : {0, 1, 2, 5, 7, 8, 9, 15, 16, 17, 33}) {
            // The first split pixels follow the first walk and the rest the second. Splits of 0
            // and n leave one part empty; for n 5 the splits are 0, 1, 4 and 5, so the seam falls
            // inside a vector. With n 0 the value n - 1 is negative and is skipped.
            for (int split : {0, n / 3, n - 1, n}) {
                if (split < 0) continue;
                TexelRow row;
                row.walks[0] = c.first;
                row.walks[1] = c.second;
                row.split = split;
                row.n = n;
                for (std::uint32_t m : {0xFFFFFFFFu, 0x80FFFFFFu, 0xC0408020u}) {
                    // The three passes, by the plain kernels.
                    std::vector<std::uint32_t> source(static_cast<size_t>(n) + 1);
                    // The second walk's u and v belong to the pixel at the split, not to the first
                    // pixel of the row, so its samples start at source + split without any
                    // advance. The spare element of source keeps that address valid as a pointer
                    // even for an empty row.
                    plain.sampleLinear8888(t, c.first.u, c.first.v, c.first.du, c.first.dv, split, source.data());
                    plain.sampleLinear8888(t, c.second.u, c.second.v, c.second.du, c.second.dv, n - split,
                                           source.data() + split);
                    // Modulation runs once over the joined row, as the same multipliers apply to
                    // both parts.
                    plain.modulate(source.data(), n, m);
                    for (int offset : {0, 1, 3}) {
                        // The row starts kGuard + offset pixels into the buffer and leaves kGuard
                        // pixels behind it. For n 5 and offset 3 the buffer has 16 pixels, of
                        // which 7 to 11 belong to the row.
                        const std::vector<std::uint32_t> background = RandomPixels(random, n + offset + 2 * kGuard);
                        // Blend 0 adds the source as it is, 1 adds it scaled by its alpha, and 2
                        // lays it over the target by its alpha.
                        for (int blend = 0; blend < 3; ++blend) {
                            std::vector<std::uint32_t> expected = background;
                            std::uint32_t* e = expected.data() + kGuard + offset;
                            if (blend == 2)
                                plain.overRow(source.data(), e, n);
                            else
                                plain.addRow(source.data(), e, n, blend == 1);
                            for (SpanLevel level : levels) {
                                const SpanKernels& k = *SpanKernelsAt(level);
                                std::vector<std::uint32_t> got = background;
                                std::uint32_t* g = got.data() + kGuard + offset;
                                if (blend == 2)
                                    k.sampleOverRow8888(t, row, m, g);
                                else
                                    k.sampleAddRow8888(t, row, m, blend == 1, g);
                                // Whole buffers are compared, so the guard pixels on both sides
                                // must still hold the background. The first mismatch ends the
                                // test, which keeps one fault from being reported for thousands of
                                // combinations.
                                ASSERT_EQ(expected, got)
                                    << "level " << static_cast<int>(level) << ", texture " << c.width << " x "
                                    << c.height << ", n " << n << ", split " << split << ", offset " << offset
                                    << ", blend " << blend << ", multipliers " << std::hex << m;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(D3DSpans, ShapeRowsMatchTheRowKernelRowByRow) {
    using platform::d3d::TexelRow;
    using platform::d3d::TexelRows;
    // A shape shares one pair of steps among all its rows; the rows differ in start, length and
    // place in the target.
    struct Case {
        int width, height, pitchWords;
        std::int32_t u, v, du, dv;  // the first row's start and the shape's steps
        std::int32_t rowU, rowV;    // the start's step from row to row
    };
    const Case cases[] = {
        // Level walks read as row windows, forwards and backwards, across both
        // ends of the texture.
        {16, 16, 16, -(2 << 16), 0x8000, 0x10000, 0, 0x3000, 0x9000},
        {20, 6, 24, 0x1234, -(1 << 16), 0x7FFF, 0, -0x2000, 0x10000},
        {16, 16, 16, 19 << 16, 0x8000, -0x10000, 0, -0x3000, 0x9000},
        {20, 6, 24, 0x51234, -(1 << 16), -0x7FFF, 0, 0x22000, 0x10000},
        {40, 3, 40, 20 << 16, 0x20000, -0xC000, 0, -0x10000, 0x100},
        // Slanted and rotated walks, read pair by pair.
        {16, 16, 16, 3 << 16, 5 << 16, 0xB4F2, 0x3A11, -0x3A11, 0xB4F2},
        {7, 5, 8, -(3 << 16), -(2 << 16), 0x9000, 0x6000, 0x5000, -0x7000},
        {32, 32, 36, 0x7FFF, 40 << 16, 0x2F000, -0x12345, 0x100, 0x20000},
        // Textures too small for texel pairs.
        {1, 6, 1, 0x1234, 0x5678, 0x4321, 0x7111, 0x800, 0x8000},
        {6, 1, 8, 0x31234, 0x5678, -0x4321, 0x1111, 0, 0},
    };
    // Row lengths around the vector widths (every part of a vector, and
    // every overlap of a row's last vector with the one before it), empty
    // rows among them, and starts on every alignment.
    const int lengths[] = {1, 3, 4, 5, 7, 8, 9, 0, 15, 16, 17, 2, 31, 33, 6, 10, 11, 12, 13, 14, 23, 25};
    // There is one row for each entry of lengths, so kRows must grow with that list. The longest
    // row, 33 pixels, begins at most 10 pixels in and ends by 43, inside the pitch of 48, so rows
    // cannot overlap and background remains between them.
    constexpr int kPitch = 48, kRows = 22;
    std::vector<SpanLevel> levels = VectorLevels();
    levels.insert(levels.begin(), SpanLevel::kScalar);
    const SpanKernels& plain = *SpanKernelsAt(SpanLevel::kScalar);
    std::mt19937 random(29);
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> texels = RandomPixels(random, c.pitchWords * c.height);
        const platform::d3d::Texture8888 t{reinterpret_cast<const std::uint8_t*>(texels.data()), c.pitchWords * 4,
                                           c.width, c.height};
        const std::vector<std::uint32_t> background = RandomPixels(random, kPitch * kRows);
        // Counts below kRows use the first rows of the same layout, and the buffer past them must
        // stay background.
        for (int count : {1, 2, kRows}) {
            for (std::uint32_t m : {0xFFFFFFFFu, 0xC0408020u}) {
                for (int blend = 0; blend < 3; ++blend) {
                    // The rows one by one, by the plain row kernel.
                    std::vector<std::uint32_t> expected = background;
                    // The shape is built once with no targets set. The rows' dst pointers depend
                    // on the buffer of the level under test and are filled in later from the
                    // offsets.
                    std::vector<TexelRows::Row> shape;
                    std::vector<int> offsets;
                    for (int r = 0; r < count; ++r) {
                        TexelRows::Row row;
                        row.n = lengths[r];
                        // Each row's start is computed from the first one instead of being taken
                        // from where the previous row ended, so the rows' differing lengths have
                        // no effect on it.
                        row.u = c.u + r * c.rowU;
                        row.v = c.v + r * c.rowV;
                        // The starts run 0, 5, 10, 4, 9, 3 and so on, reaching every value from 0
                        // to 10 within eleven rows, so neighbouring rows differ in alignment.
                        const int x = (r * 5) % 11;
                        offsets.push_back(r * kPitch + x);
                        shape.push_back(row);
                        TexelRow one;
                        one.walks[0] = TexelRow::Walk{row.u, row.v, c.du, c.dv};
                        // With the split at the end the whole row belongs to the first walk, and
                        // the second walk has no pixels.
                        one.split = one.n = row.n;
                        std::uint32_t* e = expected.data() + r * kPitch + x;
                        if (blend == 2)
                            plain.sampleOverRow8888(t, one, m, e);
                        else
                            plain.sampleAddRow8888(t, one, m, blend == 1, e);
                    }
                    for (SpanLevel level : levels) {
                        std::vector<std::uint32_t> got = background;
                        // Each level works on its own copy of the rows, whose pointers lead into
                        // its own target buffer.
                        std::vector<TexelRows::Row> placed = shape;
                        for (int r = 0; r < count; ++r) placed[r].dst = got.data() + offsets[r];
                        // This holds a pointer into placed, which therefore must stay alive and
                        // unresized until the kernel returns.
                        const TexelRows rows{placed.data(), count, c.du, c.dv};
                        const SpanKernels& k = *SpanKernelsAt(level);
                        if (blend == 2)
                            k.sampleOverRows8888(t, rows, m);
                        else
                            k.sampleAddRows8888(t, rows, m, blend == 1);
                        ASSERT_EQ(expected, got) << "level " << static_cast<int>(level) << ", texture " << c.width
                                                 << " x " << c.height << ", rows " << count << ", blend " << blend
                                                 << ", multipliers " << std::hex << m;
                    }
                }
            }
        }
    }
}

TEST(D3DSpans, WalksBeyondTheVectorRangeAreRefused) {
    using platform::d3d::SpanFitsInt32;
    // The check takes the start, the step and the number of pixels: 256 steps of 0x10000 reach
    // 2^24, well within range.
    EXPECT_TRUE(SpanFitsInt32(0, 0x10000, 256));
    // A start of 2^31 is one more than a signed 32-bit value can hold, so it is refused even
    // though the walk stands still.
    EXPECT_FALSE(SpanFitsInt32(std::int64_t{1} << 31, 0, 4));
    // The start is harmless but the walk is not: 256 steps of 2^24 come to 2^32. The arguments are
    // 64-bit, so the check can see such values before they wrap.
    EXPECT_FALSE(SpanFitsInt32(0, std::int64_t{1} << 24, 256));
    // The accepted range is narrower than the 32-bit type: -2^30 would fit, yet it is refused even
    // for one pixel without a step.
    EXPECT_FALSE(SpanFitsInt32(-(std::int64_t{1} << 30), 0, 1));
}

// Whole triangles: the device's drawing at every vector level leaves the same
// target as the plain kernels, for every blend and modulation the particles
// and sprites use.
TEST(D3DSpans, TrianglesDrawTheSamePixelsAtEveryLevel) {
    using namespace platform::d3d;
    constexpr int kSide = 64;
    std::mt19937 random(3);
    std::vector<std::uint32_t> texels = RandomPixels(random, 16 * 16);
    const platform::d3d::RasterTexture texture = SquareSpanTexture(texels, 16);
    // The clip lies inside the target, with right and bottom exclusive: columns 2 to 62 and rows 3
    // to 59 may change. As the vertices reach ten pixels past the target, triangles get cut on all
    // sides.
    platform::d3d::RasterTarget target = SquareTarget32(kSide, RECT{2, 3, kSide - 1, kSide - 4});
    const std::vector<std::uint32_t> background = RandomPixels(random, kSide * kSide);

    struct Blend {
        bool blend;
        std::uint32_t source, dest;
    };
    const Blend blends[] = {{true, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                            {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                            {true, D3DBLEND_ONE, D3DBLEND_ONE},
                            {false, D3DBLEND_ONE, D3DBLEND_ZERO}};
    // Each call advances the shared generator, so a vertex has to be made once and reused for both
    // drawings. Texture coordinates run from -0.3 to 1.3, beyond the texture on both sides.
    const auto vertex = [&](std::uint32_t colour) {
        D3DScreenVertex v;
        v.x = static_cast<float>(std::uniform_real_distribution<>(-10, kSide + 10)(random));
        v.y = static_cast<float>(std::uniform_real_distribution<>(-10, kSide + 10)(random));
        v.u = static_cast<float>(std::uniform_real_distribution<>(-0.3, 1.3)(random));
        v.v = static_cast<float>(std::uniform_real_distribution<>(-0.3, 1.3)(random));
        v.diffuse = colour;
        return v;
    };
    // The level is shared state that outlives the test, so the previous one is kept for restoring.
    // The checks in the loops below are of the kind that carries on after a failure, so the
    // restoring line at the end is still reached.
    const SpanLevel before = UseSpanLevel(SpanLevel::kScalar);
    for (SpanLevel level : VectorLevels()) {
        for (const Blend& b : blends) {
            for (bool linear : {true, false}) {
                RasterState state;
                state.texture = &texture;
                state.linear = linear;
                state.modulateAlpha = true;
                state.blend = b.blend;
                state.sourceBlend = b.source;
                state.destBlend = b.dest;
                for (std::uint32_t colour : {0xFFFFFFFFu, 0x80FFFFFFu, 0xC0408020u}) {
                    std::vector<std::uint32_t> plain = background, fast = background;
                    for (int k = 0; k < 12; ++k) {
                        // All three corners carry the same colour, so the diffuse colour is
                        // constant over the triangle and becomes a single multiplier.
                        const D3DScreenVertex v[3] = {vertex(colour), vertex(colour), vertex(colour)};
                        // The level is set right before each drawing, as the two targets take
                        // turns and RasterTriangle has no argument for it. Twelve triangles pile
                        // up in each buffer, so the blends also work on pixels that were already
                        // blended.
                        UseSpanLevel(SpanLevel::kScalar);
                        target.pixels = reinterpret_cast<std::uint8_t*>(plain.data());
                        RasterTriangle(target, state, v[0], v[1], v[2]);
                        UseSpanLevel(level);
                        target.pixels = reinterpret_cast<std::uint8_t*>(fast.data());
                        RasterTriangle(target, state, v[0], v[1], v[2]);
                    }
                    EXPECT_EQ(plain, fast) << "level " << static_cast<int>(level) << ", blend " << b.source << "/"
                                           << b.dest << ", linear " << linear << ", colour " << std::hex << colour;
                    // Two buffers that nobody drew into would also be equal; this makes sure that
                    // the triangles really changed the target.
                    EXPECT_NE(plain, background);
                }
            }
        }
    }
    UseSpanLevel(before);
}

}  // namespace
