// The results of a scrub (the combo of the glorp it carries away and the
// rock-smasher bonus of the rockons it smashes), the shake of the cauldra
// floors and a hit target.

#include <algorithm>
#include <array>
#include <memory>

#include "game/app/awards.h"
#include "game/app/game_session.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/merge_rules.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/popup_image.h"

namespace {

// One row of the combo table: the combo size to reach and the points paid on reaching it.
struct ComboStep {
    int threshold;
    int points;
};
// Keep the thresholds ascending, because ComboPointsFor stops at the first one crossed. A jump
// from 8 to 25 crosses both 10 and 20 but pays only the 500 of the first.
constexpr std::array<ComboStep, 5> kComboSteps = {{{10, 500}, {20, 1000}, {30, 1500}, {40, 2500}, {50, 5000}}};

struct SmasherPay {
    const char* sound;
    int coins;
    int points;
};
// By the number of rockons one scrub has smashed: 2, 3, 4.
constexpr std::array<SmasherPay, 3> kSmasherPay = {{
    {"states/playing/bonus/rocksmasher_bonus.ogg", 5, 500},
    {"states/playing/bonus/super_rocksmasher_bonus.ogg", 10, 1000},
    {"states/playing/bonus/mega_rocksmasher_bonus.ogg", 15, 2000},
}};

constexpr const char* kTargetHitSound = "states/playing/bonus/rowcolbonus.ogg";
constexpr int kTargetPopupAboveBottom = 100;
constexpr int kTargetPopupLayer = 5;

// True only for the step that reaches the threshold: 9 to 10 crosses 10, while 10 to 12 does not,
// so a growing combo meets each threshold once.
bool Crossed(int before, int after, int threshold) { return before < threshold && after >= threshold; }

// The points of the first threshold the combo crosses.
int ComboPointsFor(int before, int after) {
    for (const ComboStep& step : kComboSteps)
        if (Crossed(before, after, step.threshold)) return step.points;
    return 0;
}

}  // namespace

// The amount is stored under its colour, but the thresholds look at the sum over the slot's
// colours: 6 of one colour followed by 5 of another goes from 6 to 11 and crosses 10.
void Playing::ShowCombo(int slot, int amount, int colour) {
    if (amount == 0) return;
    if (slot < 0 || slot >= kScrubSlots || colour < 0 || colour >= kColours) return;
    std::array<std::int32_t, 8>& counters = m_ScrubCounters[static_cast<std::size_t>(slot)];
    int before = 0;
    for (std::int32_t c : counters) before += c;
    counters[static_cast<std::size_t>(colour)] += amount;
    const int after = before + amount;

    const bool switchLevel = gameType == PaymentRules::kFactory && factorySubType == PaymentRules::kSwitch;
    // The counter has already grown here, so a full chamber withholds the points, goal step and
    // display while later calls still start from the larger total.
    if (switchLevel && m_Chamber != nullptr && m_Chamber->IsFull()) return;

    if (const int points = ComboPointsFor(before, after)) AddPoints(points, 0, false, 0, 0);
    if (IsGoalLevel(MergeRules::kGlorpCombo) && Crossed(before, after, m_GoalParam)) AdvanceGoalCounter();

    // A frenzy or a movie suppresses only the award check and the display; points and goal
    // progress have been handled above.
    if (playSubstate == kFrenzy || playSubstate == kMovie) return;
    if (gameType == PaymentRules::kArcade || gameType == PaymentRules::kKarma)
        TheApp().GetAwards().Check(after, Awards::kCombo);
    m_ComboDisplay.Show(after);
}

// The count adds up per slot over several calls, and the bonus follows the new total. Smashing two
// rockons and then one more pays the entry for 2 and then the entry for 3, while going from 1
// straight to 3 pays only the latter.
void Playing::ShowRockSmasherBonus(int slot, int count, int x, int y) {
    if (playSubstate == kMovie) return;
    if (slot < 0 || slot >= kScrubSlots || count <= 0) return;
    std::int32_t& smashed = m_RockonsSmashed[static_cast<std::size_t>(slot)];
    smashed += count;
    if (IsGoalLevel(MergeRules::kKillRockons)) {
        for (int i = 0; i < count && !TheApp().m_Game.gameOver; ++i) {
            if (m_GoalProgress < m_GoalTarget) ++m_GoalProgress;
            // UndoMove does not restore m_GoalProgress, so a move that counts towards the goal
            // loses its undoable mark.
            if (moveUnderWay) m_MoveUndoable = false;
        }
    }
    // A single rockon earns no bonus and neither does a total above four, which keeps kind within
    // 0 to 2, the indices of kSmasherPay.
    if (smashed < 2 || smashed > 4) return;
    const int kind = smashed - 2;
    auto bonus = std::make_unique<RockSmasherBonus>();
    bonus->Setup(KrPoint{x, y}, kind);
    Pieces::AppendObject(std::move(bonus));
    const SmasherPay& pay = kSmasherPay[static_cast<std::size_t>(kind)];
    Pieces::PlayOnce(Pieces::SoundNamed(pay.sound));
    AddCoins(pay.coins, 0);
    AddPoints(pay.points, 0, false, 0, 0);
}

void Playing::ResetComboCount() {
    if (PaysIntoGame()) m_ComboDisplay.count = 0;
}

void Playing::ShakeCauldra(float strength, SoundHandle* sound) {
    for (CauldraFloor& floor : m_Floors) floor.StartShake(strength);
    Pieces::PlayOnce(sound);
}

// A target in the item's column has been hit.
void Playing::ShowPopupImage(GameItem& item) { HitTarget(item.column); }

void Playing::HitTargets(int column) {
    const auto over = [column](GameSprite* s) {
        return s != nullptr && !s->dead && s->IsTargetBonus() && static_cast<TargetBonus*>(s)->block.column == column;
    };
    // The targets are counted before the first hit, since HitTarget marks them dead. Two live
    // targets in one column thus give two goal steps, although the first call already marks both.
    const auto hits = std::count_if(TheApp().m_ObjectList.begin(), TheApp().m_ObjectList.end(), over);
    for (std::ptrdiff_t i = 0; i < hits; ++i) HitTarget(column);
}

void Playing::HitTarget(int column) {
    if (column < 0 || column >= CauldraGrid::kColumns) return;
    TuzzlesBase& app = TheApp();
    if (IsGoalLevel(MergeRules::kHitTargets)) {
        AdvanceGoalCounter();
        auto popup = std::make_unique<PopupImage>();
        // Half a square centres the popup on the column: with an origin of 100 and squares of 50,
        // column 2 gives 100 + 100 + 25 = 225.
        const int x = grid.grid_x_origin + column * grid.square_size + grid.square_size / 2;
        const int y = grid.grid_y_origin + CauldraGrid::kRows * grid.square_size - kTargetPopupAboveBottom;
        popup->Setup(&app.m_Overlays.Target.Popup, x, y);
        popup->SetLayer(kTargetPopupLayer);
        Pieces::AppendObject(std::move(popup));
    }
    for (GameSprite* sprite : app.m_ObjectList) {
        if (sprite == nullptr || !sprite->IsTargetBonus()) continue;
        auto* target = static_cast<TargetBonus*>(sprite);
        // When targets appear one at a time, a hit ends each target found whatever its column;
        // with several on show only those of the hit column die.
        if (!m_SeveralTargets || target->block.column == column) target->dead = true;
    }
    Pieces::PlayOnce(Pieces::SoundNamed(kTargetHitSound));
}

bool Playing::AnyStackerMoving() { return Stacker::AnyStackerMoving(); }
