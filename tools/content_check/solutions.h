#pragma once
// The solutions file: the best line found for each puzzle, for tests that
// play a puzzle in a real window.
//
// Plain text, one line per puzzle, '#' starts a comment line:
//   <puzzle> <score> <move> <move> ...     a solved puzzle
//   <puzzle> unsolved
// Each move is one drag: the cells it passes through, "column,row" from the
// top left (0..5 each), joined by '-'; the first cell is where the piece is
// picked up, every further cell a merge.  Example: "01 580 1,2-2,2-3,2".

#include <string>
#include <vector>

#include "tools/content_check/puzzle_solver.h"

namespace content_check {

struct PuzzleSolution {
    int puzzle = 0;
    bool solved = false;
    int score = 0;
    std::vector<SolverMove> line;
};

std::string SolutionsText(const std::vector<PuzzleSolution>& solutions);
// Lines that do not read are skipped.
std::vector<PuzzleSolution> ParseSolutions(const std::string& text);
bool WriteSolutions(const std::string& path, const std::vector<PuzzleSolution>& solutions);

}  // namespace content_check
