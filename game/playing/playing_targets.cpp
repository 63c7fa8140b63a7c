// The target bonuses: a star under a column that a funnel slider passing
// that column hits.  Speedy games show one every 15 to 45 seconds; factory
// HIT_TARGETS levels take their two delays from the level's data, and may
// show several at once.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/screen/bonus_popups.h"
#include "platform/random.h"

namespace {

constexpr std::int32_t kShortDelay = 1875;
constexpr std::int32_t kLongDelay = 5625;

void ShowTarget(int column, std::int32_t life) {
    auto target = std::make_unique<TargetBonus>();
    target->Reset();
    target->SetLayer(7);
    target->block.column = column;
    target->block.life = std::clamp(life, 1, TargetBonus::kMaxLife);
    Pieces::AppendObject(std::move(target));
}

}  // namespace

// UpdateTargetBonuses.
void Playing::TargetBonusStep() {
    if (!m_TargetsOn) return;
    if (m_TargetDelays[0] == 0) m_TargetDelays = {kShortDelay, kLongDelay};
    const std::int32_t first = m_TargetDelays[0];
    const std::int32_t second = m_TargetDelays[1];

    Countdown& wait = countdowns[kTargetBonusWait];
    if (wait.value == 0) {
        wait.value = RandomInt(first, second);
        wait.on = false;
        return;
    }
    if (PlayingUtils::StepCountdown(wait)) return;

    if (m_SeveralTargets) {
        std::array<bool, CauldraGrid::kColumns> taken{};
        for (GameSprite* object : TheApp().m_ObjectList) {
            if (object == nullptr || object->dead || !object->IsTargetBonus()) continue;
            const std::int32_t column = static_cast<TargetBonus*>(object)->block.column;
            if (column >= 0 && column < CauldraGrid::kColumns) taken[static_cast<std::size_t>(column)] = true;
        }
        std::vector<int> free;
        for (int c = 0; c < CauldraGrid::kColumns; ++c)
            if (!taken[static_cast<std::size_t>(c)]) free.push_back(c);
        if (free.empty()) {
            wait.value = second;
            return;
        }
        const int column = free[static_cast<std::size_t>(platform::Random()) % free.size()];
        ShowTarget(column, RandomInt(first, second));
        return;
    }
    RemoveTargetBonuses();
    ShowTarget(RandomInt(0, CauldraGrid::kColumns - 1), first);
}

// KillAllTargetBonuses: every target bonus of the first list dies.
void Playing::RemoveTargetBonuses() {
    for (GameSprite* object : TheApp().m_ObjectList)
        if (object != nullptr && object->IsTargetBonus()) object->dead = true;
}
