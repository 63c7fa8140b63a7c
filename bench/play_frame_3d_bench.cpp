// The busiest play frame (the screen of play_frame_bench.cpp: full vessel
// and HUD, a full cauldra, 40 chamber balls, steam, splashes and smoke,
// popups, bonuses, the energy beam and scaly letters) drawn on a real
// display, as the program draws it: the framework's display over the
// platform's DirectDraw stand-in on the dummy video driver, its screen on a
// draw surface.
//
// PlayFrame3D draws the frame on the 3D path (the software 3D device; every
// image a texture, the frame's scene ended after the draw, as the display's
// present does), its bands drawn on as many threads as the argument says
// (0: one per core the process may use, as the program does).
// PlayFrame2DSurface then switches the same application to 2D at run time,
// as the options do, and draws the same scene on the 2D path onto the same
// kind of surface: the pair is the cost of the 3D path against the 2D one.
// Presentation is left out of both.  The reference is one plain copy of an
// opaque 800 x 600 picture.  Besides the wall time, cpu_ms is the processor
// time of the whole process a frame (every drawing thread's).
//
// Goals: the frame at most 2 ms on four cores and at most 8 ms on one
// (taskset -c 0) on the default path (2D, as docs/design.md says why; the 3D
// figures are the ones to hold against the 2D frame); the banded frame's
// processor time at most 1.2 times the one-thread frame's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/busy_play_screen.h"
#include "bench/screen_copy.h"
#include "framework/app/widget.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "game/testing/game_harness.h"
#include "platform/ddraw_config.h"
#include "platform/perf_counter.h"
#include "platform/raster_workers.h"

namespace {

using busy_play::BusyScreen;
using busy_play::kRelayEvery;
using busy_play::LiveParticles;

// The application's display: the real one, asked for the 3D path.
std::unique_ptr<Pyxa::DDInterface> RealDisplay(game_testing::HarnessApp& app) {
    auto display = std::make_unique<Pyxa::DDInterface>(&app);
    display->Set3D(true);
    return display;
}

struct Rig {
    game_testing::GameHarness* game = nullptr;
    std::unique_ptr<BusyScreen> scene;
    bool ready = false;
};

// One busy screen for both benchmarks: the application is built (and its
// content loaded) once, on the 3D path.
Rig& TheRig() {
    static Rig rig = [] {
        Rig r;
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        game_testing::HarnessApp::displayMaker = RealDisplay;
        r.game = &game_testing::GameHarness::Shared();
        r.scene = std::make_unique<BusyScreen>(*r.game);
        r.ready = r.scene->SetUp();
        return r;
    }();
    return rig;
}

void PlayFrames(benchmark::State& state, bool threeD, int threads) {
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("the Arcade game did not start with its chamber and particles");
        return;
    }
    game_testing::HarnessApp& app = rig.game->App();
    // The device is made again with the display, taking the thread count.
    platform::ddraw::CurrentConfig().rasterThreads = threads;
    app.Set3DMode(!threeD, true);
    app.Set3DMode(threeD, true);
    Pyxa::DDInterface* display = app.Display();
    if (display == nullptr || display->Is3D() != threeD || (threeD && display->GetD3D() == nullptr)) {
        state.SkipWithError(threeD ? "the display did not come up on the 3D path" : "the display stayed in 3D");
        return;
    }
    Pyxa::DDImage* screen = display->GetScreenImage();
    Pyxa::Widget* widget = app.CurrentWidget();
    if (screen == nullptr || widget == nullptr || screen->GetWidth() != 800 || screen->GetHeight() != 600) {
        state.SkipWithError("no 800 x 600 screen image to draw on");
        return;
    }
    const auto drawFrame = [&] {
        Pyxa::Graphics g(screen);
        widget->Draw(g);
        if (threeD) display->GetD3D()->EndScene();
    };
    drawFrame();  // textures and surfaces are made once
    int n = 0;
    double particles = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++n % kRelayEvery == 0) rig.scene->LayOut();
        rig.game->Step(1);
        particles += LiveParticles();
        const double cpuBefore = platform::ProcessCpuSeconds();
        state.ResumeTiming();
        drawFrame();
        benchmark::ClobberMemory();
        state.PauseTiming();
        cpu += platform::ProcessCpuSeconds() - cpuBefore;
        state.ResumeTiming();
    }
    platform::ddraw::CurrentConfig().rasterThreads = 0;
    state.counters["particles"] = n > 0 ? particles / n : 0.0;
    state.counters["cpu_ms"] = n > 0 ? 1000.0 * cpu / n : 0.0;
    state.counters["threads"] = !threeD ? 1 : threads > 0 ? threads : platform::d3d::UsableCores();
    state.counters["goal_ms_4_cores"] = 2;
    state.counters["goal_ms_1_core"] = 8;
    state.counters["goal_cpu_ratio"] = 1.2;
}

void PlayFrame3D(benchmark::State& state) { PlayFrames(state, true, static_cast<int>(state.range(0))); }
void PlayFrame2DSurface(benchmark::State& state) { PlayFrames(state, false, 1); }

BENCHMARK(PlayFrame3D)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayFrame2DSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceScreenCopy)->Unit(benchmark::kMillisecond);

}  // namespace
