/*
 * Checks the video choices in two layers. Plain tests feed tables of inputs to the pure functions,
 * including absent, out-of-range and zero values. The fixture tests write registry values, start
 * the application and compare its fields, or call the setters and look at what was stored and
 * which mode changes were requested.
 */
#include "engine/app/video_settings.h"

#include <gtest/gtest.h>

#include "engine/app/testing/engine_app_fixture.h"

namespace engine_testing {
namespace {

// Indexes 4 and -1 lie outside the table and take the default row.
TEST(VideoSettingsTest, ModeTable) {
    const struct {
        int index;
        int width, height, depth;
    } cases[] = {{0, 640, 480, 16}, {1, 640, 480, 32}, {2, 800, 600, 16}, {3, 800, 600, 32},
                 {4, 640, 480, 32}, {-1, 640, 480, 32}};
    for (const auto& c : cases) {
        const VideoMode mode = VideoModeFor(c.index);
        EXPECT_EQ(mode.width, c.width) << c.index;
        EXPECT_EQ(mode.height, c.height) << c.index;
        EXPECT_EQ(mode.depth, c.depth) << c.index;
    }
}

// 24, 0 and the largest 32-bit value are neither 16 nor 32, so the mode's own depth stands.
TEST(VideoSettingsTest, DepthTable) {
    const struct {
        int modeDepth;
        std::optional<std::uint32_t> stored;
        int depth;
    } cases[] = {{32, 16u, 16}, {32, 24u, 32}, {32, std::nullopt, 32}, {16, 32u, 32}, {16, 0u, 16},
                 {16, 0xFFFFFFFFu, 16}};
    for (const auto& c : cases) EXPECT_EQ(FullscreenDepth(c.modeDepth, c.stored), c.depth);
}

TEST(VideoSettingsTest, ScreenModeAndUpdateInterval) {
    EXPECT_FALSE(WindowedFromScreenMode(std::nullopt));
    EXPECT_TRUE(WindowedFromScreenMode(0u));
    EXPECT_FALSE(WindowedFromScreenMode(1u));
    EXPECT_FALSE(WindowedFromScreenMode(7u));
    EXPECT_EQ(UpdateIntervalFor(125), 8);
    EXPECT_EQ(UpdateIntervalFor(100), 10);
    EXPECT_EQ(UpdateIntervalFor(0), 1000);
}

// 800 x 600 is 4 : 3, so an equal (4 : 3) or narrower (5 : 4) display is not wider.
TEST(VideoSettingsTest, WiderDisplays) {
    EXPECT_TRUE(IsDisplayWiderThan(800, 600, Pyxa::AspectRatio(16, 10)));
    EXPECT_TRUE(IsDisplayWiderThan(800, 600, Pyxa::AspectRatio(16, 9)));
    EXPECT_FALSE(IsDisplayWiderThan(800, 600, Pyxa::AspectRatio(4, 3)));
    EXPECT_FALSE(IsDisplayWiderThan(800, 600, Pyxa::AspectRatio(5, 4)));
    EXPECT_FALSE(IsDisplayWiderThan(800, 600, Pyxa::AspectRatio(0, 0)));
}

class VideoSetupTest : public EngineAppFixture {
protected:
    // An empty result means absent, so a match with 0u proves that a 0 was really stored.
    std::optional<std::uint32_t> AppValue(const char* name) {
        std::uint32_t value = 0;
        if (!app->ReadDword(name, value)) return std::nullopt;
        return value;
    }
};

// StartApp picks mode 3, whose depth is 32, so the 16 can only come from FullscreenBits.
TEST_F(VideoSetupTest, RegistryValuesChooseTheDisplay) {
    app->WriteDword(16, "FullscreenBits");
    WriteFrameworkValue("ScreenMode", 0);
    StartApp();
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->colorDepth, 16);
    EXPECT_TRUE(app->windowed);
    EXPECT_FALSE(app->widescreenCorrection);
    EXPECT_EQ(AppValue("EnableWidescreenAspectRatioCorrection"), 0u);  // stored when absent
    EXPECT_TRUE(app->automatic3D);  // no "Is3D" yet: the preference holds
    EXPECT_EQ(app->registryKey, "Krandell\\Engine Test\\Quaxel");
    EXPECT_EQ(app->productName, "Engine Test");
    EXPECT_EQ(app->cursorNumber, 11);
}

// The fixture prefers 3D, yet the mere presence of Is3D turns automatic3D off; the unusable 24
// leaves mode 3 with its 32 bits.
TEST_F(VideoSetupTest, NoScreenModeStartsFullScreenAndAStored3DChoiceWins) {
    app->WriteDword(24, "FullscreenBits");
    app->WriteDword(5, "EnableWidescreenAspectRatioCorrection");
    WriteFrameworkValue("Is3D", 0);
    StartApp();
    EXPECT_FALSE(app->windowed);
    EXPECT_EQ(app->colorDepth, 32);
    EXPECT_FALSE(app->widescreenCorrection);  // out of range: the default
    EXPECT_FALSE(app->automatic3D);
}

// The first call repeats the current depth and correction, so it stores but requests no mode
// change. The second changes both and must still request just one, with the windowed flag kept
// true.
TEST_F(VideoSetupTest, FullScreenOptionsAreStoredAndReappliedOnlyWhenChanged) {
    WriteFrameworkValue("ScreenMode", 0);
    StartApp();
    app->modeChanges.clear();
    app->SetFullscreenOptions(32, false);
    EXPECT_EQ(AppValue("FullscreenBits"), 32u);
    EXPECT_TRUE(app->modeChanges.empty());
    app->SetFullscreenOptions(16, true);
    EXPECT_EQ(AppValue("FullscreenBits"), 16u);
    EXPECT_EQ(AppValue("EnableWidescreenAspectRatioCorrection"), 1u);
    EXPECT_EQ(app->modeChanges, std::vector<bool>{true});
    EXPECT_EQ(app->colorDepth, 16);
}

// StartApp is not called, so no display exists and the setters return after their registry writes.
TEST_F(VideoSetupTest, SettersBeforeTheDisplayOnlyStore) {
    app->SetFullscreenOptions(16, true);
    app->Enable3D(true);
    EXPECT_EQ(AppValue("FullscreenBits"), 16u);
    EXPECT_EQ(AppValue("AutoEnable3D"), 1u);
    EXPECT_TRUE(app->modeChanges.empty());
}

}  // namespace
}  // namespace engine_testing
