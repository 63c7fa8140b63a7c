// AspectRatio, Buffer and CriticalSection.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "framework/base/aspect_ratio.h"
#include "framework/base/buffer.h"
#include "framework/base/critical_section.h"

namespace Pyxa {
namespace {

TEST(AspectRatioTest, DefaultIsOneToOne) {
    const AspectRatio r;
    EXPECT_EQ(r.numerator, 1);
    EXPECT_EQ(r.denominator, 1);
}

TEST(AspectRatioTest, SetReducesByTheGreatestCommonDivisor) {
    // Each row gives the input pair and the pair expected after reduction: 800:600 shares the
    // divisor 200 and becomes 4:3. With one side zero the other is the divisor, so 0:5 becomes 0:1
    // and 5:0 becomes 1:0.
    struct Case {
        int num, den, expectedNum, expectedDen;
    } cases[] = {
        {8, 6, 4, 3}, {0, 5, 0, 1}, {5, 0, 1, 0}, {3, 3, 1, 1}, {800, 600, 4, 3}, {1280, 720, 16, 9}, {7, 5, 7, 5},
        {0, 0, 0, 0},  // no divisor to reduce by: kept as given, no division by zero
    };
    for (const Case& c : cases) {
        AspectRatio r;
        r.Set(c.num, c.den);
        EXPECT_EQ(r.numerator, c.expectedNum) << c.num << ":" << c.den;
        EXPECT_EQ(r.denominator, c.expectedDen) << c.num << ":" << c.den;
        // The constructor has to reduce the same way as Set.
        const AspectRatio built(c.num, c.den);
        EXPECT_EQ(built.numerator, c.expectedNum);
        EXPECT_EQ(built.denominator, c.expectedDen);
    }
}

TEST(BufferTest, NewBufferIsEmpty) {
    const Buffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetByteLength(), 0);
}

TEST(BufferTest, ByteLengthRoundsBitsUp) {
    Buffer b;
    // The length comes from bitLength alone: bytes is still empty here, yet 9 bits need 2 bytes.
    b.bitLength = 9;
    EXPECT_EQ(b.GetByteLength(), 2);
    b.bitLength = 8;
    EXPECT_EQ(b.GetByteLength(), 1);
    b.bytes.push_back(7);
    EXPECT_EQ(b.GetData()[0], 7);
}

// Whether a second thread gets into the section (it would wait while the
// section is held).
bool AnotherThreadCanEnter(CriticalSection& section) {
    bool entered = false;
    std::thread other([&] {
        CriticalSectionGuard guard(&section);
        entered = true;
    });
    // Joining before the read makes the other thread's write to entered visible here. If the
    // section were still held, the join would not return, so a failure shows as a hang rather than
    // as false.
    other.join();
    return entered;
}

TEST(CriticalSectionTest, IsReentrantAndFreedByItsGuards) {
    CriticalSection section;
    {
        CriticalSectionGuard outer(&section);
        CriticalSectionGuard inner(&section);  // the same thread enters again
    }
    // Both guards are gone by now; each entry needs its own leave before another thread gets in.
    EXPECT_TRUE(AnotherThreadCanEnter(section));
}

TEST(CriticalSectionTest, GuardLeavesWhenAnExceptionPasses) {
    CriticalSection section;
    try {
        CriticalSectionGuard guard(&section);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    // Unwinding destroys the guard before the handler runs, so the section is expected to be free
    // here.
    EXPECT_TRUE(AnotherThreadCanEnter(section));
}

}  // namespace
}  // namespace Pyxa
