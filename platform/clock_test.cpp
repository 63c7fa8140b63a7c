#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Clock, RealClockMovesForwardAcrossASleep) {
    std::uint32_t before = GetTickCount();
    Sleep(5);
    EXPECT_GE(static_cast<std::uint32_t>(GetTickCount() - before), 4u);
}

TEST(Clock, ManualClockIsDrivenByTheTestAndWraps) {
    ScopedManualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    Sleep(0x20);  // never blocks: advances the clock
    EXPECT_EQ(GetTickCount(), 0x10u);
    clock->Set(500);
    EXPECT_EQ(GetTickCount(), 500u);
}

// Two readings are ordered by their distance, wherever they stand: also
// across half the range, where their signed values change sign, and across
// the wrap, where their unsigned values start again from 0.
TEST(Clock, TickNotBeforeHoldsAcrossHalfTheRangeAndTheWrap) {
    struct Case {
        std::uint32_t tick, other;
        bool notBefore;
    } cases[] = {
        {1000, 1000, true},
        {1001, 1000, true},
        {999, 1000, false},
        {0x80000005u, 0x7FFFFFFBu, true},
        {0x7FFFFFFBu, 0x80000005u, false},
        {5, 0xFFFFFFFBu, true},
        {0xFFFFFFFBu, 5, false},
        {0x7FFFFFFFu, 0, true},   // the farthest ahead
        {0x80000000u, 0, false},  // half the range ahead reads as behind
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TickNotBefore(c.tick, c.other), c.notBefore) << c.tick << " against " << c.other;
    }
}

}  // namespace
}  // namespace platform
