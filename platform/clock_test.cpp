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

}  // namespace
}  // namespace platform
