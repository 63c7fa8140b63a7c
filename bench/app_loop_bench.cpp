// The main loop: its own cost per update and per presented frame, with the
// widget manager's bare update as the reference; and the processor time the
// framework demonstration takes while it runs under the dummy video driver
// (goal: at most 5 % of one core).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/pyxa_app_base.h"
#include "framework/app/testing/fake_app_display.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/temp_dir.h"

namespace {

class BenchApp : public Pyxa::PyxaAppBase {
public:
    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override {
        return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
    }
};

// A running application on a manual clock with a fake window and display,
// and a screen of twenty idle widgets.
struct LoopRig {
    LoopRig() {
        // The benchmark's own switches (--benchmark_out and the like) are
        // not the application's.
        app.processCommandLine = "app_loop_bench";
        app.instanceFolder = folder.Path();
        app.Init();
        app.loaderAcknowledged = true;
        app.mainLoopRunning = true;
        for (int i = 0; i < 20; ++i) {
            widgets.push_back(std::make_unique<Pyxa::Widget>());
            widgets.back()->Resize(i * 30, i * 20, 40, 30);
            app.widgetManager->AddWidget(widgets.back().get());
        }
        app.Process();
        app.Process();
    }
    ~LoopRig() {
        for (auto& w : widgets) app.widgetManager->RemoveWidget(w.get());
    }
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    kr_testing::TempDir folder;
    BenchApp app;
    std::vector<std::unique_ptr<Pyxa::Widget>> widgets;
};

void BM_WidgetManagerUpdateStep(benchmark::State& state) {
    LoopRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(rig.app.widgetManager->UpdateStep());
}
BENCHMARK(BM_WidgetManagerUpdateStep)->Unit(benchmark::kMicrosecond);

void BM_LoopPassWithOneUpdate(benchmark::State& state) {
    LoopRig rig;
    for (auto _ : state) {
        rig.app.owedTime = rig.app.updateInterval;
        rig.app.updatesInARow = 0;
        rig.app.Process();
    }
    if (rig.app.updateCount < static_cast<int>(state.iterations())) state.SkipWithError("a pass did not update");
}
BENCHMARK(BM_LoopPassWithOneUpdate)->Unit(benchmark::kMicrosecond);

void BM_LoopPassPresentingAnUnchangedFrame(benchmark::State& state) {
    LoopRig rig;
    for (auto _ : state) {
        rig.app.updatedSinceLastDraw = true;
        rig.app.redrawForced = true;
        rig.app.Process();
    }
    if (rig.app.drawCount < static_cast<int>(state.iterations())) state.SkipWithError("a pass did not present");
}
BENCHMARK(BM_LoopPassPresentingAnUnchangedFrame)->Unit(benchmark::kMicrosecond);

// Runs the demonstration under the dummy drivers in a fresh home folder.
bool RunDemo(const std::vector<std::string>& arguments, platform::ProgramRun* run) {
    const kr_testing::TempDir dir;
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.Path(),
                                          "XDG_RUNTIME_DIR=" + (dir / "runtime"), "XDG_DATA_HOME=" + dir.Path(),
                                          "KR_REGISTRY_FILE=" + (dir / "registry.txt")};
    return platform::RunProgramMeasured(FRAMEWORK_DEMO_PATH, arguments, env, run) && run->exitStatus == 0;
}

// The demonstration for 3 s of real time: processor time over wall time.
// For comparison, a run that ends after its first update (start-up, loading
// and shutdown only) gives the share of the running loop alone.
void BM_DemoProcessorShareUnderDummyDriver(benchmark::State& state) {
    for (auto _ : state) {
        platform::ProgramRun brief;
        platform::ProgramRun run;
        if (!RunDemo({"--updates", "1"}, &brief) || !RunDemo({"--seconds", "3"}, &run)) {
            state.SkipWithError("the demonstration did not run");
            break;
        }
        state.counters["cpu_percent"] = 100.0 * run.processorSeconds / run.wallSeconds;
        state.counters["goal_percent"] = 5.0;
        state.counters["wall_s"] = run.wallSeconds;
        state.counters["startup_cpu_ms"] = 1000.0 * brief.processorSeconds;
        if (run.wallSeconds > brief.wallSeconds) {
            state.counters["loop_cpu_percent"] =
                100.0 * (run.processorSeconds - brief.processorSeconds) / (run.wallSeconds - brief.wallSeconds);
        }
    }
}
BENCHMARK(BM_DemoProcessorShareUnderDummyDriver)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
