/*
 * Pure functions of their arguments that keep no state, so the in-game screen can call them in any
 * order.
 */
#include "game/playing/payment_rules.h"

#include <algorithm>

namespace PaymentRules {

std::int32_t CoinsAfter(std::int32_t current, std::int32_t coins, std::int32_t max) {
    // Added in 64 bits, as two large 32-bit counts would overflow before the clamp.
    const std::int64_t sum = static_cast<std::int64_t>(current) + coins;
    // A negative max counts as 0, which keeps the clamp's bounds in order.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::max<std::int32_t>(max, 0)));
}

// The division drops the remainder first: 1249 gives 4 * 125 = 500.
int SpeedyFreezeUpdates(int base) { return base >= 1000 ? (base / 250) * 125 : -1; }

bool MusicMovesOn(int gameType, int level) {
    if (gameType == kPuzzle) return true;
    return (level - 1) % 3 == 0;
}

int NextSong(int index) { return index >= 0 && index < kSongs - 1 ? index + 1 : 0; }

bool InputAllowed(const GateState& s) {
    return !s.gameOver && (s.substate == 2 || s.substate == 3) && !s.settling && !s.dropsPending && !s.itemsMoving &&
           !s.levelEndWaitRunning && !s.switchHoldRunning;
}

int HelpPage(int gameType, int factorySubType, int goalKind) {
    if (gameType == kFactory && factorySubType == kSunshine) return 400;
    // Goal kinds 0 to 9 take pages 401 to 410; others go to the nearer end.
    if (gameType == kFactory && factorySubType == kGoalLevel) return 401 + std::clamp(goalKind, 0, 9);
    return gameType * 100 + 111;
}

std::string OngoingTable(int gameType, bool expert) {
    const char* mode = gameType == kArcade ? "Arcade" : gameType == kKarma ? "Karma" : nullptr;
    if (mode == nullptr) return {};
    return std::string(expert ? "Expert " : "") + mode + " Ongoing";
}

}  // namespace PaymentRules
