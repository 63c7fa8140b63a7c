/*
 * Decides from plain values alone whether a game is lost, whether a click ends the game over and
 * which state follows. IsLost picks one test by game type, and NextState asks HighscoreMode
 * whether the mode keeps a table.
 */
#include "game/playing/game_over_rules.h"

#include "game/app/tuzzles_base.h"

namespace GameOverRules {

namespace {
constexpr int kSwitchLevel = 2;
}  // namespace

bool IsFactoryTimeUp(const LoseState& s) {
    // Time up waits for the move under way to finish, since that move may still throw the last
    // switch.
    if (s.timeLeft > 0 || s.moveUnderWay || !s.inputAccepted) return false;
    return !(s.factorySubType == kSwitchLevel && s.allSwitchesThrown);
}

bool IsOutOfMoves(const LoseState& s) { return !s.mergePossible && s.inputAccepted && !s.moveUnderWay; }

bool IsLost(const LoseState& s) {
    switch (s.gameType) {
        case kSpeedyGame: return s.timeLeft <= 0 && !s.moveUnderWay && !s.itemsMoving && !s.emptyCell;
        case kArcadeGame: return s.stackHeight >= kFullStack;
        case kFactoryGame: return IsFactoryTimeUp(s);
        case kKarmaGame: return IsOutOfMoves(s);
        default: return false;
    }
}

bool EndsGameOver(bool doneShown, bool busyCursor, const KrRect& done, int x, int y) {
    if (!doneShown || busyCursor) return false;
    // Half-open: with done at 300..400 by 400..440, (300, 400) hits and (350, 440) misses.
    return x >= done.left && x < done.right && y >= done.top && y < done.bottom;
}

int HighscoreMode(int gameType) {
    switch (gameType) {
        case kArcadeGame: return 0;
        case kKarmaGame: return 1;
        case kSpeedyGame: return 2;
        default: return -1;
    }
}

int NextState(int gameType, int score, bool scoreQualifies) {
    // Factory and Puzzle give -1 and skip the table whatever the score.
    if (HighscoreMode(gameType) >= 0) return score > 0 && scoreQualifies ? kHighscoreState : kIntroState;
    return gameType == kFactoryGame ? kFactoryIntroState : kIntroState;
}

}  // namespace GameOverRules
