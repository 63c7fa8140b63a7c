// The factory check: every shipped factory level played on the real in-game
// screen by two players at a person's pace, one move every 4 seconds of game
// time, the screen drawn as the game draws: the aiming factory player
// (factory_player.h) and the greedy player, one move ahead and no further
// (greedy_chain_player.h).  Neither is tuned to the levels; the full run
// draws fresh seeds each time and prints them.
//
// It prints a table, one line per level: won (+) or lost (-) per seed and
// player, the mean share of the level's time used (a lost game counts as
// all of it), the mean moves; then the mean share of each window of eight
// levels per player, and the pairs of levels that played as the same game
// (the same moves on a seed).  It fails when
//   - the aiming player wins a level in fewer than 5 of 6 seeds, or the
//     greedy player in fewer than 3 of 6 (with other seed counts the same
//     shares, rounded up);
//   - the aiming player's mean share of time over the levels is 85 % or more;
//   - a window's mean share is not above the window's before it, for
//     either player;
//   - a level after the first window is won in under 15 % of its time;
//   - two levels play as the same game.
//
// CONTENT_CHECK_FACTORY steers it: "full" plays every level with six fresh
// seeds and both players, in parallel worker processes (scripts/factory-check);
// unset, one fixed seed on a sample of levels, every kind among them, the
// aiming player only; "off" skips it.  CONTENT_CHECK_FACTORY_LEVELS ("1-8,15")
// narrows a run, CONTENT_CHECK_FACTORY_SEEDS sets the number of seeds,
// CONTENT_CHECK_FACTORY_SEED_LIST ("17,4711") fixes them to play a run again,
// CONTENT_CHECK_FACTORY_PLAYERS ("aiming", "greedy", "aiming,greedy") picks
// the players, CONTENT_CHECK_FACTORY_JOBS the worker processes (1: all in
// this process), CONTENT_CHECK_FACTORY_TRACE prints, per game, when the goal
// came each step further (seconds of the clock used:progress).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/testing/game_harness.h"
#include "tools/content_check/check_player_test.h"
#include "tools/content_check/factory_games.h"
#include "tools/content_check/factory_player.h"

namespace {

using content_check::FactoryGame;
using content_check::FactoryPlayerKind;
using content_check::FactoryRun;

constexpr int kLevels = 72;
constexpr int kWindow = 8;
constexpr int kFullSeeds = 6;
constexpr double kAimingMeanShare = 0.85;
constexpr double kQuickestShare = 0.15;
// One seed on these in CI, within a few minutes of a debug build: every
// kind of level once (sunshine, the ten goals, switch), each at the
// quickest of its levels.
const std::vector<int> kSample = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 22};
constexpr unsigned kSampleSeed = 1000;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// A level number of 1 to kLevels, or 0 when the text is none.
int LevelNumber(const std::string& text) {
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int level = std::atoi(text.c_str());
    return level <= kLevels ? level : 0;
}

// "1-8,15" as its levels; a part that is not a level or a range of levels
// ("-j3") names none, and the caller says so.
std::vector<int> ParseLevels(const std::string& text, std::string* wrong = nullptr) {
    std::vector<int> levels;
    for (const std::string& part : Split(text)) {
        const std::size_t dash = part.find('-');
        const int first = LevelNumber(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : LevelNumber(part.substr(dash + 1));
        if (first == 0 || last < first) {
            if (wrong != nullptr && wrong->empty()) *wrong = part;
            continue;
        }
        for (int l = first; l <= last; ++l) levels.push_back(l);
    }
    return levels;
}

std::string JoinNumbers(const std::vector<unsigned>& numbers) {
    std::ostringstream text;
    for (std::size_t i = 0; i < numbers.size(); ++i) text << (i == 0 ? "" : ",") << numbers[i];
    return text.str();
}

// What a run plays: levels, seeds and players.
struct Plan {
    bool full = false;
    std::vector<int> levels;
    // The part of CONTENT_CHECK_FACTORY_LEVELS that names no level, if any.
    std::string wrongLevels;
    std::vector<unsigned> seeds;
    std::vector<FactoryPlayerKind> players;
    int jobs = 1;
};

Plan PlanFromEnvironment(const std::string& mode) {
    Plan plan;
    plan.full = mode == "full";
    plan.levels = plan.full ? ParseLevels("1-72") : kSample;
    if (!Env("CONTENT_CHECK_FACTORY_LEVELS").empty()) plan.levels = ParseLevels(Env("CONTENT_CHECK_FACTORY_LEVELS"), &plan.wrongLevels);
    for (const std::string& s : Split(Env("CONTENT_CHECK_FACTORY_SEED_LIST")))
        plan.seeds.push_back(static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10)));
    if (plan.seeds.empty()) {
        int count = plan.full ? kFullSeeds : 1;
        if (!Env("CONTENT_CHECK_FACTORY_SEEDS").empty()) count = std::max(1, std::atoi(Env("CONTENT_CHECK_FACTORY_SEEDS").c_str()));
        if (plan.full) {
            std::random_device fresh;
            for (int s = 0; s < count; ++s) plan.seeds.push_back(fresh() % 1000000u);
        } else {
            for (int s = 0; s < count; ++s) plan.seeds.push_back(kSampleSeed + 7919u * static_cast<unsigned>(s));
        }
    }
    std::string players = Env("CONTENT_CHECK_FACTORY_PLAYERS");
    if (players.empty()) players = plan.full ? "aiming,greedy" : "aiming";
    for (const std::string& p : Split(players))
        plan.players.push_back(p == "greedy" ? FactoryPlayerKind::kGreedy : FactoryPlayerKind::kAiming);
    plan.jobs = plan.full ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : 1;
    if (!Env("CONTENT_CHECK_FACTORY_JOBS").empty()) plan.jobs = std::max(1, std::atoi(Env("CONTENT_CHECK_FACTORY_JOBS").c_str()));
    // A worker plays its games itself and starts no workers of its own.
    if (mode == "worker") plan.jobs = 1;
    return plan;
}

// This binary run again for one level and player, printing its games.
std::string WorkerCommand(int level, FactoryPlayerKind player, const std::vector<unsigned>& seeds) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string exe = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./content_check");
    return "CONTENT_CHECK_FACTORY=worker CONTENT_CHECK_FACTORY_JOBS=1 CONTENT_CHECK_FACTORY_LEVELS=" + std::to_string(level) +
           " CONTENT_CHECK_FACTORY_PLAYERS=" + content_check::PlayerName(player) +
           " CONTENT_CHECK_FACTORY_SEED_LIST=" + JoinNumbers(seeds) + " '" + exe +
           "' --gtest_brief=1 --gtest_filter=FactoryLevelsTest.*";
}

class FactoryLevelsTest : public content_check::CheckPlayerTest {
protected:
    FactoryLevelsTest() : CheckPlayerTest("FACTORY") {}

    // Every game of the plan, played here or in worker processes.
    std::vector<FactoryGame> Play(const Plan& plan, bool print) {
        std::vector<FactoryGame> games;
        if (plan.jobs > 1) {
            std::vector<std::string> commands, errors;
            for (const int level : plan.levels)
                for (const FactoryPlayerKind player : plan.players) commands.push_back(WorkerCommand(level, player, plan.seeds));
            games = content_check::RunFactoryWorkers(commands, plan.jobs, errors);
            for (const std::string& e : errors) ADD_FAILURE() << "factory check worker " << e;
            return games;
        }
        for (const int level : plan.levels)
            for (const FactoryPlayerKind player : plan.players)
                for (const unsigned seed : plan.seeds) {
                    games.push_back({level, player, seed, content_check::PlayFactoryLevel(Game(), level, seed, player)});
                    if (print) {
                        std::printf("%s\n", content_check::FormatFactoryGame(games.back()).c_str());
                        std::fflush(stdout);
                    }
                }
        return games;
    }
};

// The games of one level and player, in the order of the plan's seeds.
struct LevelPlay {
    std::vector<const FactoryRun*> runs;
    int Won() const {
        int n = 0;
        for (const FactoryRun* r : runs) n += r->won ? 1 : 0;
        return n;
    }
    double Share() const {
        double sum = 0;
        for (const FactoryRun* r : runs) sum += r->timeShare;
        return runs.empty() ? 1 : sum / static_cast<double>(runs.size());
    }
    double Moves() const {
        double sum = 0;
        for (const FactoryRun* r : runs) sum += r->moves;
        return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
    }
    double Quickest() const {
        double quickest = 1;
        for (const FactoryRun* r : runs)
            if (r->won) quickest = std::min(quickest, r->timeShare);
        return quickest;
    }
    std::string Marks() const {
        std::string marks;
        for (const FactoryRun* r : runs) marks += r->won ? '+' : '-';
        return marks;
    }
};

int WinsNeeded(FactoryPlayerKind player, int seeds) {
    // 5 of 6 for the aiming player, 3 of 6 for the greedy one.
    return player == FactoryPlayerKind::kAiming ? (5 * seeds + 5) / 6 : (seeds + 1) / 2;
}

TEST_F(FactoryLevelsTest, EveryLevelIsWonAtAPersonsPaceByBothPlayersAndTheWindowsGrowHarder) {
    const std::string mode = Env("CONTENT_CHECK_FACTORY");
    if (mode == "off") GTEST_SKIP() << "CONTENT_CHECK_FACTORY=off";
    const Plan plan = PlanFromEnvironment(mode);
    // A mistyped run must not pass without playing.
    ASSERT_TRUE(plan.wrongLevels.empty()) << "CONTENT_CHECK_FACTORY_LEVELS: \"" << plan.wrongLevels
                                          << "\" is not a level (1-" << kLevels << ") or a range of levels (\"1-8\")";
    ASSERT_FALSE(plan.levels.empty() || plan.seeds.empty() || plan.players.empty())
        << "the factory check's plan holds no game: levels \"" << Env("CONTENT_CHECK_FACTORY_LEVELS") << "\", "
        << plan.seeds.size() << " seed(s), " << plan.players.size() << " player(s)";
    if (mode == "worker") {
        Play(plan, true);
        return;
    }
    const bool trace = !Env("CONTENT_CHECK_FACTORY_TRACE").empty();
    const int seeds = static_cast<int>(plan.seeds.size());
    std::printf("factory check: one move per %.1f s, seeds %s (CONTENT_CHECK_FACTORY_SEED_LIST=%s plays them again), %d job(s)\n",
                static_cast<double>(content_check::kUpdatesPerMove) / content_check::kUpdatesPerSecond,
                JoinNumbers(plan.seeds).c_str(), JoinNumbers(plan.seeds).c_str(), plan.jobs);
    std::fflush(stdout);
    const std::vector<FactoryGame> games = Play(plan, false);

    // level -> player -> its games in the order of the seeds.
    std::map<int, std::map<FactoryPlayerKind, LevelPlay>> plays;
    for (const int level : plan.levels)
        for (const FactoryPlayerKind player : plan.players)
            for (const unsigned seed : plan.seeds) {
                const auto game = std::find_if(games.begin(), games.end(), [&](const FactoryGame& g) {
                    return g.level == level && g.player == player && g.seed == seed;
                });
                if (game == games.end()) {
                    ADD_FAILURE() << "level " << level << " " << content_check::PlayerName(player) << " seed " << seed
                                  << " was not played";
                    continue;
                }
                plays[level][player].runs.push_back(&game->run);
                if (trace) {
                    std::printf("trace %d %s %u:", level, content_check::PlayerName(player), seed);
                    for (const FactoryRun::Step& step : game->run.steps) std::printf(" %.1f:%d", step.seconds, step.progress);
                    std::printf("\n");
                }
            }

    const int marks = std::max(seeds, 6);
    std::printf("level");
    for (const FactoryPlayerKind player : plan.players)
        std::printf(" | %-*s share  moves", marks, content_check::PlayerName(player));
    std::printf(" | goal reached per game\n");
    std::map<FactoryPlayerKind, double> shareSum;
    for (const auto& [level, byPlayer] : plays) {
        std::printf("%5d", level);
        std::string reached;
        for (const FactoryPlayerKind player : plan.players) {
            const LevelPlay& play = byPlayer.at(player);
            std::printf(" | %-*s %4.0f%%  %5.1f", marks, play.Marks().c_str(), 100 * play.Share(), play.Moves());
            std::ostringstream goal;
            for (const FactoryRun* r : play.runs) goal << ' ' << r->progress << '/' << r->required;
            reached += " |" + goal.str();
            shareSum[player] += play.Share();
            EXPECT_GE(play.Won(), WinsNeeded(player, static_cast<int>(play.runs.size())))
                << "factory level " << level << " is won by the " << content_check::PlayerName(player) << " player in "
                << play.Won() << " of " << play.runs.size();
            if (level > kWindow) {
                EXPECT_GE(play.Quickest(), kQuickestShare)
                    << "factory level " << level << " is won by the " << content_check::PlayerName(player) << " player in "
                    << 100 * play.Quickest() << " % of its time";
            }
        }
        std::printf("%s\n", reached.c_str());
    }
    for (const FactoryPlayerKind player : plan.players) {
        const double mean = plays.empty() ? 0 : shareSum[player] / static_cast<double>(plays.size());
        std::printf("%s player: %.0f%% of the time on average\n", content_check::PlayerName(player), 100 * mean);
        if (player == FactoryPlayerKind::kAiming) {
            EXPECT_LT(mean, kAimingMeanShare) << "the aiming player uses " << 100 * mean << " % of the time on average";
        }
    }

    // The windows whose eight levels were all played, each harder than the one before.
    for (const FactoryPlayerKind player : plan.players) {
        std::map<int, std::vector<double>> windows;
        for (const auto& [level, byPlayer] : plays) windows[(level - 1) / kWindow].push_back(byPlayer.at(player).Share());
        double before = -1;
        int beforeWindow = -1;
        for (const auto& [window, shares] : windows) {
            if (shares.size() != static_cast<std::size_t>(kWindow)) {
                before = -1;
                continue;
            }
            double mean = 0;
            for (const double s : shares) mean += s;
            mean /= kWindow;
            std::printf("window %d (levels %2d-%2d), %-6s player: %3.0f%% of the time\n", window, window * kWindow + 1,
                        window * kWindow + kWindow, content_check::PlayerName(player), 100 * mean);
            if (before >= 0 && beforeWindow == window - 1) {
                EXPECT_GT(mean, before) << "window " << window << " is not harder than window " << beforeWindow
                                        << " for the " << content_check::PlayerName(player) << " player";
            }
            before = mean;
            beforeWindow = window;
        }
    }

    // Levels that play as the same game: the same moves on the same seed.
    std::map<std::pair<int, unsigned>, std::map<std::uint64_t, std::vector<int>>> byMoves;
    for (const FactoryGame& g : games) byMoves[{static_cast<int>(g.player), g.seed}][g.run.movesPrint].push_back(g.level);
    std::map<std::pair<int, int>, std::string> same;  // the pair -> the player and seed it was seen on
    for (const auto& [key, prints] : byMoves)
        for (const auto& [print, levels] : prints)
            for (std::size_t i = 0; i < levels.size(); ++i)
                for (std::size_t j = i + 1; j < levels.size(); ++j)
                    same.emplace(std::make_pair(std::min(levels[i], levels[j]), std::max(levels[i], levels[j])),
                                 std::string(content_check::PlayerName(static_cast<FactoryPlayerKind>(key.first))) +
                                     " player, seed " + std::to_string(key.second));
    std::printf("levels that play as the same game:%s\n", same.empty() ? " none" : "");
    for (const auto& [pair, where] : same) {
        std::printf("  %d = %d (%s)\n", pair.first, pair.second, where.c_str());
        ADD_FAILURE() << "factory levels " << pair.first << " and " << pair.second << " play as the same game ("
                      << where << ")";
    }
}

}  // namespace
