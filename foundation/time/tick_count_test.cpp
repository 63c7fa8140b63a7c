/*
 * These tests pin down the timing rules of KrTickCount on two time sources, the manual wall clock
 * held by the fixture and the global EngineUpdateCounter. The fixture resets both before each
 * test, and Advance then moves them by separate amounts, so a wrong time source shows up in the
 * result. Registered counters share a static list and a global pause depth, so PauseAll and
 * ResumeAll must balance before a test ends. Later tests save counters to raw bytes or through a
 * SaveStream and load them back, and the last ones step a KrCountdown.
 */
#include "foundation/time/tick_count.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "foundation/time/engine_update_counter.h"
#include "foundation/files/file_object.h"
#include "foundation/threads/locks.h"
#include "foundation/files/save_stream.h"
#include "platform/clock.h"
#include "platform/testing/temp_dir.h"

namespace {

class TickCountTest : public ::testing::Test {
protected:
    // The update counter is a global and would otherwise carry its value over from the previous
    // test.
    void SetUp() override { EngineUpdateCounter = 0; }
    // The global depth outlives the fixture, so an unbalanced PauseAll is caught in the test that
    // caused it.
    void TearDown() override { EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 0) << "a test left the global pause in force"; }

    // Moves both clocks on.
    void Advance(std::uint32_t ms, std::uint32_t updates) {
        clock_->Advance(ms);
        EngineUpdateCounter += updates;
    }

    // GoogleTest builds a new fixture for each test, so the wall clock starts at 1000 each time;
    // expected start values below build on that.
    platform::ScopedManualClock clock_{1000};
};

// 4294967280 is 16 short of 2^32, so reaching 16 takes 16 + 16 = 32 milliseconds. Unsigned
// subtraction gives that without a special case for the wrap.
TEST_F(TickCountTest, WallClockElapsedAcrossTheWrap) {
    clock_->Set(4294967280u);
    KrTickCount counter;
    clock_->Set(16);
    EXPECT_EQ(counter.Elapsed(), 32u);
}

// 0xFFFFFFF0 + 0x20 wraps to 0x10, yet the difference is still 0x20. The 5000 milliseconds must
// leave no trace in a counter on the engine clock.
TEST_F(TickCountTest, EngineClockFollowsTheUpdateCounterAcrossTheWrap) {
    EngineUpdateCounter = 0xFFFFFFF0u;
    KrTickCount counter(false, true);
    EXPECT_TRUE(counter.UsesEngineClock());
    Advance(5000, 0x20);
    EXPECT_EQ(counter.Elapsed(), 0x20u);
    EXPECT_EQ(EngineUpdateCounter.load(), 0x10u);
}

// Now is 1000 + 500 = 1500, so an offset of 100 puts the start at 1400, which Restart returns, and
// the counter already reads 100.
TEST_F(TickCountTest, RestartCountsFromNowMinusTheOffset) {
    KrTickCount counter;
    Advance(500, 0);
    EXPECT_EQ(counter.Restart(100), 1400u);
    EXPECT_EQ(counter.Elapsed(), 100u);
}

// An event handled late is measured from when it happened.
TEST_F(TickCountTest, ElapsedAtIsTheElapsedTimeSomeMillisecondsAgo) {
    KrTickCount counter;
    Advance(300, 0);
    EXPECT_EQ(counter.ElapsedAt(100), 200u);
    EXPECT_EQ(counter.ElapsedAt(300), 0u);
    // 300 - 400 would wrap to a huge unsigned number, so the result is held at 0.
    EXPECT_EQ(counter.ElapsedAt(400), 0u) << "before the counter started";
    counter.Pause();
    Advance(1000, 0);
    // A paused counter ignores the argument: it reads the frozen 300, not 300 - 100.
    EXPECT_EQ(counter.ElapsedAt(100), 300u) << "paused, it stands";
    counter.Resume();
}

// A failed test leaves the counter running, so 50 + 200 = 250 passes the interval of 100. Success
// restarts from the current moment and drops the surplus 150. The limit itself counts as elapsed:
// 99 fails, 100 succeeds.
TEST_F(TickCountTest, IntervalElapsedRestartsAtTheMomentOfTheTest) {
    KrTickCount counter;
    Advance(50, 0);
    EXPECT_FALSE(counter.IntervalElapsed(100));
    Advance(200, 0);
    EXPECT_TRUE(counter.IntervalElapsed(100));
    EXPECT_EQ(counter.Elapsed(), 0u);
    Advance(99, 0);
    EXPECT_FALSE(counter.IntervalElapsed(100));
    Advance(1, 0);
    EXPECT_TRUE(counter.IntervalElapsed(100));
}

// 500 is well over the interval, but a paused counter reports false and is not restarted, so its
// frozen value survives the question.
TEST_F(TickCountTest, IntervalElapsedIsFalseWhilePaused) {
    KrTickCount counter;
    Advance(500, 0);
    counter.Pause();
    EXPECT_FALSE(counter.IntervalElapsed(100));
    EXPECT_EQ(counter.Elapsed(), 500u);
}

// The 1000 milliseconds and 100 updates that pass during the pause are not counted: 300 + 5 gives
// 305 and 30 + 2 gives 32.
TEST_F(TickCountTest, PauseAllOnBothClocksAndResumeRunsOnFromTheFrozenValues) {
    KrTickCount wall(true, false);
    KrTickCount engine(true, true);
    Advance(300, 30);
    KrTickCount::PauseAll();
    Advance(1000, 100);
    EXPECT_EQ(wall.Elapsed(), 300u);
    EXPECT_EQ(engine.Elapsed(), 30u);
    KrTickCount::ResumeAll();
    Advance(5, 2);
    EXPECT_EQ(wall.Elapsed(), 305u);
    EXPECT_EQ(engine.Elapsed(), 32u);
}

// The value freezes at the first pause, at 10; the second pause at 20 only deepens the count. One
// resume leaves the counter standing, and the last one lets it run on to 10 + 7 = 17.
TEST_F(TickCountTest, TwoPausesNeedTwoResumes) {
    KrTickCount counter(true, false);
    Advance(10, 0);
    KrTickCount::PauseAll();
    Advance(10, 0);
    KrTickCount::PauseAll();
    EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 2);
    EXPECT_EQ(counter.PauseDepth(), 2);
    KrTickCount::ResumeAll();
    Advance(10, 0);
    EXPECT_TRUE(counter.IsPaused());
    EXPECT_EQ(counter.Elapsed(), 10u);
    KrTickCount::ResumeAll();
    Advance(7, 0);
    EXPECT_FALSE(counter.IsPaused());
    EXPECT_EQ(counter.Elapsed(), 17u);
}

// A new registered counter takes over the current global depth, here 2; otherwise the two
// ResumeAll calls would not match its own count. It runs on the engine clock, so the final step
// adds 3 and not 100.
TEST_F(TickCountTest, CounterRegisteredDuringAPauseStartsAtZeroAndResumesWithTheOthers) {
    KrTickCount first(true, false);
    KrTickCount::PauseAll();
    KrTickCount::PauseAll();
    KrTickCount late(true, true);
    EXPECT_EQ(late.PauseDepth(), 2);
    Advance(100, 100);
    EXPECT_EQ(late.Elapsed(), 0u);
    KrTickCount::ResumeAll();
    Advance(100, 100);
    EXPECT_EQ(late.Elapsed(), 0u);
    KrTickCount::ResumeAll();
    Advance(100, 3);
    EXPECT_EQ(late.Elapsed(), 3u);
}

// With the global depth at 0, ResumeAll must not touch the counters, or it would undo a pause that
// the counter's owner set with Pause.
TEST_F(TickCountTest, ResumeAllWithoutPauseAllDoesNothing) {
    KrTickCount counter(true, false);
    counter.Pause();
    KrTickCount::ResumeAll();
    EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 0);
    EXPECT_EQ(counter.PauseDepth(), 1);
}

// The depth stays 0 when the list is empty, so a counter registered later would not start out
// paused.
TEST_F(TickCountTest, PauseAllWithNoCounterRegisteredDoesNothing) {
    KrTickCount unregistered;
    KrTickCount::PauseAll();
    EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 0);
    EXPECT_FALSE(unregistered.IsPaused());
}

TEST_F(TickCountTest, UnregisteredCountersIgnoreTheGlobalPause) {
    // PauseAll needs at least one registered counter to take effect, so this one makes the pause
    // real for the comparison.
    KrTickCount registered(true, false);
    KrTickCount loose(false, false);
    KrTickCount::PauseAll();
    Advance(40, 0);
    EXPECT_EQ(registered.Elapsed(), 0u);
    EXPECT_EQ(loose.Elapsed(), 40u);
    KrTickCount::ResumeAll();
    EXPECT_EQ(loose.PauseDepth(), 0);
}

// Pause and PauseAll add to the same depth per counter, so each needs its own counterpart. The
// value stays frozen at 10 until the last resume, then gains 1. A surplus Resume stops at 0 and
// does not go negative.
TEST_F(TickCountTest, SinglePauseAndGlobalPauseNest) {
    KrTickCount counter(true, false);
    Advance(10, 0);
    counter.Pause();
    Advance(10, 0);
    KrTickCount::PauseAll();
    EXPECT_EQ(counter.PauseDepth(), 2);
    KrTickCount::ResumeAll();
    EXPECT_TRUE(counter.IsPaused());
    EXPECT_EQ(counter.Elapsed(), 10u);
    Advance(10, 0);
    counter.Resume();
    Advance(1, 0);
    EXPECT_EQ(counter.Elapsed(), 11u);
    counter.Resume();  // nothing left to resume
    EXPECT_EQ(counter.PauseDepth(), 0);
}

// While paused, the counter reads its frozen 60, and Resume runs on from that value, so the start
// set by Restart is overridden.
TEST_F(TickCountTest, RestartWhilePausedHasNoLastingEffect) {
    KrTickCount counter;
    Advance(60, 0);
    counter.Pause();
    Advance(60, 0);
    counter.Restart();
    EXPECT_EQ(counter.Elapsed(), 60u);
    counter.Resume();
    EXPECT_EQ(counter.Elapsed(), 60u);
}

// The inner block destroys the only registered counter. PauseAll must then find nothing and leave
// no depth behind for the next counter to inherit.
TEST_F(TickCountTest, DestroyingTheLastRegisteredCounterEndsTheList) {
    {
        KrTickCount counter(true, false);
        EXPECT_TRUE(counter.IsRegistered());
    }
    KrTickCount::PauseAll();  // no list: nothing happens
    EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 0);
    KrTickCount again(true, false);
    EXPECT_FALSE(again.IsPaused());
}

// The original is destroyed first, which shows that the copy has its own entry and is still
// reached by PauseAll and ResumeAll.
TEST_F(TickCountTest, CopiesOfRegisteredCountersAreListedOnTheirOwn) {
    auto original = std::make_unique<KrTickCount>(true, false);
    KrTickCount copy(*original);
    EXPECT_TRUE(copy.IsRegistered());
    original.reset();
    KrTickCount::PauseAll();
    EXPECT_TRUE(copy.IsPaused());
    KrTickCount::ResumeAll();
    EXPECT_FALSE(copy.IsPaused());
}

TEST_F(TickCountTest, LockedCounterLeavesTheListWithItsSection) {
    // Stays registered to the end, so the PauseAll after the inner block still has a list to walk
    // once the locked counter has left it.
    KrTickCount listed(true, false);
    {
        LOCKED<KrTickCount> shared(true, false);
        CSectionGuard guard(shared);
        EXPECT_TRUE(shared.data.IsRegistered());
        KrTickCount::PauseAll();
        EXPECT_TRUE(shared.data.IsPaused());
        KrTickCount::ResumeAll();
    }
    LOCKED<KrTickCount> plain;
    EXPECT_FALSE(plain.data.IsRegistered());
    KrTickCount::PauseAll();
    EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 1);
    KrTickCount::ResumeAll();
}

// Assembles a little-endian value: bytes 04 03 02 01 give 0x01020304. The top byte is cast before
// the shift so that it does not land in the sign bit of an int.
std::uint32_t U32At(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

TEST_F(TickCountTest, SavedFormIsTwentyLittleEndianBytes) {
    clock_->Set(0x01020304);
    KrTickCount counter(true, false);
    Advance(0x10, 0);
    counter.Pause();
    counter.Pause();
    std::uint8_t bytes[KrTickCount::kSavedSize];
    // The filler makes any byte that SaveTo leaves unwritten differ from the expected zeros.
    std::memset(bytes, 0xAB, sizeof bytes);
    counter.SaveTo(bytes);
    // Five 32-bit fields: the start, the frozen elapsed time 0x10, the pause depth 2, the engine
    // clock flag and the registered flag. The order and width are the saved format, so changing
    // them breaks existing data.
    const std::uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 0x10, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));

    KrTickCount engine(false, true);
    engine.SaveTo(bytes);
    // A counter that was never paused stores a marker here in place of a frozen value.
    EXPECT_EQ(U32At(bytes + 4), KrTickCount::kNeverFrozen);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(U32At(bytes + 16), 0u);
}

// The depth of 1 came from PauseAll but is saved as the counter's own, so after loading a plain
// Resume ends it. The 1000 updates before the load do not count: 77, then 77 + 3 = 80.
TEST_F(TickCountTest, PausedCounterKeepsItsFrozenValueThroughSaveAndLoad) {
    std::uint8_t bytes[KrTickCount::kSavedSize];
    {
        KrTickCount saved(true, true);
        Advance(0, 77);
        KrTickCount::PauseAll();
        saved.SaveTo(bytes);
        KrTickCount::ResumeAll();
    }
    KrTickCount loaded(false, false);
    Advance(0, 1000);
    ASSERT_TRUE(loaded.LoadFrom(bytes));
    EXPECT_TRUE(loaded.IsRegistered());
    EXPECT_TRUE(loaded.UsesEngineClock());
    EXPECT_EQ(loaded.PauseDepth(), 1);
    EXPECT_EQ(loaded.Elapsed(), 77u);
    loaded.Resume();
    Advance(0, 3);
    EXPECT_EQ(loaded.Elapsed(), 80u);
}

// A running counter does not keep its 500 milliseconds; it starts afresh at the moment of loading.
// The clock choice does come from the saved bytes.
TEST_F(TickCountTest, RunningCounterReadsZeroRightAfterLoading) {
    std::uint8_t bytes[KrTickCount::kSavedSize];
    KrTickCount saved;
    Advance(500, 0);
    saved.SaveTo(bytes);
    KrTickCount loaded(true, true);
    Advance(200, 0);
    ASSERT_TRUE(loaded.LoadFrom(bytes));
    EXPECT_FALSE(loaded.UsesEngineClock());
    EXPECT_TRUE(loaded.IsRegistered());  // a registered counter stays registered
    EXPECT_EQ(loaded.Elapsed(), 0u);
    Advance(9, 0);
    EXPECT_EQ(loaded.Elapsed(), 9u);
}

TEST_F(TickCountTest, DamagedDepthIsRefused) {
    KrTickCount saved;
    std::uint8_t bytes[KrTickCount::kSavedSize];
    saved.SaveTo(bytes);
    // Byte 11 is the high byte of the depth at offset 8, so 0x80 sets its sign bit.
    bytes[11] = 0x80;  // negative depth
    // Sets the registered flag as well: a load that applied fields before checking the depth would
    // leave the counter registered.
    bytes[16] = 1;
    KrTickCount loaded;
    Advance(30, 0);
    EXPECT_FALSE(loaded.LoadFrom(bytes));
    EXPECT_FALSE(loaded.IsRegistered());
    EXPECT_EQ(loaded.Elapsed(), 30u);
}

// A save file in a fresh temporary folder, removed afterwards.
class TickCountSaveTest : public TickCountTest {
protected:
    void SetUp() override {
        TickCountTest::SetUp();
        path_ = dir_.Write("save.bin", "");
        file_ = OpenFileObject(kOpenReadWrite, path_);
        ASSERT_TRUE(KrFileLockedIsOpen(file_));
    }
    void TearDown() override {
        file_ = FileHandle();
        TickCountTest::TearDown();
    }
    // Each call makes a new stream over the same file, and the position belongs to the file, so
    // successive writers append.
    SaveStream Writer() { return SaveStream(file_, false); }
    // Rewinds on each call, so several counters must be read through one kept stream.
    SaveStream Reader() {
        KrFileLockedSeek(file_, 0, kSeekFromStart);
        return SaveStream(file_, true);
    }

    // Declared before the file handle and so destroyed after it.
    kr_testing::TempDir dir_;
    std::string path_;
    FileHandle file_;
};

TEST_F(TickCountSaveTest, RoundTripOfPausedAndRunningCountersOnBothClocks) {
    KrTickCount wall(true, false);
    KrTickCount engine(true, true);
    KrTickCount loose(false, false);
    Advance(250, 25);
    KrTickCount::PauseAll();
    ASSERT_TRUE(wall.Serialize(Writer()));
    ASSERT_TRUE(engine.Serialize(Writer()));
    // This counter ignored the global pause, so it is saved as running and reads 0 once loaded,
    // unlike the other two.
    ASSERT_TRUE(loose.Serialize(Writer()));
    KrTickCount::ResumeAll();
    EXPECT_EQ(KrFileLockedGetSize(file_), 3 * KrTickCount::kSavedSize);

    Advance(1000, 100);
    KrTickCount wall_back, engine_back, loose_back;
    // One stream serves the three reads; calling Reader again would return to the first counter.
    SaveStream in = Reader();
    ASSERT_TRUE(wall_back.Serialize(in));
    ASSERT_TRUE(engine_back.Serialize(in));
    ASSERT_TRUE(loose_back.Serialize(in));
    EXPECT_TRUE(wall_back.IsRegistered());
    EXPECT_TRUE(engine_back.IsRegistered());
    EXPECT_FALSE(loose_back.IsRegistered());
    EXPECT_TRUE(engine_back.UsesEngineClock());
    EXPECT_EQ(wall_back.Elapsed(), 250u);
    EXPECT_EQ(engine_back.Elapsed(), 25u);
    EXPECT_EQ(loose_back.Elapsed(), 0u);
    wall_back.Resume();
    engine_back.Resume();
    Advance(5, 1);
    EXPECT_EQ(wall_back.Elapsed(), 255u);
    EXPECT_EQ(engine_back.Elapsed(), 26u);
    EXPECT_EQ(loose_back.Elapsed(), 5u);
}

TEST_F(TickCountSaveTest, ShortFileFailsAndLeavesTheCounterUnchanged) {
    KrTickCount saved;
    ASSERT_TRUE(saved.Serialize(Writer()));
    ASSERT_TRUE(KrFileLockedReopenForWrite(file_));
    // Two bytes short of the saved form, so the read must fail before any field of the counter
    // changes.
    std::uint8_t partial[18] = {};
    ASSERT_EQ(KrFileLockedWrite(file_, partial, sizeof partial), 1u);

    KrTickCount loaded(false, true);
    Advance(0, 12);
    EXPECT_FALSE(loaded.Serialize(Reader()));
    EXPECT_TRUE(loaded.UsesEngineClock());
    EXPECT_FALSE(loaded.IsRegistered());
    EXPECT_EQ(loaded.Elapsed(), 12u);
}

// Step returns true while the count is still above zero afterwards. From 2 it goes to 1, then to
// 0, where reached is set for that one step; a further step clears it and leaves the count at 0.
TEST(KrCountdownTest, StepsDownToZeroOnce) {
    KrCountdown countdown{2, false};
    EXPECT_TRUE(countdown.Step());
    EXPECT_FALSE(countdown.reached);
    EXPECT_FALSE(countdown.Step());
    EXPECT_TRUE(countdown.reached);
    EXPECT_FALSE(countdown.Step());
    EXPECT_FALSE(countdown.reached);
    EXPECT_EQ(countdown.count, 0);
}

TEST(KrCountdownTest, NegativeCountStaysPut) {
    // Starts with reached set, to show that Step clears it even when there is nothing to count.
    KrCountdown countdown{-1, true};
    EXPECT_FALSE(countdown.Step());
    EXPECT_FALSE(countdown.reached);
    EXPECT_EQ(countdown.count, -1);
}

}  // namespace
