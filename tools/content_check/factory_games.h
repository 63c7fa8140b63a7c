#pragma once
// The factory check's games as lines of text, so that a full run can play
// them in worker processes (the check's own binary, one level and player
// each) and gather what they print.

#include <string>
#include <vector>

#include "tools/content_check/factory_player.h"

namespace content_check {

struct FactoryGame {
    int level = 0;
    FactoryPlayerKind player = FactoryPlayerKind::kAiming;
    unsigned seed = 0;
    FactoryRun run;
};

// One line, "game LEVEL PLAYER SEED WON SHARE MOVES PROGRESS REQUIRED PRINT
// [SECONDS:PROGRESS...]"; ParseFactoryGame reads it back (false for any other
// line).
std::string FormatFactoryGame(const FactoryGame& game);
bool ParseFactoryGame(const std::string& line, FactoryGame& game);

// Runs the shell commands, at most jobs at once, and returns the games the
// commands printed, in no particular order; a command that fails adds an
// error line to errors.
std::vector<FactoryGame> RunFactoryWorkers(const std::vector<std::string>& commands, int jobs,
                                           std::vector<std::string>& errors);

}  // namespace content_check
