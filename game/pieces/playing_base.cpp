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
}
