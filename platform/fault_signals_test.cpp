/*
 * Checks the order in which catchers are asked and what a real fault does. The first two tests
 * give made-up faults to DispatchFault and count the calls through Record; the last two write to
 * an unmapped address inside a death test, so only the child process ends.
 */
#include "platform/fault_signals.h"

#include <gtest/gtest.h>
#include <setjmp.h>
#include <unistd.h>

namespace platform {
namespace {

struct Seen {
    int count = 0;
    int last_signal = 0;
    bool take = false;
};

bool Record(const FaultSignal& fault, void* context) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->count;
    seen->last_signal = fault.signal_number;
    return seen->take;
}

TEST(FaultSignalsTest, TheInnermostCatcherIsAskedFirstThenTheOuterOnes) {
    Seen outer, inner;
    outer.take = true;
    ScopedFaultCatcher outer_catcher(&Record, &outer);
    {
        ScopedFaultCatcher inner_catcher(&Record, &inner);
        FaultSignal fault;
        fault.signal_number = SIGSEGV;
        EXPECT_TRUE(DispatchFault(fault));
        EXPECT_EQ(inner.count, 1);
        EXPECT_EQ(outer.count, 1);
    }
    // The inner catcher's scope has ended, so its count stays at 1 although it would now take a
    // fault.
    inner.take = true;
    FaultSignal fault;
    fault.signal_number = SIGFPE;
    EXPECT_TRUE(DispatchFault(fault));
    EXPECT_EQ(inner.count, 1);
    EXPECT_EQ(outer.count, 2);
    EXPECT_EQ(outer.last_signal, SIGFPE);
}

TEST(FaultSignalsTest, WithoutCatchersOnlyTheUnguardedCatcherIsAsked) {
    FaultSignal fault;
    fault.signal_number = SIGBUS;
    EXPECT_FALSE(DispatchFault(fault));
    Seen unguarded;
    unguarded.take = true;
    SetUnguardedFaultCatcher(&Record, &unguarded);
    EXPECT_TRUE(DispatchFault(fault));
    // The unguarded catcher is process-wide and points at a local of this test, so it has to be
    // cleared before the test returns.
    SetUnguardedFaultCatcher(nullptr, nullptr);
    EXPECT_EQ(unguarded.count, 1);
}

sigjmp_buf g_jump;

bool JumpBack(const FaultSignal& fault, void* context) {
    *static_cast<FaultSignal*>(context) = fault;
    // Leaves the handler without returning. The mask saved by sigsetjmp with 1 is restored, so the
    // signal does not stay blocked.
    siglongjmp(g_jump, 1);
}

volatile std::uintptr_t g_bad_address = 16;  // not null: the sanitizer would stop a null store first

void Fault() { *reinterpret_cast<volatile int*>(g_bad_address) = 1; }

TEST(FaultSignalsTest, ARealFaultReachesTheThreadsCatcherOnItsAlternateStack) {
    // In this style the child runs the test binary afresh instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FaultSignal seen;
            ScopedFaultCatcher catcher(&JumpBack, &seen);
            if (sigsetjmp(g_jump, 1) == 0) Fault();
            _exit(seen.signal_number == SIGSEGV && seen.data_address == 16 && seen.instruction_address != 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FaultSignalsTest, AFaultNobodyTakesEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallFaultHandlers();
            Fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace platform
