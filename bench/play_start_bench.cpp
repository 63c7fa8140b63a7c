// The start of a game after the title: the whole application, headless over
// the generated content (the game test harness).
//
// PlayPicturesLoad: the pictures of the in-game screens and the factory map,
// which the program loads after the title (from the title's PLAY on, while
// the player picks a player and a place in the town), loaded whole into a
// bank of their own on the caller's thread with the decoding workers.  It is
// the longest a game's first frame can wait for them: a game started before
// any of them had loaded.
//
// FirstArcadeFrame: from the title, the switch into a new Arcade game and
// its first frame drawn, the pictures loaded (the usual case: the town takes
// the player longer than the load).
//
// The first play frame's delay is FirstArcadeFrame, plus at worst
// PlayPicturesLoad.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/app/overlays.h"
#include "game/frontend/play_pictures.h"
#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

void PlayPicturesLoad(benchmark::State& state) {
    game_testing::GameHarness::Shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto bank = std::make_unique<Overlays>();
        state.ResumeTiming();
        PlayPictures pictures(bank.get());
        pictures.Wait();
        if (!pictures.Done()) state.SkipWithError("the play pictures did not load");
        state.PauseTiming();
        bank.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PlayPicturesLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(2);

void FirstArcadeFrame(benchmark::State& state) {
    game_testing::GameHarness& game = game_testing::GameHarness::Shared();
    for (auto _ : state) {
        state.PauseTiming();
        game.StartAtTitle();
        state.ResumeTiming();
        game.StartMode(0, 1);
        game.DrawFrame();
    }
}
BENCHMARK(FirstArcadeFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(2);

}  // namespace
