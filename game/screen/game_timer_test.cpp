/*
 * Steps GlorpTimer and its reveal cover one Update or Animate at a time and checks their fields,
 * the clock height and the sounds after known numbers of updates. A running timer loses one unit
 * an update and 125 units show as a second, so the expected values are exact integers. The fixture
 * resets the sprite state around a test and records sounds through an observer, which Count
 * tallies. The last two tests save a timer to bytes and load whole, cut and damaged copies.
 */
#include "game/screen/game_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "engine/sprites/sprite.h"
#include "foundation/files/memory_file.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/screen/hud_sounds.h"
#include "game/testing/game_harness.h"

namespace {

using Sound = Hud::Sound;
using Action = Hud::SoundAction;

// The shared application goes first: the fixture turns the sprite manager
// on, which the application keeps off.
class TimerTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    void SetUp() override {
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        Pieces::ClearLoadFailure();
        // The observer holds this, so TearDown must take it away again before the fixture is
        // destroyed.
        Hud::SetSoundObserver([this](Sound s, Action a) { sounds.push_back({s, a}); });
    }
    void TearDown() override {
        Hud::SetSoundObserver(nullptr);
        KrSerialSprite::ClearLoadedSprites();
        KrSprite::ResetManager();
    }
    int Count(Sound s, Action a) const {
        int n = 0;
        for (const auto& e : sounds) n += e.first == s && e.second == a;
        return n;
    }
    static std::vector<std::uint8_t> Save(GlorpTimer& timer) { return pieces_testing::SaveSpriteBytes(timer); }
    static bool Load(GlorpTimer& timer, const std::vector<std::uint8_t>& bytes) {
        return pieces_testing::LoadSpriteBytes(timer, bytes);
    }
    // A running timer whose reveal has finished showing.
    static void StartRunning(GlorpTimer& timer, int duration) {
        timer.Init(duration);
        timer.Finish();
    }

    std::vector<std::pair<Sound, Action>> sounds;
};

// A cover that paints nothing, so its timeline can be stepped with Animate and no graphics.
class TestCover : public TimerRotatingCover {
public:
    void DrawCover(Pyxa::Graphics&) override {}
};

TEST_F(TimerTest, TextTable) {
    struct Row {
        int units;
        const char* text;
    };
    // A part second is dropped: 7499 / 125 gives 59, and 124 units already show 00. 75125 units
    // are 601 seconds, hence 10:01.
    for (const Row& r : {Row{7500, "1:00"}, Row{7499, "59"}, Row{125, "01"}, Row{124, "00"}, Row{0, "00"},
                         Row{75125, "10:01"}}) {
        EXPECT_EQ(GlorpTimer::Text(r.units), r.text) << r.units;
    }
}

TEST_F(TimerTest, TickIntervalTable) {
    // The values fit remaining / 18 held between 125 and 1250: 22500 / 18 = 1250, 4500 / 18 = 250,
    // 2250 / 18 = 125. The other rows lie beyond the two limits.
    for (auto [r, interval] : {std::pair{30000, 1250}, std::pair{22500, 1250}, std::pair{4500, 250},
                               std::pair{2250, 125}, std::pair{2249, 125}, std::pair{10, 125}}) {
        EXPECT_EQ(GlorpTimer::TickInterval(r), interval) << r;
    }
}

TEST_F(TimerTest, ClockPositionAndLamp) {
    // Up to 80 % used the clock sinks in proportion: 29 + 300 * 0.5 = 179 and 29 + 300 * 0.8 =
    // 269. At 90 % it is up again at 260, and it ends at 269.
    EXPECT_EQ(GlorpTimer::ClockY(7500, 7500), 29);
    EXPECT_EQ(GlorpTimer::ClockY(3750, 7500), 179);
    EXPECT_EQ(GlorpTimer::ClockY(1500, 7500), 269) << "80 % used";
    EXPECT_EQ(GlorpTimer::ClockY(750, 7500), 260) << "90 % used";
    EXPECT_EQ(GlorpTimer::ClockY(0, 7500), 269) << "time up";
    EXPECT_EQ(GlorpTimer::ClockY(0, 0), 29) << "no total, no division";
    EXPECT_EQ(GlorpTimer::ClockY(100, -5), 29);
    GlorpTimer timer;
    timer.Init(7500);
    timer.remaining = 1500;
    EXPECT_FALSE(timer.LampLit()) << "off at exactly 80 %";
    timer.remaining = 1499;
    EXPECT_TRUE(timer.LampLit());
    timer.Init(0);
    EXPECT_FALSE(timer.LampLit());
}

TEST_F(TimerTest, CountsDownWithTicksThatQuicken) {
    GlorpTimer timer;
    StartRunning(timer, 1000);
    // The reveal shows again after Finish cut nothing: it was shown at once by Init.
    EXPECT_EQ(timer.reveal.state, TimerRotatingCover::kShown);
    for (int i = 0; i < 125; ++i) timer.Update();
    EXPECT_EQ(timer.remaining, 875);
    // With 1000 units the interval is at its minimum of 125, so the first tick falls at 875 left
    // and the countdown is set to 125 again in that same update.
    EXPECT_EQ(Count(Sound::kTick1, Action::kPlayOnce), 1);
    EXPECT_EQ(timer.tickCountdown, 125);
    for (int i = 0; i < 875; ++i) timer.Update();
    EXPECT_EQ(timer.remaining, 0);
    EXPECT_EQ(timer.clockY, 269);
    EXPECT_EQ(Count(Sound::kTick1, Action::kPlayOnce) + Count(Sound::kTick2, Action::kPlayOnce) +
                  Count(Sound::kTick3, Action::kPlayOnce),
              8);
    EXPECT_EQ(Count(Sound::kTick3, Action::kPlayOnce), 4) << "at 375, 250, 125 and 0 left";
    timer.Update();
    EXPECT_EQ(timer.remaining, 0) << "stays at time up";
}

TEST_F(TimerTest, RestartRevealsBeforeCounting) {
    GlorpTimer timer;
    timer.Init(0);
    timer.Restart(2000);
    EXPECT_EQ(timer.reveal.state, TimerRotatingCover::kShowing);
    // The reveal takes 25 steps. After 24 the time is untouched; the 25th ends the reveal and also
    // takes the first unit, 2000 to 1999.
    for (int i = 0; i < 24; ++i) timer.Update();
    EXPECT_EQ(timer.reveal.state, TimerRotatingCover::kShowing);
    EXPECT_EQ(timer.remaining, 2000) << "nothing counts while the reveal shows";
    EXPECT_EQ(Count(Sound::kCoverClose, Action::kPlayOnce), 1);
    timer.Update();
    EXPECT_EQ(timer.reveal.state, TimerRotatingCover::kShown);
    EXPECT_EQ(timer.remaining, 1999) << "counts in the update the reveal is shown";
}

TEST_F(TimerTest, FreezeOf250) {
    GlorpTimer timer;
    StartRunning(timer, 5000);
    timer.freezeCountdown = 250;
    // A countdown of 250 gives 249 frozen updates; the 250th ends the freeze, stops the looping
    // sound and counts one unit.
    for (int i = 0; i < 249; ++i) timer.Update();
    EXPECT_TRUE(timer.frozen);
    EXPECT_EQ(timer.remaining, 5000);
    EXPECT_EQ(Count(Sound::kPaused, Action::kRestartLoop), 1);
    timer.Update();
    EXPECT_FALSE(timer.frozen);
    EXPECT_EQ(timer.remaining, 4999) << "counts again in the update the freeze ends";
    EXPECT_GE(Count(Sound::kPaused, Action::kStop), 1);
}

TEST_F(TimerTest, AddTimeWithinTheTotalRefills) {
    GlorpTimer timer;
    StartRunning(timer, 7500);
    for (int i = 0; i < 2500; ++i) timer.Update();
    ASSERT_EQ(timer.remaining, 5000);
    // The argument is in seconds: 10 * 125 = 1250 units. 5000 + 1250 stays below 7500, so the
    // total is kept; remaining jumps at once, while the refill and the shown time start from the
    // old 5000.
    timer.AddTime(10);
    EXPECT_EQ(timer.remaining, 6250);
    EXPECT_EQ(timer.refillPosition, 5000);
    EXPECT_EQ(timer.ShownTime(), 5000);
    timer.Update();
    EXPECT_EQ(timer.refillPosition, 5030) << "by the refill step, total / 250";
    int updates = 1;
    // A refillPosition of 0 means no refill is running. The gap of 1250 at 30 a step takes 41.7
    // steps, so 42 updates; the limit of 1000 keeps a refill that does not end from hanging the
    // test.
    while (timer.refillPosition != 0 && updates < 1000) {
        timer.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 42);
    EXPECT_EQ(timer.remaining, 6250) << "the countdown waits for the refill";
    EXPECT_EQ(timer.clockY, GlorpTimer::ClockY(6250, 7500));
}

TEST_F(TimerTest, AddTimeBeyondTheTotalGrowsItAndCountsUp) {
    GlorpTimer timer;
    StartRunning(timer, 1000);
    for (int i = 0; i < 500; ++i) timer.Update();
    timer.AddTime(10);  // 500 + 1250
    // 500 + 1250 exceeds the old total of 1000, so the total grows to 1750. The timer was half
    // full, so the refill starts at half of the new total, 875, and countUp holds the other 875.
    EXPECT_EQ(timer.total, 1750);
    EXPECT_EQ(timer.remaining, 1750);
    EXPECT_EQ(timer.refillPosition, 875);
    EXPECT_EQ(timer.countUp, 875);
    int updates = 0;
    while ((timer.refillPosition != 0 || timer.countUp != 0) && updates < 1000) {
        timer.Update();
        ++updates;
    }
    EXPECT_EQ(timer.remaining, 1750);
    EXPECT_EQ(timer.clockY, 29);
    EXPECT_EQ(timer.ShownTime(), 1750);
}

TEST_F(TimerTest, AddOrSetTimeWithoutATotalNeverDivides) {
    GlorpTimer timer;
    timer.Init(0);
    timer.AddTime(4);
    // 4 seconds are 500 units. With no earlier total there is no fraction to carry over, so the
    // refill stays at 0 and the whole 500 goes to countUp.
    EXPECT_EQ(timer.total, 500);
    EXPECT_EQ(timer.refillPosition, 0);
    EXPECT_EQ(timer.countUp, 500);
    GlorpTimer other;
    other.Init(0);
    other.SetTime(1000);
    EXPECT_EQ(other.refillPosition, 0);
    EXPECT_EQ(other.clockY, 269);
}

TEST_F(TimerTest, SetTimeKeepsTheFractionAndStops) {
    GlorpTimer timer;
    StartRunning(timer, 1000);
    for (int i = 0; i < 250; ++i) timer.Update();
    // 750 of 1000 left is three quarters, so the refill starts at three quarters of the new total,
    // 1500 of 2000.
    timer.SetTime(2000);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.total, 2000);
    EXPECT_EQ(timer.refillPosition, 1500);
    EXPECT_EQ(timer.clockY, GlorpTimer::ClockY(1500, 2000));
    EXPECT_FALSE(timer.ShowsText()) << "no text while a stopped timer refills";
}

TEST_F(TimerTest, FinishDuringARefillRestartsWithTheRemainingTime) {
    GlorpTimer timer;
    StartRunning(timer, 7500);
    for (int i = 0; i < 2500; ++i) timer.Update();
    timer.AddTime(10);
    timer.Update();
    // Finish abandons the refill at 5030 and makes the remaining 6250 the new total, so the timer
    // counts as full and the clock returns to the top.
    timer.Finish();
    EXPECT_EQ(timer.total, 6250);
    EXPECT_EQ(timer.remaining, 6250);
    EXPECT_EQ(timer.refillPosition, 0);
    EXPECT_EQ(timer.clockY, 29);
    EXPECT_TRUE(timer.running);
}

TEST_F(TimerTest, CoverTimelineWithDelay) {
    TestCover cover;
    cover.Begin(TimerRotatingCover::kShowing, false, 10, true);
    // The delay uses up ten Animate calls without a step or a sound; the eleventh takes step 1.
    // Progress is the square of step / 25, here 1 / 625, and step 25 completes the cover.
    for (int i = 0; i < 10; ++i) cover.Animate();
    EXPECT_EQ(cover.step, 0);
    EXPECT_TRUE(sounds.empty());
    cover.Animate();
    EXPECT_EQ(cover.step, 1);
    EXPECT_DOUBLE_EQ(cover.progress, 1.0 / 625);
    EXPECT_EQ(Count(Sound::kCoverClose, Action::kPlayOnce), 1) << "with the first step";
    for (int i = 0; i < 23; ++i) cover.Animate();
    EXPECT_EQ(cover.state, TimerRotatingCover::kShowing);
    cover.Animate();
    EXPECT_EQ(cover.state, TimerRotatingCover::kShown);
    EXPECT_DOUBLE_EQ(cover.progress, 1.0);
    cover.Begin(TimerRotatingCover::kHiding, true, 0, true);
    cover.Animate();
    EXPECT_EQ(cover.state, TimerRotatingCover::kHidden);
    EXPECT_EQ(cover.progress, 0.0);
    EXPECT_EQ(Count(Sound::kCoverOpen, Action::kPlayOnce), 1);
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(TimerTest, CoverGrowthAndLidColumns) {
    EXPECT_EQ(TimerRotatingCover::GrowthOf(0.25), 0.0);
    EXPECT_DOUBLE_EQ(TimerRotatingCover::GrowthOf(0.5), 0.5);
    EXPECT_EQ(TimerRotatingCover::GrowthOf(0.9), 1.0);
    // The first column moves from the width to 0 in proportion to progress: 80 * (1 - 0.25) = 60.
    EXPECT_EQ(TimerCover::FirstColumn(0.0, 80), 80);
    EXPECT_EQ(TimerCover::FirstColumn(0.25, 80), 60);
    EXPECT_EQ(TimerCover::FirstColumn(1.0, 80), 0);
}

TEST_F(TimerTest, SavedBlocksRoundTripAndRefuseEveryCut) {
    GlorpTimer timer;
    StartRunning(timer, 7500);
    for (int i = 0; i < 300; ++i) timer.Update();
    // Freeze, added time and a half-run reveal are combined here so that the round trip compares
    // many fields away from their resting values.
    timer.freezeCountdown = 40;
    timer.Update();
    timer.AddTime(3);
    timer.reveal.Begin(TimerRotatingCover::kShowing, false, 3, true);
    timer.reveal.Animate();
    const auto bytes = Save(timer);
    ASSERT_GE(bytes.size(), 72u);
    // The cover's block fills the first 32 bytes, so the timer's block starts here with its two
    // flags and ends at byte 72.
    EXPECT_EQ(bytes[32], 1) << "running";
    EXPECT_EQ(bytes[33], 1) << "frozen";
    sounds.clear();
    GlorpTimer back;
    ASSERT_TRUE(Load(back, bytes)) << Pieces::LoadFailure();
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.remaining, timer.remaining);
    EXPECT_EQ(back.reveal.delay, 2);
    EXPECT_EQ(Count(Sound::kPaused, Action::kRestartLoop), 1) << "a frozen timer loops its sound again";
    // The cuts run from an empty record to one byte short. The failure text is cleared before each
    // load, or the message of an earlier cut would satisfy the check.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        GlorpTimer c;
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(Load(c, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut))) << cut;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << cut;
    }
}

TEST_F(TimerTest, DamagedFieldsAreRefused) {
    GlorpTimer timer;
    StartRunning(timer, 1000);
    const auto bytes = Save(timer);
    struct Row {
        std::size_t at;
        std::uint8_t value;
    };
    // cover: step 26, flag 2, reserved, progress NaN, state 4; timer: flag 2,
    // remaining above total, tick interval, clock y, reserved
    for (const Row& r : {Row{4, 26}, Row{8, 2}, Row{12, 1}, Row{23, 0x7F}, Row{24, 4}, Row{32, 2},
                         Row{40 + 3, 0x7F}, Row{32 + 13, 0xFF}, Row{32 + 36, 0}, Row{32 + 32, 1}}) {
        auto damaged = bytes;
        damaged[r.at] = r.value;
        // The progress is a little-endian double ending at byte 23, and a NaN needs its top two
        // bytes set together.
        if (r.at == 23) damaged[22] = 0xF8;  // NaN
        GlorpTimer c;
        EXPECT_FALSE(Load(c, damaged)) << r.at;
        // A refused load must leave the fresh timer's total at 0, even when the damage sits in a
        // late field.
        EXPECT_EQ(c.total, 0) << r.at;
    }
    // Every single-byte change either is refused or loads a timer that saves the same bytes.
    for (std::size_t i = 0; i < 72; ++i) {
        // Comparing the saved bytes catches values that load but change quietly, such as a flag of
        // 0x80 read as true and written back as 1.
        for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            auto changed = bytes;
            changed[i] = v;
            GlorpTimer c;
            if (Load(c, changed)) {
                EXPECT_EQ(Save(c), changed) << i;
            }
        }
    }
}

}  // namespace
