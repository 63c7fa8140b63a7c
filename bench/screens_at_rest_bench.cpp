// Screens a player leaves alone, each run by the program's own main loop
// (its pacing, updates, drawing and presentation) on a real display, beside
// the title at rest measured the same way in the same run:
//   FullTown       the town with every building bought and built (its
//                  walkers, waterfall, steam and marker still moving),
//                  and beside it the same town with its particles still
//                  updated but not drawn (what the town costs besides
//                  drawing its steam, mist and waterfall);
//   PausedFactory  a factory level paused by the window losing the
//                  foreground, the pause picture over the darkened game.
// The loop runs on the harness's clock, which its sleeps move on: the
// processor time the loop takes for ten seconds of that clock, as a share
// of those ten seconds, is the share of one core the screen costs, free of
// what else the machine runs.  fps counts the frames drawn a second, ups the
// updates (125 a second: the screen's animations keep their pace).
//
// Goal: each screen at most the title's share (and the title's under 10 %,
// game_start_bench measures it in a real window).  The argument is the
// drawing path: 2 the 2D path (the default), 3 the 3D path.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/effects/particle_system.h"
#include "framework/graphics/dd_interface.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/vuzivedor.h"
#include "game/testing/game_harness.h"
#include "platform/perf_counter.h"

namespace {

using game_testing::GameHarness;

constexpr std::uint32_t kRestMs = 10000;

std::unique_ptr<Pyxa::DDInterface> RealDisplay(game_testing::HarnessApp& app) {
    return std::make_unique<Pyxa::DDInterface>(&app);
}

GameHarness& Game() {
    static GameHarness* game = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        game_testing::HarnessApp::displayMaker = RealDisplay;
        return &GameHarness::Shared();
    }();
    return *game;
}

struct Share {
    double cpuPercent = 0.0;
    double fps = 0.0;
    double ups = 0.0;
};

// The program's main loop, as it runs between messages, for kRestMs of its clock.
Share LeftAlone(GameHarness& game) {
    game_testing::HarnessApp& app = game.App();
    const std::uint32_t start = game.Now();
    const int draws = app.drawCount;
    const int updates = app.updateCount;
    const double cpu = platform::ProcessCpuSeconds();
    while (game.Now() - start < kRestMs && !app.shutDown) {
        app.PumpMessages();
        app.ReplayQueuedMessages();
        app.Process(true);
    }
    const double seconds = (game.Now() - start) / 1000.0;
    return {100.0 * (platform::ProcessCpuSeconds() - cpu) / seconds, (app.drawCount - draws) / seconds,
            (app.updateCount - updates) / seconds};
}

bool OnPath(GameHarness& game, int path) {
    game_testing::HarnessApp& app = game.App();
    const bool threeD = path == 3;
    app.Set3DMode(!threeD, true);
    app.Set3DMode(threeD, true);
    return app.Display() != nullptr && app.Display()->Is3D() == threeD;
}

// The title once its logo has come in and its buttons take input.
bool TitleAtRest(GameHarness& game) {
    game.StartAtTitle();
    game.Step(1000);
    return game.State() == kIntroState;
}

// The town of a player who owns every building, the factory's eight imps
// among them, its guide read.
bool FullTown(GameHarness& game) {
    game.StartAtTitle();
    TuzzlesBase& app = game.App();
    if (!app.PlayerExists(0)) app.CreatePlayer("REST");
    for (int i = 0; i < town::kLocationCount; ++i) {
        app.SetProfileInt(nullptr, ("BOUGHT_LOC" + std::to_string(i)).c_str(), 1);
        app.SetProfileInt(nullptr, ("HasVistiedLocation_" + std::to_string(i)).c_str(), 1);
    }
    app.SetProfileInt(nullptr, "FactoryLevelsCompleted", 72);
    app.SetProfileInt(nullptr, "HasBeenShopping", 1);
    if (!game.EnterTownFromTitle()) return false;
    game.CloseFactoryGuide();
    game.Step(250);
    return game.State() == kVuzivedorState;
}

// A factory level under way, then the window in the background.
bool PausedFactory(GameHarness& game) {
    game.StartAtTitle();
    Playing& playing = game.StartMode(kFactoryGame, 1);
    if (!game.StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000)) return false;
    game.CloseFactoryGuide();
    game.Step(250);
    game.SetForeground(false);
    game.Step(125);
    return game.State() == kPlayingPausedState;
}

void ScreenAtRest(benchmark::State& state, const std::function<bool(GameHarness&)>& reach) {
    GameHarness& game = Game();
    const int path = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!OnPath(game, path) || !TitleAtRest(game)) {
            state.SkipWithError("the title did not come on the chosen path");
            break;
        }
        const Share title = LeftAlone(game);
        if (!reach(game)) {
            state.SkipWithError("the screen was not reached");
            break;
        }
        const Share screen = LeftAlone(game);
        if (game.State() == kVuzivedorState) {
            KrParticleSystem& particles = game.App().m_ParticleSystems[0];
            particles.Hide();
            state.counters["undrawn_particles_cpu_percent"] = LeftAlone(game).cpuPercent;
            particles.Show();
        }
        game.SetForeground(true);
        // A click on the pause picture goes back to the game.
        if (game.State() == kPlayingPausedState) game.Click(400, 300);
        state.SetIterationTime(kRestMs / 1000.0);
        state.counters["cpu_percent"] = screen.cpuPercent;
        state.counters["fps"] = screen.fps;
        state.counters["ups"] = screen.ups;
        state.counters["title_cpu_percent"] = title.cpuPercent;
        state.counters["title_fps"] = title.fps;
    }
    game.StartAtTitle();
}

void FullTownAtRest(benchmark::State& state) { ScreenAtRest(state, FullTown); }
void PausedFactoryAtRest(benchmark::State& state) { ScreenAtRest(state, PausedFactory); }

BENCHMARK(FullTownAtRest)->Arg(2)->Arg(3)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PausedFactoryAtRest)->Arg(2)->Arg(3)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
