// The main of the benchmarks that run the game through its test harness:
// the shared application is shut down after the run, before the program's
// exit, while the objects its shutdown still uses exist.

#include <benchmark/benchmark.h>

#include "game/testing/game_harness.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game_testing::GameHarness::TearDown();
    return 0;
}
