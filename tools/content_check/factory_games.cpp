/*
 * Carries game results between processes as text, one line per game, and runs the worker commands
 * that print them. FormatFactoryGame and ParseFactoryGame are the two ends of the format, so their
 * fields must change together and in the same order. RunFactoryWorkers starts the commands from
 * several threads and gathers each line that parses.
 */
#include "tools/content_check/factory_games.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

namespace content_check {

std::string FormatFactoryGame(const FactoryGame& game) {
    const FactoryRun& r = game.run;
    std::ostringstream out;
    out << "game " << game.level << ' ' << PlayerName(game.player) << ' ' << game.seed << ' ' << (r.won ? 1 : 0) << ' '
        << r.timeShare << ' ' << r.moves << ' ' << r.progress << ' ' << r.required << ' ' << r.movesPrint;
    for (const FactoryRun::Step& step : r.steps) out << ' ' << step.seconds << ':' << step.progress;
    return out.str();
}

// Returns false for a line that is not a game, and may have overwritten part of the game by then.
bool ParseFactoryGame(const std::string& line, FactoryGame& game) {
    std::istringstream in(line);
    std::string word, player;
    int won = 0;
    FactoryRun& r = game.run;
    if (!(in >> word) || word != "game") return false;
    if (!(in >> game.level >> player >> game.seed >> won >> r.timeShare >> r.moves >> r.progress >> r.required >> r.movesPrint))
        return false;
    if (player == PlayerName(FactoryPlayerKind::kAiming))
        game.player = FactoryPlayerKind::kAiming;
    else if (player == PlayerName(FactoryPlayerKind::kGreedy))
        game.player = FactoryPlayerKind::kGreedy;
    else
        return false;
    r.won = won != 0;
    r.steps.clear();
    // Steps run until the line ends or a pair does not parse; a line without steps is still a
    // game.
    FactoryRun::Step step;
    char colon = 0;
    while (in >> step.seconds >> colon >> step.progress) r.steps.push_back(step);
    return true;
}

// Results arrive in the order the commands finish, not in the order given, though one command's
// games stay together.
std::vector<FactoryGame> RunFactoryWorkers(const std::vector<std::string>& commands, int jobs,
                                           std::vector<std::string>& errors) {
    std::vector<FactoryGame> games;
    std::mutex lock;
    std::size_t next = 0;
    const auto work = [&] {
        for (;;) {
            std::string command;
            {
                // The lock covers only the taking of a command; held any longer, it would make the
                // workers run one at a time.
                const std::lock_guard<std::mutex> hold(lock);
                if (next == commands.size()) return;
                command = commands[next++];
            }
            std::vector<FactoryGame> found;
            FILE* pipe = popen((command + " 2>&1").c_str(), "r");
            if (pipe == nullptr) {
                const std::lock_guard<std::mutex> hold(lock);
                errors.push_back("cannot start: " + command);
                continue;
            }
            std::string line;
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                line += buffer;
                // A line longer than the buffer comes in pieces and is joined here until its
                // newline arrives, so workers must end each game with one; FormatFactoryGame adds
                // none.
                if (line.empty() || line.back() != '\n') continue;
                line.pop_back();
                FactoryGame game;
                if (ParseFactoryGame(line, game)) found.push_back(game);
                line.clear();
            }
            const int status = pclose(pipe);
            const std::lock_guard<std::mutex> hold(lock);
            // This is the raw wait status, so exit code 1 shows as 256 on Linux. Games read before
            // the failure are still kept.
            if (status != 0) errors.push_back("failed (" + std::to_string(status) + "): " + command);
            games.insert(games.end(), found.begin(), found.end());
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(jobs, 1); ++j) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return games;
}

}  // namespace content_check
