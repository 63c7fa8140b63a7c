/*
 * Checks the first state of the process-wide objects and that the engine's event codes do not
 * collide.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/overlays/engine_startup_objects.h"
#include "engine/overlays/screen_shake.h"
#include "foundation/app/startup_objects.h"

namespace {

TEST(EngineStartupObjectsTest, ExistBeforeMainInTheirFirstState) {
    EXPECT_EQ(DialogMouseOverlay().GetLayer(), 31);
    EXPECT_FALSE(DialogMouseOverlay().IsShown());
    EXPECT_EQ(DefaultTransformList().Count(), 0);
    EXPECT_EQ(DefaultLightingList().Count(), 0);
    EXPECT_FALSE(TheScreenShake().IsActive());
    EXPECT_EQ(TheScreenShake().Offset(), (KrPoint{0, 0}));
}

TEST(EngineStartupObjectsTest, EventCodesAreDistinctAndAtLeast2048) {
    // A set drops duplicates, so five entries prove that all five codes differ.
    const std::set<int> codes = {Kr::FaderEventCode(), Kr::OverlayEventCode(0), Kr::OverlayEventCode(1),
                                 KrTransform::ChangedCode(), KrLightingEffect::ChangedCode()};
    EXPECT_EQ(codes.size(), 5u);
    // The set is sorted, so testing its first element covers the rest.
    EXPECT_GE(*codes.begin(), 2048);
}

}  // namespace
