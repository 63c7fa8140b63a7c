// The busiest play frame: the whole application, headless over the
// generated content (the game test harness), on the in-game screen of an
// Arcade game at 800 x 600 on the 2D path (the harness's memory display),
// with every part of the play screen as busy as it gets at once:
//
//   the vessel and the HUD (cauldra parts, floors, progress chamber, score
//   counter, timer, level text, buttons), a full cauldra of 36 tuzzles of
//   mixed colours and sizes, the chamber's ball container with 40 balls
//   (released over the set-up, falling, bouncing and piling up), three
//   particle presets at full emission (steam at full strength, big splashes
//   of droplets, smoke puffs), point and coins popups, a row and a column
//   bonus sweeping, the energy beam at its warning level and a line of
//   scaly letters.
//
// PlayFrame2D is the draw of one frame: the current screen (its widget and
// every sprite, overlay and particle of the application) drawn into the
// display's 800 x 600 screen image.  Between two frames one engine update
// runs outside the timing, so every frame shows a new scene; every 50
// frames the scene is laid out again (also outside the timing) so it stays
// as busy.  The reference is one plain copy of an opaque 800 x 600 picture.
// Goal on one core: the frame under 2 ms.
//
// The harness's display keeps its screen as a plain memory image without a
// surface, and the framework's 2D draws first bring the target's
// transparency up to date: every draw marks the screen's pixels changed,
// so the next one scans all 480,000 of them again (a screen on a real
// surface skips that scan).  PlayFrame2DScreenNotRescanned is the same
// frame with that scan switched off (the screen's transparency forced):
// the cost of the drawing itself, the figure to hold against the goal.
//
// The harness's display here is the 2D (memory) one: play_frame_3d_bench
// draws the same screen on a real display, on the 3D path beside the 2D one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/busy_play_screen.h"
#include "bench/screen_copy.h"
#include "engine/effects/particle_system.h"
#include "framework/app/widget.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/screen/ball_container.h"
#include "game/screen/particle_presets.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/scaly_letters.h"
#include "game/testing/game_harness.h"

namespace {

using busy_play::BusyScreen;
using busy_play::kRelayEvery;
using busy_play::LiveParticles;

void PlayFrames(benchmark::State& state, bool skipScreenRescan) {
    game_testing::GameHarness& game = game_testing::GameHarness::Shared();
    BusyScreen scene(game);
    if (!scene.SetUp()) {
        state.SkipWithError("the Arcade game did not start with its chamber and particles");
        return;
    }
    Pyxa::DDInterface* display = game.App().Display();
    Pyxa::DDImage* screen = display != nullptr ? display->GetScreenImage() : nullptr;
    Pyxa::Widget* widget = game.App().CurrentWidget();
    if (screen == nullptr || widget == nullptr || screen->GetWidth() != 800 || screen->GetHeight() != 600) {
        state.SkipWithError("no 800 x 600 screen image to draw on");
        return;
    }
    const bool wasForced = screen->transparencyForced;
    screen->transparencyForced = skipScreenRescan;
    int n = 0;
    double particles = 0, objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++n % kRelayEvery == 0) scene.LayOut();
        game.Step(1);
        particles += LiveParticles();
        objects += static_cast<double>(TheApp().m_ObjectList.size());
        state.ResumeTiming();
        Pyxa::Graphics g(screen);
        widget->Draw(g);
        benchmark::ClobberMemory();
    }
    screen->transparencyForced = wasForced;
    auto* chamber = dynamic_cast<BallChamberBase*>(scene.p->m_TuzzleChamber);
    state.counters["balls"] = chamber != nullptr ? chamber->container.BallCount() : 0;
    state.counters["tuzzles"] = static_cast<double>(36 - scene.p->grid.CountEmptyCells());
    state.counters["particles"] = n > 0 ? particles / n : 0.0;
    state.counters["objects"] = n > 0 ? objects / n : 0.0;
    state.counters["scaly_letters"] = static_cast<double>(ScalyLetters::Letters().size());
    state.counters["goal_ms"] = 2.0;
}
void PlayFrame2D(benchmark::State& state) { PlayFrames(state, false); }
BENCHMARK(PlayFrame2D)->Unit(benchmark::kMillisecond);

// The same frame with the screen image's transparency scan switched off
// (its transparency forced).  The harness's display keeps the screen as a
// plain memory image: each draw onto it marks its pixels changed, and the
// next draw scans all 480,000 of them again before drawing.  This variant
// shows the frame without that scan (see the figures in the log).
void PlayFrame2DScreenNotRescanned(benchmark::State& state) { PlayFrames(state, true); }
BENCHMARK(PlayFrame2DScreenNotRescanned)->Unit(benchmark::kMillisecond);

BENCHMARK(ReferenceScreenCopy)->Unit(benchmark::kMillisecond);

}  // namespace
