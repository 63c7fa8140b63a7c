// The in-game screen's merges: what a merge of the dragged piece does to the
// game, the chain it builds, the bonuses it pays, the full tuzzle sent down
// at the end of a move, the per-update removal of finished sprites and chain
// displays, and the refill after an Arcade pattern.

#include <algorithm>
#include <memory>

#include "game/app/game_session.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/glorp_merge.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/merge_rules.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/playing/row_col_bonus.h"
#include "game/screen/bonus_popups.h"

namespace {

constexpr const char* kScrubSound = "states/playing/scrub.ogg";

void PlaySound(const char* file) { Pieces::PlayOnce(Pieces::SoundNamed(file)); }

// Null when the piece is no tuzzle or the cast fails, so callers test the pointer before using it.
Tuzzle* AsTuzzle(GameItem& item) { return item.IsTuzzle() ? dynamic_cast<Tuzzle*>(&item) : nullptr; }

}  // namespace

// goalKind counts only together with the factory game and the goal sub-type; in other modes a
// matching value is ignored.
bool Playing::IsGoalLevel(int goal) const {
    return gameType == PaymentRules::kFactory && factorySubType == PaymentRules::kGoalLevel && goalKind == goal;
}

// Returns true while the drag may go on, which includes a refused merge, and false once EndMove
// has been called.
bool Playing::MergeItems(GameItem& mover, GameItem& target) {
    // Specials are handled before the draggable and CanMergeWith tests, so they need not pass
    // either. They lengthen the chain and end the move, but skip the merge points and growth
    // bonuses below. The arguments go over in the order target, mover.
    if (mover.IsSpecial() || target.IsSpecial()) {
        ++chainCount;
        MergeWithSpecial(target, mover);
        EndMove();
        return false;
    }
    // Refusals come before the timers, chain and score are touched, so a refused merge changes
    // none of them.
    if (!mover.IsDraggable() || !target.CanMergeWith(&mover)) return true;
    Tuzzle* moverTuzzle = AsTuzzle(mover);
    Tuzzle* targetTuzzle = AsTuzzle(target);
    if (moverTuzzle == nullptr || targetTuzzle == nullptr) return true;

    levelTimers[kChatTimer1].Restart();
    mergeTimer.Restart();

    const GridCell from{mover.column, mover.row};
    const GridCell to{target.column, target.row};
    // Only steps up to 1 are compared with the expected cells. The step advances after a deviating
    // merge too, so the deviation flag alone records the difference.
    if (TheApp().m_Game.level == 1 && !m_TutorialDone && m_TutorialStarted) {
        if (m_TutorialStep <= 1 && !MergeRules::IsTutorialMerge(m_TutorialStep, from, to)) m_TutorialDeviated = true;
        ++m_TutorialStep;
    } else if (gameType == PaymentRules::kFactory && factorySubType == PaymentRules::kSwitch && m_SwitchHintShown) {
        m_SwitchHintDismissed = true;
    }

    ++chainCount;
    m_MergeFlagReserved = true;
    const int half = grid.square_size / 2;
    // The count has already been raised, so the first merge of a chain passes 0 and the third
    // passes 2. The position is half a square right and a quarter down from the target's drawn
    // corner: 30 and 15 for a square of 60.
    AddPoints(MergeRules::kMergePoints, chainCount - 1, true, target.DrawnX() + half, target.DrawnY() + half / 2);

    // Both sizes must be read before Absorb, because the bonus decision compares them with the
    // target's size afterwards.
    const int moverSize = moverTuzzle->Size();
    const int targetSize = targetTuzzle->Size();
    targetTuzzle->SpawnMergeSprite(mover);
    const bool goesOn = targetTuzzle->Absorb(mover);
    const int sizeAfter = targetTuzzle->Size();

    const bool growthBonuses = playSubstate != kFrenzy && gameType != PaymentRules::kPuzzle;
    if (growthBonuses) {
        // Each display collects the cells the dragged piece leaves, so a chain of N pieces is
        // complete with N - 1 cells. RemoveFinishedSprites relies on this.
        for (ChainBonusDisplay* display : m_ChainDisplays) display->AddCell(from.column, from.row);
        if (IsGoalLevel(MergeRules::kGetChains)) {
            // A chain holds one piece more than its merges: with chainLength 4 the goal steps on
            // the third merge. Testing for equality keeps longer chains from stepping it again.
            if (!m_ChainDisplays.empty() && chainCount + 1 == m_ChainDisplays.front()->chainLength)
                StepGoalCounter();
        } else if (gameType != PaymentRules::kFactory || IsGoalLevel(MergeRules::kRowColMini) ||
                   IsGoalLevel(MergeRules::kColMini) || IsGoalLevel(MergeRules::kRowColFull)) {
            CheckRowColBonus(target);
        }
    }

    const bool goalLevel = gameType == PaymentRules::kFactory && factorySubType == PaymentRules::kGoalLevel;
    // Outside goal levels kNoGoal is passed, so a leftover goalKind cannot influence the bonus.
    const MergeRules::MergeBonus bonus = MergeRules::DecideMergeBonus(
        moverSize, targetSize, sizeAfter, growthBonuses, goalLevel ? goalKind : MergeRules::kNoGoal);
    // A negative kind means no glorp bonus; 0 is the super glorp and any other kind the mega
    // glorp.
    if (bonus.glorpKind >= 0) {
        const MergeRules::BonusValue value =
            MergeRules::ValueOf(bonus.glorpKind == 0 ? MergeRules::Bonus::kSuperGlorp : MergeRules::Bonus::kMegaGlorp);
        ShowGlorpBonus(bonus.glorpKind, target.CenterX(), target.CenterY());
        AddCoins(value.coins, 0);
        AddPoints(value.points, 0, false, 0, 0);
        PlaySound(value.sound);
        if (bonus.advanceGoal) StepGoalCounter();
    }
    if (bonus.bigMerge) {
        // The effects are centred on the target's grid cell, not on where the piece is drawn.
        const KrPoint corner = grid.CellToPixel(to);
        const int cx = corner.x + half;
        const int cy = corner.y + half;
        // Only the sprite is optional; points, particles and sound follow for every big merge.
        if (bonus.bigMergeSprite) ShowBigMergeBonus(cx, cy);
        const MergeRules::BonusValue value = MergeRules::ValueOf(MergeRules::Bonus::kBigMerge);
        AddPoints(value.points, 0, false, 0, 0);
        BigMergeParticles(targetTuzzle->Colour(), cx, cy);
        PlaySound(value.sound);
    }

    if (goesOn) return true;
    EndMove();
    return false;
}

// The parameters run target first, the reverse of MergeItems. A sliding special survives and the
// target dies; otherwise the dragged tuzzle dies and the target is triggered.
void Playing::MergeWithSpecial(GameItem& target, GameItem& mover) {
    if (mover.IsSlidingSpecial()) {
        // It takes over a tuzzle only; no other piece is ever lost to it.
        Tuzzle* tuzzle = AsTuzzle(target);
        if (tuzzle == nullptr) return;
        SpecialTakesOver(mover, tuzzle);
        target.dead = true;
    } else if (Tuzzle* tuzzle = AsTuzzle(mover)) {
        // The tuzzle slides into the special, which then goes off with it.
        auto merge = std::make_unique<GlorpMerge>();
        merge->Start(GridCell{target.column, target.row}, KrPoint{mover.DrawnX(), mover.DrawnY()},
                     KrPoint{target.DrawnX(), target.DrawnY()}, GridCell{mover.column, mover.row}, tuzzle->Colour(),
                     tuzzle->Size());
        merge->SetLayer(15);
        Pieces::AppendObject(std::move(merge));
        // This only marks the piece, so the tuzzle pointer can still be handed to TriggerSpecial.
        mover.dead = true;
        TriggerSpecial(target, tuzzle);
    }
}

void Playing::CheckRowColBonus(GameItem& merged) {
    // goalKind holds one value, so at most one of these tests replaces the plain rule.
    LineBonus::GoalRule rule = LineBonus::GoalRule::kPlain;
    if (IsGoalLevel(MergeRules::kRowColMini)) rule = LineBonus::GoalRule::kRowColMini;
    if (IsGoalLevel(MergeRules::kColMini)) rule = LineBonus::GoalRule::kColMini;
    if (IsGoalLevel(MergeRules::kRowColFull)) rule = LineBonus::GoalRule::kRowColFull;
    // The decision names a single line, so one merge pays for a column or a row, not both, and
    // steps the goal at most once.
    const LineBonus::Decision d = LineBonus::Decide(LineBonus::ViewOf(grid), merged.column, merged.row, rule);
    if (d.line == LineBonus::Line::kColumn) AwardColBonus(d.n, d.index, d.start);
    if (d.line == LineBonus::Line::kRow) AwardRowBonus(d.n, d.index, d.start);
    if (d.line != LineBonus::Line::kNone && d.advanceGoal) StepGoalCounter();
}

void Playing::AwardColBonus(int n, int column, int start) {
    ShowRowColBonus(true, column, start);
    const MergeRules::BonusValue value =
        MergeRules::ValueOf(n == 5 ? MergeRules::Bonus::kFullColumn : MergeRules::Bonus::kMiniColumn);
    PlaySound(value.sound);
    AddPoints(value.points, 0, false, 0, 0);
    AddCoins(value.coins, 0);
}

void Playing::AwardRowBonus(int n, int row, int start) {
    ShowRowColBonus(false, row, start);
    const MergeRules::BonusValue value =
        MergeRules::ValueOf(n == 5 ? MergeRules::Bonus::kFullRow : MergeRules::Bonus::kMiniRow);
    PlaySound(value.sound);
    AddPoints(value.points, 0, false, 0, 0);
    AddCoins(value.coins, 0);
}

// The scrubber and the combo display are given the same slot, so it has to be taken before either
// starts. A piece that is no tuzzle goes down with colour 0.
void Playing::SendFullTuzzleDown(GameItem& full) {
    Tuzzle* tuzzle = AsTuzzle(full);
    const int colour = tuzzle != nullptr ? tuzzle->Colour() : 0;
    const int slot = TakeScrubSlot();
    StartDownScrubber(full.column, full.row, colour, slot);
    m_FullTuzzleSent = true;

    // The anchor depends on the column alone; the row does not move the combo display.
    const GridCell anchor = MergeRules::ComboAnchorCell(full.column);
    const KrPoint corner = grid.CellToPixel(anchor);
    m_ComboDisplay.anchorX = corner.x;
    m_ComboDisplay.anchorY = corner.y;
    m_ShownMergeAmount = full.GlorpAmount();
    ShowCombo(slot, m_ShownMergeAmount, colour);

    full.dead = true;
    PlaySound(kScrubSound);
}

void Playing::RemoveFinishedSprites() {
    std::vector<GameSprite*>& list = TheApp().m_ObjectList;
    std::erase_if(list, [](GameSprite* sprite) {
        // Null entries are dropped without a delete, living sprites stay, and dead ones are
        // deleted before their pointer leaves the list.
        if (sprite == nullptr || !sprite->dead) return sprite == nullptr;
        delete sprite;
        return true;
    });
    // Get-chains levels keep their displays, since MergeItems reads the chain length from the
    // front one.
    if (IsGoalLevel(MergeRules::kGetChains)) return;
    std::erase_if(m_ChainDisplays, [](ChainBonusDisplay* display) {
        // With chainLength 4 a display is done at three cells, once it has stopped pulsing. A
        // length of 0 never counts as done.
        const bool done = display->chainLength > 0 &&
                          static_cast<int>(display->Cells().size()) >= display->chainLength - 1 &&
                          !display->IsPulsing();
        if (done) delete display;
        return done;
    });
}

// Gravity runs first so that the new drops are generated for the settled grid.
void Playing::RefillAfterPattern() {
    grid.ApplyGravity();
    GenerateRefillDrops();
    m_DropsPending = true;
}

// ---- Collaborators ------------------------------------------------------------------

void Playing::ShowGlorpBonus(int kind, int x, int y) {
    auto star = std::make_unique<SuperGlorp>();
    star->Setup(x, y, kind);
    Pieces::AppendObject(std::move(star));
}

void Playing::ShowBigMergeBonus(int x, int y) {
    auto bonus = std::make_unique<BigMergeBonus>();
    bonus->Setup(KrPoint{x, y});
    Pieces::AppendObject(std::move(bonus));
}

void Playing::ShowRowColBonus(bool column, int line, int start) {
    std::unique_ptr<RowColBonusSprite> bonus;
    if (column)
        bonus = std::make_unique<ColBonus>();
    else
        bonus = std::make_unique<RowBonus>();
    bonus->SetLayer(RowColBonusSprite::kLayer);
    bonus->Setup(line, start);
    Pieces::AppendObject(std::move(bonus));
}

// A piece that is not a SpecialTuzzle is left untouched.
void Playing::TriggerSpecial(GameItem& special, Tuzzle* partner) {
    if (auto* s = dynamic_cast<SpecialTuzzle*>(&special)) s->Trigger(partner);
}

void Playing::SpecialTakesOver(GameItem& special, Tuzzle* tuzzle) {
    auto* sliding = dynamic_cast<SlidingSpecialTuzzle*>(&special);
    if (sliding != nullptr && tuzzle != nullptr) sliding->TakeOver(*tuzzle);
}

// The level's scrub slots (AllocScrubSlot): the first free id, its counters cleared; 0 when all ten are taken.
int Playing::TakeScrubSlot() {
    // With no free slot the caller shares slot 0, whose counters are left as they are.
    if (scrubSlots.size() >= static_cast<std::size_t>(kScrubSlots)) return 0;
    // Both the search for a gap and lower_bound need ascending ids. With 0, 1 and 3 in use the
    // loop stops at 3 and yields 2, which is inserted between 1 and 3.
    std::sort(scrubSlots.begin(), scrubSlots.end());
    std::int32_t id = 0;
    for (std::int32_t used : scrubSlots) {
        if (used != id) break;
        ++id;
    }
    if (id >= kScrubSlots) return 0;
    scrubSlots.insert(std::lower_bound(scrubSlots.begin(), scrubSlots.end(), id), id);
    // A reused slot must not carry over the counts of its previous use.
    m_ScrubCounters[static_cast<std::size_t>(id)].fill(0);
    m_RockonsSmashed[static_cast<std::size_t>(id)] = 0;
    return id;
}

void Playing::StartDownScrubber(int column, int row, int colour, int slot) {
    const KrPoint corner = grid.CellToPixel(GridCell{column, row});
    const int half = grid.square_size / 2;
    auto scrubber = std::make_unique<DownScrubber>();
    scrubber->Start(corner.x + half, corner.y + half, colour, slot, 1);
    scrubber->SetLayer(12);
    Pieces::AppendObject(std::move(scrubber));
}

void Playing::StepGoalCounter() { AdvanceGoalCounter(); }

void Playing::GenerateRefillDrops() { GenerateDrops(false); }
