/*
 * Decides when a completed level ends and what a hit does to a switch, holding no state: the
 * caller owns the countdown and the switch word. StepLevelEnd only answers StartWait; the caller
 * must then load the countdown itself. The switch functions read columns through SwitchStateAt,
 * and WithSwitchState returns a changed copy of the word.
 */
#include "game/playing/level_end_rules.h"

#include "game/app/tuzzles_base.h"
#include "game/playing/playing_utils.h"

namespace LevelEndRules {

int LevelEndWait(int gameType) {
    switch (gameType) {
        case kFactoryGame: return 375;
        case kKarmaGame:
        case kSpeedyGame:
        case kPuzzleGame: return 125;
        default: return 0;
    }
}

WaitStep StepLevelEnd(PlayingBase::Countdown& wait, bool complete) {
    // The countdown steps before complete is looked at, so a completion cannot restart a running
    // wait.
    if (PlayingUtils::StepCountdown(wait)) return WaitStep::Waiting;
    if (wait.on) return WaitStep::LevelEnds;
    return complete ? WaitStep::StartWait : WaitStep::Nothing;
}

int SwitchStateAt(std::uint32_t word, int column) {
    if (column < 0 || column >= kSwitchColumns) return kIdle;
    return static_cast<int>((word >> (2 * column)) & 3u);
}

std::uint32_t WithSwitchState(std::uint32_t word, int column, int state) {
    if (column < 0 || column >= kSwitchColumns) return word;
    const std::uint32_t shift = 2u * static_cast<std::uint32_t>(column);
    // Both old bits are cleared first, or they would mix with the new state.
    return (word & ~(3u << shift)) | ((static_cast<std::uint32_t>(state) & 3u) << shift);
}

bool AllSwitchesAtLeast(std::uint32_t word, int state) {
    for (int c = 0; c < kSwitchColumns; ++c)
        if (SwitchStateAt(word, c) < state) return false;
    return true;
}

int FirstColumnInState(std::uint32_t word, int start, int state) {
    for (int i = 0; i < kSwitchColumns; ++i) {
        // Adding kSwitchColumns keeps a negative start in range: -1 becomes column 5.
        const int c = ((start + i) % kSwitchColumns + kSwitchColumns) % kSwitchColumns;
        if (SwitchStateAt(word, c) == state) return c;
    }
    return -1;
}

SwitchHit HitSwitch(std::uint32_t word, int column) {
    switch (SwitchStateAt(word, column)) {
        case kArmed: return SwitchHit::Throw;
        case kLocked: return SwitchHit::Rattle;
        case kThrown: return SwitchHit::Nothing;
        default: break;
    }
    // Only an idle or out-of-range column gets here; three thrown or locked switches elsewhere
    // silence the hint.
    bool otherArmed = false;
    int done = 0;
    for (int c = 0; c < kSwitchColumns; ++c) {
        if (c == column) continue;
        const int state = SwitchStateAt(word, c);
        otherArmed |= state == kArmed;
        done += state == kThrown || state == kLocked;
    }
    return otherArmed && done < 3 ? SwitchHit::WrongColumn : SwitchHit::Nothing;
}

bool IsPuzzleSolved(int coins, bool anythingMoving) { return coins == kPuzzleCoins && !anythingMoving; }

}  // namespace LevelEndRules
