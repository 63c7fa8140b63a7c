#include "framework/assets/image_decode_ahead.h"

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <png.h>

#include <string>
#include <vector>

#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;

// A w x h RGBA PNG with a pattern that depends on seed.
std::vector<std::uint8_t> PatternPng(int w, int h, int seed) {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < w * h; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 7 + seed * 31);
        samples.insert(samples.end(), {v, static_cast<std::uint8_t>(v ^ 0x5A), static_cast<std::uint8_t>(seed),
                                       static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 200)});
    }
    return testing::EncodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, samples);
}

std::vector<std::uint8_t> PatternJ2k(bool jp2, int w, int h) {
    testing::J2kPicture picture;
    picture.x1 = w;
    picture.y1 = h;
    picture.jp2 = jp2;
    picture.colourSpace = OPJ_CLRSPC_SRGB;
    picture.components.resize(4);
    picture.components[3].alpha = true;
    picture.sample = [](int c, int x, int y) { return x * 13 + y * 5 + c * 60; };
    return testing::EncodeJ2k(picture);
}

// What a load gave: the pixels, or why there were none.
struct Loaded {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    LoadError why = LoadError::kNone;
    bool operator==(const Loaded&) const = default;
};

Loaded Load(const std::string& path) {
    Loaded out;
    ImagePtr image = LoadImageFile(path, false, &out.why);
    if (!image) return out;
    out.why = LoadError::kNone;
    out.width = image->GetWidth();
    out.height = image->GetHeight();
    out.pixels.assign(image->GetBits(), image->GetBits() + out.width * out.height);
    return out;
}

// Pictures of every kind a list holds: PNG, codestream, JP2, a damaged
// file and a missing one, and a run of small PNGs.
class DecodeAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.WriteBytes("pics/bank.png", PatternPng(37, 23, 1));
        dir.WriteBytes("pics/back.j2k", PatternJ2k(false, 90, 70));
        dir.WriteBytes("pics/strip.jp2", PatternJ2k(true, 65, 140));
        dir.WriteBytes("pics/damaged.png", std::vector<std::uint8_t>(64, 0x89));
        paths = {dir / "pics/bank.png", dir / "pics/back.j2k", dir / "pics/strip.jp2", dir / "pics/damaged.png",
                 dir / "pics/missing.png"};
        for (int i = 0; i < 24; ++i) {
            const std::string name = "pics/small" + std::to_string(i) + ".png";
            dir.WriteBytes(name, PatternPng(5 + i, 3 + i % 4, i));
            paths.push_back(dir / name);
        }
        // Every file as a plain load gives it, before any decoding ahead.
        for (const std::string& path : paths) expected.push_back(Load(path));
    }

    TempDir dir;
    std::vector<std::string> paths;
    std::vector<Loaded> expected;
};

// Whatever the workers and the window, each load in list order gets what a
// plain load gets (pixels, or the same reason for none), and every listed
// picture is either handed over or left to its load.
TEST_F(DecodeAheadTest, LoadsInListOrderGetWhatPlainLoadsGet) {
    ASSERT_EQ(expected[3].why, LoadError::kDamaged);
    ASSERT_EQ(expected[4].why, LoadError::kMissing);
    const struct {
        int workers, window;
    } cases[] = {{1, 1}, {1, 4}, {3, 1}, {3, 2}, {3, 8}, {6, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE("workers " + std::to_string(c.workers) + ", window " + std::to_string(c.window));
        DecodeAhead ahead(paths, c.workers, c.window);
        ASSERT_TRUE(ahead.IsActive());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(Load(paths[i]), expected[i]) << paths[i];
            // The workers never start a picture more than the window beyond the last one taken.
            EXPECT_LE(ahead.GetCounts().unused, c.window) << paths[i];
        }
        const DecodeAhead::Counts counts = ahead.GetCounts();
        EXPECT_EQ(counts.queued, static_cast<int>(paths.size()));
        EXPECT_EQ(counts.handedOver + counts.leftToLoad, counts.queued);
        EXPECT_LE(counts.waitedFor, counts.handedOver);
        EXPECT_EQ(counts.unused, 0);
    }
}

// Paths match whatever their letter case and separators; a path loaded a
// second time, or one not in the list, is decoded by its load.
TEST_F(DecodeAheadTest, PathsMatchLooselyAndRepeatsDecodeThemselves) {
    std::vector<std::string> listed = {dir / "PICS\\Back.J2K", dir / "pics/bank.png", dir / "pics/bank.png"};
    DecodeAhead ahead(listed, 2, 4);
    EXPECT_EQ(ahead.GetCounts().queued, 2);  // the repeat counted once
    EXPECT_EQ(Load(paths[1]), expected[1]);
    EXPECT_EQ(Load(paths[1]), expected[1]);
    EXPECT_EQ(Load(paths[0]), expected[0]);
    EXPECT_EQ(Load(paths[2]), expected[2]);  // not listed
    const DecodeAhead::Counts counts = ahead.GetCounts();
    EXPECT_EQ(counts.handedOver + counts.leftToLoad, 2);
}

// Without workers nothing is decoded ahead; only one DecodeAhead is active
// at a time; one ended with pictures nobody took frees them and leaves the
// loads to themselves.
TEST_F(DecodeAheadTest, NoWorkersOneActiveAndEndingEarly) {
    {
        DecodeAhead none(paths, 0, 8);
        EXPECT_FALSE(none.IsActive());
        EXPECT_EQ(Load(paths[1]), expected[1]);
        EXPECT_EQ(none.GetCounts().handedOver + none.GetCounts().leftToLoad, 0);
    }
    {
        DecodeAhead first(paths, 2, 40);
        DecodeAhead second(paths, 2, 40);
        EXPECT_TRUE(first.IsActive());
        EXPECT_FALSE(second.IsActive());
        EXPECT_EQ(Load(paths[2]), expected[2]);
        EXPECT_EQ(second.GetCounts().handedOver + second.GetCounts().leftToLoad, 0);
    }
    DecodeAhead later(paths, 1, 2);
    EXPECT_TRUE(later.IsActive());
    EXPECT_EQ(Load(paths[0]), expected[0]);
}

}  // namespace
}  // namespace ImageLib
