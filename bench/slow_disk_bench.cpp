// The game's moments that write the settings and a player's file, on a
// normal disk and on a slow one: every fsync of the process held for a
// second, as on a busy or USB disk or a network home
// (bench/testing/slow_disk.h).  The whole application runs headless through
// the game test harness, its writes held and written behind as the
// program's run writes them (foundation/app/write_moments.h), each file
// flushed to the disk as the program flushes it.
//
// Each figure is the time the main thread spends in the moment: the time
// the game shows no frame and takes no input.  The slow disk's figures are
// read against the normal disk's of the same run (argument 0 normal, 1000
// the fsync's milliseconds).  Goals with every fsync at 1 s: no moment over
// 3 s, the start to the title within 10 s of its normal time, the end of
// the run's writes (what a close or a signal waits for) within 10 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

#include "bench/testing/slow_disk.h"
#include "foundation/app/write_moments.h"
#include "game/app/highscores.h"
#include "game/frontend/town_locations.h"
#include "game/frontend/tuzzles.h"
#include "game/frontend/vuzivedor.h"
#include "game/testing/game_harness.h"
#include "platform/registry.h"

namespace {

using game_testing::GameHarness;

// The program's run of writes, for the whole benchmark program.
Kr::RunOfWrites& Run() {
    static auto* run = new Kr::RunOfWrites;
    return *run;
}

// The shared application with a player holding coins, in the town.
GameHarness& InTown() {
    Run();
    platform::SetRegistryFlushToDisk(true);
    bench_testing::SetFsyncDelayMs(0);
    GameHarness& game = GameHarness::Shared();
    Tuzzles& app = game.App();
    if (!app.HasPlayer()) app.CreatePlayer("BENCH");
    if (game.State() != kVuzivedorState) {
        game.StartAtTitle();
        game.EnterTownFromTitle();
        game.CloseFactoryGuide();
    }
    Kr::FinishWrites();
    return game;
}

// Times one moment on the main thread: the disk's delay set, the writer idle
// before it.
void TimeMoment(benchmark::State& state, const std::function<void(GameHarness&)>& moment) {
    GameHarness& game = InTown();
    for (auto _ : state) {
        bench_testing::SetFsyncDelayMs(static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        {
            const Kr::WriteMoment writes;
            moment(game);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Kr::FinishWrites();
        bench_testing::SetFsyncDelayMs(0);
    }
}

void OptionsApply(benchmark::State& state) {
    TimeMoment(state, [](GameHarness& game) {
        game.AnswerDialogs({5});
        game.App().ShowOptionsDialog();
    });
}

void Purchase(benchmark::State& state) {
    TimeMoment(state, [](GameHarness& game) {
        game.App().SetProfileInt("COINS", "TotalCoins", 1000);
        static_cast<Vuzivedor*>(game.App().GetState(kVuzivedorState))->Construct(town::kGlorpBridge);
    });
}

void HighScore(benchmark::State& state) {
    static int score = 5000000;
    TimeMoment(state, [](GameHarness& game) {
        HighScoreTable rows;
        game.App().GetHighScores().Insert("Arcade", rows.data(), kHighScoreRows, true, "BENCH", ++score);
    });
}

void NewPlayer(benchmark::State& state) {
    GameHarness& game = InTown();
    Tuzzles& app = game.App();
    const int current = app.m_CurrentPlayer;
    for (auto _ : state) {
        bench_testing::SetFsyncDelayMs(static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        int made = -1;
        {
            const Kr::WriteMoment writes;
            made = app.CreatePlayer("NEWCOMER");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bench_testing::SetFsyncDelayMs(0);
        app.DeletePlayer(made);
        app.SelectPlayer(current);
        Kr::FinishWrites();
    }
}

// What the end of the run waits for (a close, SAVE AND QUIT's exit or a
// signal): the writes of a moment that changed both files.
void EndOfRun(benchmark::State& state) {
    GameHarness& game = InTown();
    for (auto _ : state) {
        {
            const Kr::WriteMoment writes;
            game.App().SetProfileInt("COINS", "TotalCoins", game.App().GetTotalCoins() + 1);
            HighScoreTable rows;
            game.App().GetHighScores().Insert("Karma", rows.data(), kHighScoreRows, true, "BENCH", 9000000);
        }
        bench_testing::SetFsyncDelayMs(static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        Kr::FinishWrites();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bench_testing::SetFsyncDelayMs(0);
    }
}

// From nothing to the title: the application made, its start-up and its
// loading, over fresh settings and data.
void StartToTitle(benchmark::State& state) {
    Run();
    platform::SetRegistryFlushToDisk(true);
    for (auto _ : state) {
        bench_testing::SetFsyncDelayMs(static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        GameHarness& game = GameHarness::Loaded(GameHarness::kClockStart);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (game.State() != kIntroState) state.SkipWithError("the title did not come");
        bench_testing::SetFsyncDelayMs(0);
        Kr::FinishWrites();
        GameHarness::TearDown();
    }
}

#define SLOW_DISK_BENCH(name) \
    BENCHMARK(name)->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)
SLOW_DISK_BENCH(StartToTitle)->Iterations(1);
SLOW_DISK_BENCH(OptionsApply);
SLOW_DISK_BENCH(Purchase);
SLOW_DISK_BENCH(HighScore);
SLOW_DISK_BENCH(NewPlayer);
SLOW_DISK_BENCH(EndOfRun);

}  // namespace
