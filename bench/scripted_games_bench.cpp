// Frames a player really meets: a scripted Arcade game played for three
// minutes and a Karma level played to its end (the game tests' scripted
// player, dragging the first merge it finds), on a real display over the
// dummy video driver, once on the 3D path and once on the 2D path.  Every
// second update (125 a second, so about the 60 frames a second a display
// shows) the frame is drawn as the main loop draws it: the changed widgets
// painted and the 3D scene ended (compose), then the frame shown in the
// window (present).  Each is timed alone.
//
// Counters: the median, 99th percentile and worst compose and present in
// milliseconds, and what the worst compose frame held (live particles, and
// live overlays: the sprites and every other object the engine draws).  Goal on one core (taskset -c 0): the 99th percentile of
// compose and present together at most 4 ms on the default path.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/effects/particle_system.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace {

constexpr int kUpdatesPerSecond = 125;
constexpr int kArcadeUpdates = 180 * kUpdatesPerSecond;
constexpr int kKarmaMostUpdates = 300 * kUpdatesPerSecond;
constexpr int kUpdatesPerFrame = 2;

std::unique_ptr<Pyxa::DDInterface> RealDisplay(game_testing::HarnessApp& app) {
    return std::make_unique<Pyxa::DDInterface>(&app);
}

game_testing::GameHarness& TheGame() {
    static game_testing::GameHarness& game = [] () -> game_testing::GameHarness& {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        game_testing::HarnessApp::displayMaker = RealDisplay;
        return game_testing::GameHarness::Shared();
    }();
    return game;
}

int LiveParticles() {
    int n = 0;
    for (const KrParticleSystem& s : TheApp().m_ParticleSystems) n += static_cast<int>(s.LiveParticleCount());
    return n;
}

struct FrameTimes {
    std::vector<double> compose, present;  // ms
    double worstCompose = -1;
    int worstParticles = 0, worstOverlays = 0;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[at];
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void PlayGame(benchmark::State& state, int type, bool threeD) {
    game_testing::GameHarness& game = TheGame();
    game_testing::HarnessApp& app = game.App();
    for (auto _ : state) {
        game.StartAtTitle();
        app.Set3DMode(threeD, true);
        Pyxa::DDInterface* display = app.Display();
        if (display == nullptr || display->Is3D() != threeD) {
            state.SkipWithError("the display did not take the path asked for");
            return;
        }
        app.SelectPlayer(-1);
        game.AnswerDialogs(std::vector<int>(1000, 1));  // award popups, closed as a player would
        platform::SeedRandom(4242);
        Playing& playing = game.StartMode(type, 1);
        FrameTimes times;
        int updates = 0;
        const std::function<void()> harnessHook = app.afterUpdate;
        app.afterUpdate = [&] {
            if (harnessHook) harnessHook();
            if (++updates % kUpdatesPerFrame != 0 || app.widgetManager->screenImage == nullptr) return;
            const auto start = std::chrono::steady_clock::now();
            app.widgetManager->PaintScreen();
            if (display->Is3D() && display->GetD3D() != nullptr) display->GetD3D()->EndScene();
            const auto composed = std::chrono::steady_clock::now();
            display->Redraw(nullptr);
            const auto shown = std::chrono::steady_clock::now();
            times.compose.push_back(Ms(composed - start));
            times.present.push_back(Ms(shown - composed));
            if (times.compose.back() > times.worstCompose) {
                times.worstCompose = times.compose.back();
                times.worstParticles = LiveParticles();
                times.worstOverlays = KrOverlay::LiveOverlayCount();
            }
        };
        game_testing::ScriptedPlayer player(game, playing);
        if (type == kKarmaGame)
            player.PlayUntil([&] { return playing.playSubstate == Playing::kLevelDone; }, kKarmaMostUpdates);
        else
            player.PlayUntil([] { return false; }, kArcadeUpdates);
        app.afterUpdate = harnessHook;
        std::vector<double> whole(times.compose.size());
        for (size_t i = 0; i < whole.size(); ++i) whole[i] = times.compose[i] + times.present[i];
        state.counters["frames"] = static_cast<double>(times.compose.size());
        state.counters["seconds_played"] = static_cast<double>(updates) / kUpdatesPerSecond;
        state.counters["compose_median_ms"] = Percentile(times.compose, 0.5);
        state.counters["compose_p99_ms"] = Percentile(times.compose, 0.99);
        state.counters["compose_worst_ms"] = times.worstCompose;
        state.counters["present_median_ms"] = Percentile(times.present, 0.5);
        state.counters["present_p99_ms"] = Percentile(times.present, 0.99);
        state.counters["present_worst_ms"] = Percentile(times.present, 1.0);
        state.counters["frame_p99_ms"] = Percentile(whole, 0.99);
        state.counters["goal_frame_p99_ms_one_core"] = 4;
        state.counters["worst_particles"] = times.worstParticles;
        state.counters["worst_overlays"] = times.worstOverlays;
        game.StartAtTitle();
    }
}

void Arcade3D(benchmark::State& state) { PlayGame(state, kArcadeGame, true); }
void Arcade2D(benchmark::State& state) { PlayGame(state, kArcadeGame, false); }
void Karma3D(benchmark::State& state) { PlayGame(state, kKarmaGame, true); }
void Karma2D(benchmark::State& state) { PlayGame(state, kKarmaGame, false); }

BENCHMARK(Arcade3D)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Arcade2D)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Karma3D)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Karma2D)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
