#include "game/pieces/playing_base.h"

#include <algorithm>

PlayingBase::PlayingBase() : overlay(KrOverlay::kBackLayer) { ResetLevelCounters(); }

PlayingBase::~PlayingBase() = default;

void PlayingBase::FreeScrubSlot(std::int32_t slot) { std::erase(scrubSlots, slot); }

void PlayingBase::ResetLevelCounters() {
    countdowns.fill(Countdown{});
    levelColours.clear();
    levelKinds.clear();
    dropQueue.clear();
    for (KrTickCount& timer : levelTimers) timer.Restart();
    // The clocks the pieces read count from the level's start, never from
    // the program's: a level plays the same however long the program ran.
    levelClock.Restart();
    mergeTimer.Restart();
    playTimer.Restart();
}
