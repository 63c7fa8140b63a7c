// The game's start and its title at rest, measured on the real program over
// the real content, each beside the framework demonstration in the same run.
//
// Cold start: the game from process start to its title (--updates 1 ends it
// at the title's first update, so the figure includes the shutdown) with all
// loading steps, the content read from the packed archive alone; wall time,
// processor time and peak resident memory.  Goal: under 1.5 s and 250 MB.
// The "serial" figures are the same start with the pictures decoded by the
// loading steps alone (no decoding workers), as the reference for them.
//
// Title at rest in a window: the game left at its title in a real X window
// (run under xvfb-run: scripts/bench does), its own processor time over ten
// seconds of title; the demonstration the same way.  The share of the loop
// alone is the long run less a run that ends at its first update, over the
// wall time between them.  Goal: under 10 % of one core.  The game starts as
// on a first start (/0: the path its 3D test chooses), or with the path a
// player chose before stored (/2: 2D, /3: 3D, with the 3D test's passed
// outcome kept from an earlier start), so both paths are measured side by
// side.
//
// The machine may be loaded by others: every figure is repeated and the
// medians are the ones to read; the load average is printed with them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr int kTitleUpdates = 1250;  // 10 s of 8 ms updates
constexpr int kDemoSeconds = 10;

// A private home for one run: registry file, data and runtime folders.
std::vector<std::string> PrivateEnvironment(const kr_testing::TempDir& dir, const std::string& videoDriver) {
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=" + videoDriver, "SDL_AUDIODRIVER=dummy",
                                    "HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + (dir / "runtime"),
                                    "XDG_DATA_HOME=" + dir.Path(), "KR_REGISTRY_FILE=" + (dir / "registry.txt")};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "SDL_FRAMEBUFFER_ACCELERATION", "KR_RASTER_THREADS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// The game in a folder of its own: the program and the loose files of the
// content's root folder copied, the archive linked, and no loose Pictures or
// Sounds, so every picture and sound comes out of the archive.
class GameFolder {
public:
    GameFolder() {
        const fs::path from(KR_GAME_DIR);
        for (const auto& entry : fs::directory_iterator(from)) {
            if (!entry.is_regular_file()) continue;
            const fs::path name = entry.path().filename();
            if (name == fs::path(GAME_ARCHIVE).filename()) {
                fs::create_symlink(entry.path(), dir_ / name.string());
            } else {
                fs::copy_file(entry.path(), dir_ / name.string());
            }
        }
    }
    std::string Program() const { return dir_ / fs::path(GAME_PATH).filename().string(); }

private:
    kr_testing::TempDir dir_;
};

// The registry of a player who chose a path before (2 or 3 for 2D or 3D)
// and whose 3D test passed; nothing for a first start (0).
void WriteChosenPath(const std::string& file, int path) {
    if (path == 0) return;
    std::ofstream out(file);
    out << "KRREG 1\nK =Software\nK =Software\\Krandell\nK =Software\\Krandell\\Tuzzles\n"
        << "K =Software\\Krandell\\Tuzzles\\Quaxel\n"
        << "V 4 =Is3D =%0" << (path == 3 ? 1 : 0) << "%00%00%00\n"
        << "K =Software\\Krandell\\Tuzzles\\Quaxel\\Test3D\n"
        << "V 3 =DisplayGUID =%11z%0F_=%0DWN%80SoftRas\nV 1 =FailureReason =%00\n"
        << "V 4 =MinVidMemory =%06%00%00%00\nV 4 =RecVidMemory =%0E%00%00%00\n"
        << "V 4 =Version =%02%00%00%00\nV 1 =Warning =%00\nEND\n";
}

bool Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& videoDriver,
         platform::ProgramRun* run, const std::vector<std::string>& extraEnvironment = {}, int path = 0) {
    const kr_testing::TempDir home;
    std::vector<std::string> env = PrivateEnvironment(home, videoDriver);
    WriteChosenPath(home / "registry.txt", path);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    return platform::RunProgramMeasured(program, arguments, env, run) && run->exitStatus == 0;
}

// One more start with the loading list timing its steps: the slowest steps
// and the time by kind of file, printed before the figures.
void PrintSlowestLoadingSteps(const GameFolder& game) {
    const kr_testing::TempDir dir;
    const std::string file = dir / "steps.txt";
    platform::ProgramRun run;
    if (!Run(game.Program(), {"--updates", "1"}, "dummy", &run, {"KR_LOADING_STEP_TIMES=" + file})) return;
    std::ifstream in(file);
    std::vector<std::pair<long long, std::string>> steps;
    long long micros = 0;
    std::string name;
    while (in >> micros && std::getline(in >> std::ws, name)) steps.emplace_back(micros, name);
    long long total = 0;
    std::map<std::string, std::pair<long long, int>> byKind;
    for (const auto& [us, path] : steps) {
        total += us;
        const std::size_t dot = path.rfind('.');
        auto& kind = byKind[dot == std::string::npos ? std::string("(none)") : path.substr(dot)];
        kind.first += us;
        ++kind.second;
    }
    std::sort(steps.begin(), steps.end(), std::greater<>());
    std::printf("Loading list: %zu steps, %.0f ms on the loading thread\n", steps.size(), total / 1000.0);
    for (const auto& [ext, sum] : byKind) {
        std::printf("  %-6s %4d steps %8.1f ms\n", ext.c_str(), sum.second, sum.first / 1000.0);
    }
    std::printf("  slowest steps:\n");
    for (std::size_t i = 0; i < steps.size() && i < 12; ++i) {
        std::printf("  %8.1f ms  %s\n", steps[i].first / 1000.0, steps[i].second.c_str());
    }
    std::fflush(stdout);
}

void AddLoadAverage(benchmark::State& state) {
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load_avg"] = load[0];
}

void BM_ColdStartToTitle(benchmark::State& state) {
    const GameFolder game;
    static bool printed = false;
    if (!printed) {
        printed = true;
        PrintSlowestLoadingSteps(game);
    }
    for (auto _ : state) {
        platform::ProgramRun run;
        platform::ProgramRun serial;
        platform::ProgramRun demo;
        if (!Run(game.Program(), {"--updates", "1"}, "dummy", &run) ||
            !Run(game.Program(), {"--updates", "1"}, "dummy", &serial, {"KR_DECODE_AHEAD_WORKERS=0"}) ||
            !Run(FRAMEWORK_DEMO_PATH, {"--updates", "1"}, "dummy", &demo)) {
            state.SkipWithError("the game or the demonstration did not run");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        state.counters["ms"] = 1000.0 * run.wallSeconds;
        state.counters["cpu_ms"] = 1000.0 * run.processorSeconds;
        state.counters["peak_MB"] = run.peakResidentBytes / kMegabyte;
        state.counters["serial_ms"] = 1000.0 * serial.wallSeconds;
        state.counters["serial_cpu_ms"] = 1000.0 * serial.processorSeconds;
        state.counters["serial_peak_MB"] = serial.peakResidentBytes / kMegabyte;
        state.counters["demo_ms"] = 1000.0 * demo.wallSeconds;
        state.counters["demo_peak_MB"] = demo.peakResidentBytes / kMegabyte;
        state.counters["goal_ms"] = 1500.0;
        state.counters["goal_MB"] = 250.0;
        AddLoadAverage(state);
    }
}
BENCHMARK(BM_ColdStartToTitle)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The processor share of a program's loop: a long run less a brief one.
double LoopPercent(const platform::ProgramRun& brief, const platform::ProgramRun& whole) {
    const double wall = whole.wallSeconds - brief.wallSeconds;
    return wall > 0.0 ? 100.0 * (whole.processorSeconds - brief.processorSeconds) / wall : 0.0;
}

void BM_TitleAtRestInWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run -a (scripts/bench does)");
        return;
    }
    const GameFolder game;
    const int path = static_cast<int>(state.range(0));
    for (auto _ : state) {
        platform::ProgramRun brief, whole, demoBrief, demoWhole;
        if (!Run(game.Program(), {"--updates", "1"}, "x11", &brief, {}, path) ||
            !Run(game.Program(), {"--updates", std::to_string(kTitleUpdates)}, "x11", &whole, {}, path) ||
            !Run(FRAMEWORK_DEMO_PATH, {"--updates", "1"}, "x11", &demoBrief) ||
            !Run(FRAMEWORK_DEMO_PATH, {"--seconds", std::to_string(kDemoSeconds)}, "x11", &demoWhole)) {
            state.SkipWithError("the game or the demonstration did not run in the window");
            break;
        }
        state.SetIterationTime(whole.wallSeconds - brief.wallSeconds);
        state.counters["cpu_percent"] = LoopPercent(brief, whole);
        state.counters["demo_cpu_percent"] = LoopPercent(demoBrief, demoWhole);
        state.counters["goal_percent"] = 10.0;
        state.counters["title_s"] = whole.wallSeconds - brief.wallSeconds;
        state.counters["peak_MB"] = whole.peakResidentBytes / kMegabyte;
        AddLoadAverage(state);
    }
}
BENCHMARK(BM_TitleAtRestInWindow)->Arg(0)->Arg(2)->Arg(3)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
