/*
 * Drives a flash with a hand-set clock and reads its progress back from the overlay's tint. The
 * fixture makes the white sheet with the clock at 1000, so draw times are 1000 plus the elapsed
 * milliseconds. The cases cover the phase changes, an early stop, phases of length zero and
 * drawing with and without 3D.
 */
#include "engine/effects/flasher.h"

#include <gtest/gtest.h>

#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "platform/clock.h"

namespace {

using engine_testing::OverlayTest;

class FlasherTest : public OverlayTest {
protected:
    FlasherTest() : screen(nullptr), g(&screen) {
        screen.Create(64, 48);
        host.hardware3D = true;
        flasher.MakeWhiteSheet();
    }
    // Transparency in percent, from the tint's alpha.
    int Transparency() const { return 100 - static_cast<int>((flasher.GetTint() >> 24) * 100 / 255); }
    // Moves the clock first, since Draw is what advances the flash.
    int DrawAt(std::uint32_t ms) {
        clock->Set(ms);
        flasher.Draw(g);
        return Transparency();
    }

    platform::ScopedManualClock clock{1000};
    Pyxa::MemoryImage screen;
    Pyxa::Graphics g;
    KrFlasher flasher;
};

TEST_F(FlasherTest, WhiteSheetCoversTheScreenInvisibly) {
    EXPECT_EQ(flasher.GetImageWidth(), 8);
    EXPECT_EQ(flasher.GetImageHeight(), 6);
    EXPECT_EQ(flasher.ScaledWidth(), 800);
    EXPECT_EQ(flasher.ScaledHeight(), 600);
    EXPECT_EQ(flasher.GetTint() >> 24, 0u);
    EXPECT_EQ(PixelAt(flasher, 3, 2), 0xFFFFFFFFu);
    EXPECT_TRUE(flasher.IsIdle());
    EXPECT_EQ(flasher.GetLayer(), 31);
}

// 1501 appears twice because the draw that changes phase leaves the tint alone and restarts the
// timer; only the next draw computes the second phase. That phase lasts 500 / 20 = 25 ms, so 1526
// is still inside it and 1527 ends it.
TEST_F(FlasherTest, TwoPhasesWithPartialPeak) {
    flasher.Start(500, 20, 40);
    struct Step {
        std::uint32_t ms;
        int transparency;
        bool rising;
        bool idle;
    };
    const Step steps[] = {
        {1000, 100, true, false},  // start: invisible
        {1250, 80, true, false},
        {1500, 60, true, false},   // the first phase ends at 100 - peak
        {1501, 60, false, false},  // phase change, second phase of 25 ms
        {1501, 40, false, false},  // the second phase starts at the peak
        {1526, 100, false, false},
        {1527, 100, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        EXPECT_EQ(DrawAt(s.ms), s.transparency);
        EXPECT_EQ(flasher.IsRising(), s.rising);
        EXPECT_EQ(flasher.IsIdle(), s.idle);
    }
}

TEST_F(FlasherTest, FullPeakIsOpaqueThenGoneAtOnce) {
    flasher.Start(500, 20, 100);
    EXPECT_EQ(DrawAt(1500), 0);
    DrawAt(1501);
    EXPECT_EQ(DrawAt(1501), 100);
}

// 250 of 500 ms at peak 100 gives 100 - 250 * 100 / 500 = 50.
TEST_F(FlasherTest, StopEndsAFlashInvisibleMidPhase) {
    flasher.Start(500, 20, 100);
    EXPECT_EQ(DrawAt(1250), 50);
    flasher.Stop();
    EXPECT_TRUE(flasher.IsIdle());
    EXPECT_FALSE(flasher.IsRising());
    EXPECT_EQ(Transparency(), 100);
}

TEST_F(FlasherTest, ZeroLengthPhasesEndAtOnce) {
    struct Case {
        std::uint32_t duration;
        int divisor;
    };
    // 10 / 20 truncates to 0, and divisors of 0 or less give 0 as well.
    for (const Case& c : {Case{0, 20}, Case{10, 20}, Case{500, 0}, Case{500, -3}}) {
        SCOPED_TRACE(c.duration);
        flasher.Start(c.duration, c.divisor, 100);
        DrawAt(1000 + c.duration + 1);  // the first phase ends
        EXPECT_FALSE(flasher.IsRising());
        EXPECT_EQ(flasher.PhaseDuration(), 0u);
        DrawAt(1000 + c.duration + 1);  // the empty second phase ends without a division
        EXPECT_TRUE(flasher.IsIdle());
        // Each case counts from 1000, so the clock goes back before the next Start.
        clock->Set(1000);
    }
}

TEST_F(FlasherTest, DrawsOnEitherDisplay) {
    for (const bool hardware3D : {true, false}) {
        // A fresh target each pass keeps the white of the first from passing for the second.
        Pyxa::MemoryImage target(nullptr);
        target.Create(64, 48);
        Pyxa::Graphics g(&target);
        host.hardware3D = hardware3D;
        clock->Set(1000);
        flasher.Start(100, 10, 100);
        // Elapsed time equal to the duration still belongs to the first phase, so 100 of 100 ms
        // shows the peak.
        clock->Set(1100);  // fully opaque white
        flasher.Draw(g);
        EXPECT_GE(target.GetBits()[0] & 0xFF, 0xF0u) << "3D " << hardware3D;
        EXPECT_EQ(Transparency(), 0);
    }
}

}  // namespace
