/*
 * Turns puzzle solutions into text, one line per record, and reads them back. SolutionsText and
 * ParseSolutions share the format, so a change to one needs the same change in the other.
 */
#include "tools/content_check/solutions.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace content_check {

std::string SolutionsText(const std::vector<PuzzleSolution>& solutions) {
    std::string out =
        "# Tuzzles puzzle solutions: <puzzle> <score> <move>... or <puzzle> unsolved\n"
        "# A move is one drag through the cells \"column,row\" (from the top left) joined by '-'.\n";
    char head[32];
    for (const PuzzleSolution& s : solutions) {
        std::snprintf(head, sizeof head, "%02d", s.puzzle);
        out += head;
        if (!s.solved) {
            out += " unsolved\n";
            continue;
        }
        out += " " + std::to_string(s.score);
        for (const SolverMove& m : s.line) out += " " + m.Text();
        out += "\n";
    }
    return out;
}

std::vector<PuzzleSolution> ParseSolutions(const std::string& text) {
    std::vector<PuzzleSolution> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        PuzzleSolution s;
        std::string score;
        // The stream reads decimal, so the padded "08" comes back as 8. A line without both words,
        // or with a puzzle below 1, is skipped.
        if (!(words >> s.puzzle >> score) || s.puzzle < 1) continue;
        if (score == "unsolved") {
            out.push_back(s);
            continue;
        }
        // stoi throws on a word that is no number or overflows; only that line is dropped.
        try {
            s.score = std::stoi(score);
        } catch (const std::exception&) {
            continue;
        }
        s.solved = true;
        std::string move;
        bool whole = true;
        while (words >> move) {
            SolverMove m;
            if (!SolverMove::FromText(move, m)) {
                whole = false;
                break;
            }
            s.line.push_back(m);
        }
        // One unreadable move drops the whole record, as does a score with no moves ("03 580").
        if (whole && !s.line.empty()) out.push_back(s);
    }
    return out;
}

bool WriteSolutions(const std::string& path, const std::vector<PuzzleSolution>& solutions) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << SolutionsText(solutions);
    // Flushing first lets a failed write show in the result; a file that did not open gives false
    // too.
    return static_cast<bool>(file.flush());
}

}  // namespace content_check
