/*
 * Turns the one-letter codes of puzzle files into colour and drop-kind numbers, and an octant into
 * a cell step. The functions are plain switches without shared state, and each has a fallback for
 * input it doesn't know.
 */
#include "game/pieces/piece_types.h"

namespace PuzzleCode {

int ColourFromLetter(std::string_view letter) {
    if (letter.empty()) return kNoColour;
    switch (letter.front()) {
        case 'r': return kRed;
        case 'g': return kGreen;
        case 'b': return kBlue;
        case 'y': return kYellow;
        case 'o': return kOrange;
        case 'w': return kWhite;
        case 'p': return kPink;
        case 'R': return kRainbow;
        default: return kNoColour;
    }
}

// A letter means something else here than in ColourFromLetter: "r" is a rainbow tuzzle, not red,
// and "b" a coin, not blue. No letter yields RockonSpoon, ClockBonus or RandomKind.
int ItemFromLetter(std::string_view letter) {
    if (letter.empty()) return DropKind::Nothing;
    switch (letter.front()) {
        case 'n': return DropKind::Tuzzle;
        case 'r': return DropKind::RainbowTuzzle;
        case 'b': return DropKind::Coin;
        case 's': return DropKind::SunshineTuzzle;
        case 'h': return DropKind::Miner;
        case 'g': return DropKind::RockonGrunt;
        case 'w': return DropKind::RockonWarrior;
        case 'G': return DropKind::RockonGlutton;
        case 'c': return DropKind::ColorblastTuzzle;
        case 'j': return DropKind::GlorpmassTuzzle;
        case 'e': return DropKind::ExplodingTuzzle;
        default: return DropKind::Nothing;
    }
}

}  // namespace PuzzleCode

// Octants aren't wrapped: 9 gives (1, 0), not the (1, 1) of octant 1.
CellStep OctantToDelta(int octant) {
    switch (octant) {
        case 1: return {1, 1};
        case 2: return {0, 1};
        case 3: return {-1, 1};
        case 4: return {-1, 0};
        case 5: return {-1, -1};
        case 6: return {0, -1};
        case 7: return {1, -1};
        default: return {1, 0};
    }
}
