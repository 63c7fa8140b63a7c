// The program started with the millisecond count anywhere: a machine that
// has been up for weeks starts it just below half the count's range, just
// above it, or just below the wrap.  It draws from its first update, and a
// game plays the same whether or not the count crosses half its range or
// wraps while it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameHarness;

constexpr std::uint32_t kHalfRange = 0x80000000u;
constexpr std::uint32_t kMinute = 60000u;

struct ClockStart {
    const char* name;
    std::uint32_t ms;
};

const ClockStart kClockStarts[] = {
    {"JustBelowHalfTheRange", kHalfRange - kMinute},
    {"JustAboveHalfTheRange", kHalfRange + kMinute},
    {"JustBelowTheWrap", 0u - kMinute},
};

// Passes of the program's main loop (sleeping moves the manual clock): 'u'
// for a pass that updated, 'd' for one that drew a frame, '.' otherwise.
std::string LoopPasses(game_testing::HarnessApp& app, int count) {
    std::string trace;
    for (int i = 0; i < count; ++i) {
        const int updates = app.updateCount, draws = app.drawCount;
        app.Process(true);
        trace += app.updateCount != updates ? 'u' : app.drawCount != draws ? 'd' : '.';
    }
    return trace;
}

// Frames from the first update on: the program draws what changed, so the
// first frame comes by the second update, and then at least one with every
// three updates.
void ExpectFramesFromTheFirstUpdate(game_testing::HarnessApp& app) {
    const std::string trace = LoopPasses(app, 90);
    const std::size_t firstUpdate = trace.find('u');
    ASSERT_NE(firstUpdate, std::string::npos) << trace;
    const std::string fromFirstUpdate = trace.substr(firstUpdate);
    const std::size_t firstFrame = fromFirstUpdate.find('d');
    ASSERT_NE(firstFrame, std::string::npos) << "no frame: " << trace;
    EXPECT_LE(std::count(fromFirstUpdate.begin(), fromFirstUpdate.begin() + firstFrame, 'u'), 2) << trace;
    EXPECT_GE(3 * std::count(fromFirstUpdate.begin(), fromFirstUpdate.end(), 'd'),
              std::count(fromFirstUpdate.begin(), fromFirstUpdate.end(), 'u'))
        << trace;
}

// The next moment where the count crosses half its range or wraps.
std::uint32_t NextCrossing(std::uint32_t now) { return now < kHalfRange ? kHalfRange : 0u; }

// A level of Arcade played for two seconds from the title: every update,
// the play state, the level's timers and countdowns; then the frame.
struct Game {
    std::vector<std::string> updates;
    game_testing::Frame frame;
};

Game PlayTwoSeconds(GameHarness& harness) {
    harness.StartAtTitle();
    Playing& playing = harness.StartMode(kArcadeGame, 1);
    Game game;
    for (int i = 0; i < 250; ++i) {
        harness.Step(1);
        std::string line = "state " + std::to_string(playing.playSubstate) + " timers";
        for (const KrTickCount& timer : playing.levelTimers) line += " " + std::to_string(timer.Elapsed());
        for (const KrTickCount* timer : {&playing.levelClock, &playing.mergeTimer, &playing.playTimer})
            line += " " + std::to_string(timer->Elapsed());
        line += " countdowns";
        for (const auto& countdown : playing.countdowns) line += " " + std::to_string(countdown.value) + (countdown.on ? "+" : "");
        game.updates.push_back(line);
    }
    game.frame = harness.DrawFrame();
    return game;
}

class ClockStartTest : public ::testing::TestWithParam<ClockStart> {
protected:
    void TearDown() override { GameHarness::TearDown(); }
};

TEST_P(ClockStartTest, TheProgramDrawsFromItsFirstUpdateAndItsPlayTimersKeepTheirLengthsAcrossTheCrossing) {
    // The loading screen, as the program starts.
    GameHarness& starting = GameHarness::Fresh({}, GetParam().ms);
    ASSERT_EQ(starting.State(), kLoadingState);
    ExpectFramesFromTheFirstUpdate(starting.App());

    // Loaded, at the title.
    GameHarness& game = GameHarness::Loaded(GetParam().ms);
    ASSERT_EQ(game.State(), kIntroState);
    ExpectFramesFromTheFirstUpdate(game.App());

    // A game away from the crossing, and the same game with the crossing a
    // second into it.
    const std::uint32_t crossing = NextCrossing(game.Now());
    const Game away = PlayTwoSeconds(game);
    ASSERT_GT(crossing - game.Now(), 10000u) << "the first game ends well before the crossing";
    game.AdvanceClock(crossing - game.Now() - 1000);
    const std::uint32_t before = game.Now();
    const Game across = PlayTwoSeconds(game);
    ASSERT_LT(crossing - before, game.Now() - before) << "the crossing came during the second game";

    ASSERT_EQ(away.updates.size(), across.updates.size());
    for (std::size_t i = 0; i < away.updates.size(); ++i) ASSERT_EQ(away.updates[i], across.updates[i]) << "update " << i;
    EXPECT_EQ(across.frame.DifferenceFrom(away.frame).Describe(), "none");
}

INSTANTIATE_TEST_SUITE_P(Starts, ClockStartTest, ::testing::ValuesIn(kClockStarts),
                         [](const ::testing::TestParamInfo<ClockStart>& info) { return std::string(info.param.name); });

}  // namespace
