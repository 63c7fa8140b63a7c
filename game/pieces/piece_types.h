#pragma once
// The small numbers the play pieces share with the rest of the game: the
// type id every game object answers, the drop kinds of the drop queue and
// level files, the tuzzle colours, the puzzle files' letter codes and the
// eight directions (octants) of the board.

#include <string_view>

#include "game/app/overlays.h"

namespace PieceType {
// GameSprite::GetType.  2 and 16 name no class (they are drop kinds), 28 is unused.
enum : int {
    Earned = 0,  // EarnedPopup, ConstructionBit
    Tuzzle = 1,
    Coin = 3,
    SunshineTuzzle = 4,
    Scrubber = 5,  // Scrubber, SideScrubber, DownScrubber
    Miner = 6,
    RockonGrunt = 7,
    RockonWarrior = 8,
    RockonSpoon = 9,
    RockonGlutton = 10,
    TargetBonus = 11,
    ColorblastTuzzle = 12,
    GlorpmassTuzzle = 13,
    Sprayer = 14,
    ClockBonus = 15,
    ExplodingTuzzle = 17,
    FunnelSlider = 18,
    SwitchSlider = 19,
    TubeDrop = 20,
    GlorpTimer = 21,
    GlorpMerge = 22,
    DyingSunshineTuzzle = 23,
    StackingRockon = 24,
    StackingMiner = 25,
    DyingRockon = 26,
    DyingMiner = 27,
    Bonus = 29,  // PopupPoint, SuperGlorp and the bonus sprites
    PopupImage = 30,
    Balloon = 31,
    TutorialPopup = 32,
    FrenzyBonusIndicator = 33,
    MovieBorder = 34,
    GlowySquare = 35,
    ProgressDrip = 36,
    ProgressBubble = 37,
    SunshineClearer = 38,
    LilRock = 39,
    PhysicalObject = 40,
};
}  // namespace PieceType

namespace DropKind {
// The item kinds of drop records, puzzle files and level tables.
enum : int {
    Nothing = 0,
    Tuzzle = 1,
    RainbowTuzzle = 2,
    Coin = 3,
    SunshineTuzzle = 4,
    Miner = 6,
    RockonGrunt = 7,
    RockonWarrior = 8,
    RockonSpoon = 9,
    RockonGlutton = 10,
    ColorblastTuzzle = 12,
    GlorpmassTuzzle = 13,
    ClockBonus = 15,
    RandomKind = 16,  // drawn from the level's kind list
    ExplodingTuzzle = 17,
};
}  // namespace DropKind

// Tuzzle colours are the image bank's (TuzzleColour: kRed .. kRainbow, 0..7);
// 9 means no colour.
inline constexpr int kNoColour = 9;
inline constexpr bool IsTuzzleColour(int colour) { return colour >= 0 && colour < kTuzzleColours; }

namespace PuzzleCode {
// Letter codes of puzzle files; case-sensitive ("R" rainbow, "r" red).  Only
// the first letter counts; an empty or unknown letter gives colour 9 (none)
// or kind 0 (nothing).
int ColourFromLetter(std::string_view letter);
int ItemFromLetter(std::string_view letter);
}  // namespace PuzzleCode

// The eight directions: 0 right, 1 down-right, 2 down, 3 down-left, 4 left,
// 5 up-left, 6 up, 7 up-right (y grows downwards).
struct CellStep {
    int dx = 0;
    int dy = 0;
    bool operator==(const CellStep&) const = default;
};
inline constexpr int kOctants = 8;
// The cell step of an octant; any value outside 0..7 gives (1, 0).
CellStep OctantToDelta(int octant);
