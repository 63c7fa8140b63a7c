/*
 * Checks how a straight line moves a point from its start to its end as an update counter is
 * stepped, and how that motion survives saving and loading. The tests share one global counter,
 * which the fixture resets before each test and which moves on only when a test advances it, so
 * results don't depend on real time. A typical test sets the points and the duration, starts the
 * line, advances the counter and then asks for the point. The save tests add a temporary
 * directory, write a line to bytes, and load those bytes whole, cut short or patched into a second
 * line.
 */
#include "engine/sprites/trajectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/time/engine_update_counter.h"
#include "platform/testing/temp_dir.h"

namespace {

// Lines on the engine's update counter, which the tests step by hand.
class StraightLineTest : public ::testing::Test {
protected:
    // The counter is a global that outlives a test, so it is set again here; otherwise updates
    // added by one test would carry over into the next.
    void SetUp() override { EngineUpdateCounter = 1000; }
    static void Advance(std::uint32_t updates) { EngineUpdateCounter += updates; }
    static KrStraightLine MakeLine() { return KrStraightLine(/*engine_clock=*/true, /*registered=*/false); }
};

struct PointCase {
    const char* name;
    KrPoint start;
    KrPoint end;
    std::int32_t duration;
    std::uint32_t elapsed;
    KrPoint expected;
};

TEST_F(StraightLineTest, PointsAlongTheLine) {
    // Each expected point is start + (end - start) * elapsed / duration, rounded per coordinate.
    // For example 5 * 1 / 2 = 2.5 gives 3 and -2.5 gives -3, while 7 * 1 / 3 = 2.33 gives 2.
    const PointCase cases[] = {
        {"at the start", {0, 0}, {100, -50}, 10, 0, {0, 0}},
        {"three tenths", {0, 0}, {100, -50}, 10, 3, {30, -15}},
        {"from an offset start", {20, 40}, {120, -10}, 10, 5, {70, 15}},
        {"half rounds away from zero", {0, 0}, {5, -5}, 2, 1, {3, -3}},
        {"below a half rounds down", {0, 0}, {7, -7}, 3, 1, {2, -2}},
        {"a last step short of the end", {0, 0}, {100, 100}, 100, 99, {99, 99}},
        {"standing still", {8, 9}, {8, 9}, 10, 4, {8, 9}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        KrStraightLine line = MakeLine();
        line.Init(c.start, c.end);
        line.SetDuration(c.duration);
        line.Start(0);
        Advance(c.elapsed);
        KrPoint p;
        line.GetPoint(p);
        EXPECT_EQ(p, c.expected);
        // Elapsed is below the duration in each case, so asking for the point must not end the
        // motion, not even one update before the end.
        EXPECT_TRUE(line.IsActive());
    }
}

TEST_F(StraightLineTest, FinishingAnswersTheEndOnceAndStops) {
    KrStraightLine line = MakeLine();
    line.Init({0, 0}, {40, 80});
    line.SetDuration(4);
    // The last point is held apart from the end given to Init: GetEnd reads it back, and it is
    // what the test later expects to be cleared.
    line.SetLastPoint({40, 80});
    line.Start(0);
    // Six updates overrun the duration of 4. The point must stop at the end and not run on to {60,
    // 120}, which is what 6/4 of the way would give.
    Advance(6);
    KrPoint p;
    line.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{40, 80}));
    EXPECT_FALSE(line.IsActive());
    line.GetEnd(p);
    EXPECT_EQ(p, (KrPoint{0, 0}));  // the last point is cleared
    EXPECT_EQ(line.Elapsed(), 0u);  // and the timer restarted
}

TEST_F(StraightLineTest, ZeroDurationAnswersTheEndRunningOrPaused) {
    KrStraightLine running = MakeLine();
    // No duration is set here or for the paused line below, so both depend on a new line having a
    // duration of zero.
    running.Init({1, 2}, {30, 40});
    running.Start(0);
    KrPoint p;
    running.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{30, 40}));
    EXPECT_FALSE(running.IsActive());

    KrStraightLine paused = MakeLine();
    paused.Init({1, 2}, {30, 40});
    paused.Start(0);
    // Pausing holds a line with a duration at its current point, but with zero duration there is
    // no point in between, so the end is still expected.
    paused.Pause();
    paused.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{30, 40}));
}

TEST_F(StraightLineTest, PausedLineHoldsItsPointAndNeverFinishes) {
    KrStraightLine line = MakeLine();
    line.Init({0, 0}, {100, 0});
    line.SetDuration(10);
    line.Start(0);
    Advance(4);
    line.Pause();
    // Five times the duration passes during the pause. If paused updates counted, the line would
    // be finished and the point would be {100, 0} instead of 40.
    Advance(50);
    KrPoint p;
    line.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{40, 0}));
    EXPECT_TRUE(line.IsActive());
    line.Resume();
    // The motion goes on from the 4 updates made before the pause: 4 + 3 = 7 of 10, so x is 70.
    Advance(3);
    line.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{70, 0}));
}

TEST_F(StraightLineTest, NegativeElapsedDelaysTheMotion) {
    KrStraightLine line = MakeLine();
    line.Init({10, 10}, {20, 30});
    line.SetDuration(10);
    // Starting at -5 puts five updates of waiting before the motion, and the line reports itself
    // inactive until elapsed reaches 0.
    line.Start(-5);
    EXPECT_FALSE(line.IsActive());
    KrPoint p;
    line.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{10, 10}));  // waits at its start
    Advance(4);
    EXPECT_FALSE(line.IsActive());
    // The fifth update brings elapsed from -1 to 0, the first value that counts as active.
    Advance(1);
    EXPECT_TRUE(line.IsActive());
    // Five of the 10 updates are now used, so the point is halfway: 10 + 10 / 2 = 15 and 10 + 20 /
    // 2 = 20.
    Advance(5);
    line.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{15, 20}));
    line.Stop();
    EXPECT_FALSE(line.IsActive());
}

class StraightLineSaveTest : public StraightLineTest {
protected:
    // The inner block ends the life of the file handle before the file is read back, so the bytes
    // returned are those of a finished save.
    std::string Save(KrStraightLine& line) {
        const std::string path = dir_ / "line.sav";
        {
            FileHandle f = OpenFileObject(kOpenReadWrite, path);
            KrFileLockedReopenForWrite(f);
            EXPECT_TRUE(line.Serialize(SaveStream(f, false)));
        }
        return kr_testing::TempDir::Read(path);
    }
    // Answers what Serialize answers, without an expectation of its own, so that tests can also
    // check for a refused load.
    bool Load(KrStraightLine& line, const std::string& bytes) {
        const std::string path = dir_.Write("load.sav", bytes);
        return line.Serialize(SaveStream(OpenFileObject(kOpenReadOnly, path), true));
    }

    kr_testing::TempDir dir_;
};

TEST_F(StraightLineSaveTest, RoundTripKeepsTheMotionWhereItWas) {
    KrStraightLine line = MakeLine();
    line.Init({-5, 7}, {95, 207});
    line.SetDuration(20);
    line.SetCentred(true);
    line.SetLastPoint({95, 207});
    line.Start(0);
    Advance(5);
    const std::string bytes = Save(line);
    // An ASSERT, because substr throws when its offset lies beyond the end of a shorter save.
    ASSERT_EQ(bytes.size(), KrStraightLine::kSavedSize);
    // Elapsed time first, then the flags and the base float 1.0 at byte 14.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x05\0\0\0\x01\x01", 6));
    // 1.0f is 0x3F800000, stored low byte first. The explicit length is needed since the literal
    // starts with zero bytes, where a plain C string would end.
    EXPECT_EQ(bytes.substr(14, 4), std::string("\0\0\x80\x3f", 4));

    Advance(1000);  // time passes before the game is loaded again
    KrStraightLine loaded = MakeLine();
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsActive());
    EXPECT_TRUE(loaded.IsCentred());
    EXPECT_EQ(loaded.Duration(), 20);
    EXPECT_EQ(loaded.StartPoint(), (KrPoint{-5, 7}));
    EXPECT_EQ(loaded.EndPoint(), (KrPoint{95, 207}));
    KrPoint p;
    loaded.GetEnd(p);
    EXPECT_EQ(p, (KrPoint{95, 207}));
    // 5 of 20 updates is a quarter: -5 + 100 / 4 = 20 and 7 + 200 / 4 = 57. The 1000 updates
    // between save and load must not count.
    loaded.GetPoint(p);
    EXPECT_EQ(p, (KrPoint{20, 57}));  // a quarter of the way, as when saved
    // Saving again must give the same bytes although the counter has moved on, so the save may
    // hold elapsed time but not the counter's own value.
    EXPECT_EQ(Save(loaded), bytes);
}

TEST_F(StraightLineSaveTest, ShortBlocksAreRefusedAndChangeNothing) {
    KrStraightLine source = MakeLine();
    source.Init({1, 2}, {3, 4});
    source.SetDuration(9);
    source.Start(0);
    const std::string bytes = Save(source);

    // The sizes stop at different depths: nothing at all, after the elapsed time, after the two
    // flag bytes, after start x, and one byte short of the end of the duration at 46 to 49.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{6}, std::size_t{26},
                             std::size_t{49}}) {
        SCOPED_TRACE(size);
        KrStraightLine line = MakeLine();
        // These values differ from the saved ones, so a load that stored some fields before
        // failing would show up in the checks below.
        line.Init({10, 20}, {30, 40});
        line.SetDuration(7);
        EXPECT_FALSE(Load(line, bytes.substr(0, size)));
        EXPECT_FALSE(line.IsActive());
        EXPECT_EQ(line.StartPoint(), (KrPoint{10, 20}));
        EXPECT_EQ(line.EndPoint(), (KrPoint{30, 40}));
        EXPECT_EQ(line.Duration(), 7);
    }
}

TEST_F(StraightLineSaveTest, ValuesBeyondTheSavedRangeAreRefusedAndChangeNothing) {
    KrStraightLine source = MakeLine();
    source.Init({1, 2}, {3, 4});
    source.SetLastPoint({5, 6});
    source.SetDuration(9);
    source.Start(0);
    const std::string good = Save(source);
    // Takes the bytes by value, so each case patches its own copy and the good save stays
    // unchanged for the next one.
    const auto put = [](std::string bytes, std::size_t at, std::int32_t v) {
        std::memcpy(bytes.data() + at, &v, 4);
        return bytes;
    };
    constexpr std::int32_t kMax = KrStraightLine::kMaxSavedValue;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        bool loads;
    };
    // Start at 22, end at 30, last point at 38, duration at 46.
    const Case cases[] = {
        {"start x at the limit", 22, kMax, true},        {"start x past it", 22, kMax + 1, false},
        {"start y at the int end", 26, INT32_MIN, false}, {"end x at the int end", 30, INT32_MAX, false},
        {"end y below the limit", 34, -kMax - 1, false},  {"last x far", 38, INT32_MAX, false},
        {"last y far", 42, INT32_MIN, false},             {"duration at the limit", 46, kMax, true},
        {"duration far", 46, INT32_MAX, false},           {"duration far below", 46, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KrStraightLine line = MakeLine();
        line.Init({10, 20}, {30, 40});
        line.SetDuration(7);
        EXPECT_EQ(Load(line, put(good, c.at, c.value)), c.loads);
        // A value exactly at the limit is accepted and replaces the line's fields, so the
        // unchanged checks apply to refused loads only.
        if (c.loads) continue;
        EXPECT_FALSE(line.IsActive());
        EXPECT_EQ(line.StartPoint(), (KrPoint{10, 20}));
        EXPECT_EQ(line.EndPoint(), (KrPoint{30, 40}));
        EXPECT_EQ(line.Duration(), 7);
    }
}

}  // namespace
