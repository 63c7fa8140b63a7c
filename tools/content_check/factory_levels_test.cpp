// The factory check: every shipped factory level played on the real in-game
// screen by the factory player (factory_player.h) at a person's pace, one
// move every 2.5 seconds of game time, the screen drawn as the game draws.
// It prints a table, one line per level: won (+) or lost (-) per seed, the
// mean share of the level's time the won games used, the mean moves.
//
// It fails when a level is won in fewer than two of three seeds (with fewer
// seeds: in fewer than all), or when a window of eight levels is easier on
// average (a smaller mean share of time) than an earlier one.
//
// CONTENT_CHECK_FACTORY steers it: "full" plays every level with three
// seeds (scripts/factory-check); unset, one seed on a fixed sample of
// levels, every kind among them; "off" skips it.
// CONTENT_CHECK_FACTORY_LEVELS ("1-8,15") and CONTENT_CHECK_FACTORY_SEEDS
// narrow or widen a run; CONTENT_CHECK_FACTORY_TRACE prints, per game, when
// the goal came each step further (seconds of the clock used:progress).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/testing/game_harness.h"
#include "tools/content_check/check_player_test.h"
#include "tools/content_check/factory_player.h"

namespace {

using content_check::FactoryRun;

constexpr int kLevels = 72;
constexpr int kWindow = 8;
constexpr double kWindowTolerance = 0.02;
// One seed on these in CI, within about two minutes of a debug build: every
// kind of level once (sunshine, the ten goals, switch), each at the quickest
// of its levels.
const std::vector<int> kSample = {1, 2, 3, 4, 5, 6, 7, 10, 11, 14, 22, 24};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::vector<int> ParseLevels(const std::string& text) {
    std::vector<int> levels;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const std::size_t dash = part.find('-');
        const int first = std::atoi(part.substr(0, dash).c_str());
        const int last = dash == std::string::npos ? first : std::atoi(part.substr(dash + 1).c_str());
        for (int l = std::max(first, 1); l <= std::min(last, kLevels); ++l) levels.push_back(l);
    }
    return levels;
}

class FactoryLevelsTest : public content_check::CheckPlayerTest {
protected:
    FactoryLevelsTest() : CheckPlayerTest("FACTORY") {}
};

struct LevelResult {
    int level = 0;
    std::vector<FactoryRun> runs;
    int Won() const {
        int n = 0;
        for (const FactoryRun& r : runs) n += r.won ? 1 : 0;
        return n;
    }
    double Share() const {
        double sum = 0;
        for (const FactoryRun& r : runs) sum += r.timeShare;
        return runs.empty() ? 1 : sum / static_cast<double>(runs.size());
    }
    double Moves() const {
        double sum = 0;
        for (const FactoryRun& r : runs) sum += r.moves;
        return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
    }
};

TEST_F(FactoryLevelsTest, EveryLevelIsWonAtAPersonsPaceAndTheWindowsGrowHarder) {
    const std::string mode = Env("CONTENT_CHECK_FACTORY");
    if (mode == "off") GTEST_SKIP() << "CONTENT_CHECK_FACTORY=off";
    const bool full = mode == "full";
    std::vector<int> levels = full ? ParseLevels("1-72") : kSample;
    if (!Env("CONTENT_CHECK_FACTORY_LEVELS").empty()) levels = ParseLevels(Env("CONTENT_CHECK_FACTORY_LEVELS"));
    int seeds = full ? 3 : 1;
    if (!Env("CONTENT_CHECK_FACTORY_SEEDS").empty()) seeds = std::max(1, std::atoi(Env("CONTENT_CHECK_FACTORY_SEEDS").c_str()));
    const bool trace = !Env("CONTENT_CHECK_FACTORY_TRACE").empty();
    const int needed = seeds >= 3 ? seeds - 1 : seeds;

    std::printf("factory check: one move per %.1f s, %d seed(s)\n", static_cast<double>(content_check::kUpdatesPerMove) / content_check::kUpdatesPerSecond, seeds);
    std::printf("level  won  share  moves  reached\n");
    std::vector<LevelResult> results;
    for (const int level : levels) {
        LevelResult result{level, {}};
        std::string marks, reached;
        for (int s = 0; s < seeds; ++s) {
            const FactoryRun run = content_check::PlayFactoryLevel(Game(), level, 1000u + 7919u * static_cast<unsigned>(s));
            result.runs.push_back(run);
            marks += run.won ? '+' : '-';
            reached += " " + std::to_string(run.progress) + "/" + std::to_string(run.required);
            if (trace) {
                std::printf("trace %d %d:", level, s);
                for (const FactoryRun::Step& step : run.steps) std::printf(" %.1f:%d", step.seconds, step.progress);
                std::printf("\n");
            }
        }
        std::printf("%5d  %-3s  %4.0f%%  %5.1f %s\n", level, marks.c_str(), 100 * result.Share(), result.Moves(),
                    reached.c_str());
        std::fflush(stdout);
        EXPECT_GE(result.Won(), needed) << "factory level " << level << " is won in " << result.Won() << " of " << seeds;
        results.push_back(result);
    }

    // The windows whose eight levels were all played, easiest first.
    std::map<int, std::vector<double>> windows;
    for (const LevelResult& r : results) windows[(r.level - 1) / kWindow].push_back(r.Share());
    double hardest = 0;
    int hardestWindow = -1;
    for (const auto& [window, shares] : windows) {
        if (shares.size() != static_cast<std::size_t>(kWindow)) continue;
        double mean = 0;
        for (double s : shares) mean += s;
        mean /= kWindow;
        std::printf("window %d (levels %d-%d): %3.0f%% of the time\n", window, window * kWindow + 1,
                    window * kWindow + kWindow, 100 * mean);
        EXPECT_GE(mean + kWindowTolerance, hardest)
            << "window " << window << " is easier than window " << hardestWindow << " before it";
        if (mean > hardest) {
            hardest = mean;
            hardestWindow = window;
        }
    }
}

}  // namespace
