// The level-complete tests of Factory, Karma, Speedy and Puzzle, the timer
// start of Speedy and Factory, the stuck hint of Puzzle, the switch cycle of
// the Factory switch levels and the interference marks.  The rules live in
// level_end_rules; these are their callers.

#include "game/app/tuzzles_base.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/screen/glowy_square.h"
#include "game/pieces/tuzzle_effects.h"
#include "platform/random.h"

namespace {

// Decides, update by update, whether the level of the current mode is over, and runs the switch
// cycle and the stuck glows. Each mode's check returns at once in another mode or outside the
// playing phase, then feeds its own test of completion into StepLevelEndWait, which first starts a
// wait and later ends the level. In switch levels a full chamber, an armed column, a throw and a
// lock follow each other, linked by switchWord, m_SwitchArming and the kSwitchHold countdown.
constexpr int kRulesSwitchLevel = 2;
// Holds of the switch cycle (updates).
constexpr int kHoldAfterChamberFull = 250;
constexpr int kHoldAfterThrow = 312;
constexpr int kInterferenceStrength = 4;
constexpr int kInterferenceDelay = 20;

// The switch levels' look (null outside them).
FactorySwitchBaseCauldra* SwitchLook(Playing& p) { return p.m_Cauldras.switches.get(); }
// The switch chamber is letting its balls out.
bool ChamberDraining(Playing& p) { return p.m_TuzzleChamber != nullptr && p.m_TuzzleChamber->IsDraining(); }

int RandomColumn() { return platform::Random() % LevelEndRules::kSwitchColumns; }

}  // namespace

// A full chamber is not enough: with a piece still held or the board moving, the answer stays
// false and the level goes on.
bool Playing::IsLevelGoalReached() {
    return !moveUnderWay && !TheApp().m_Game.gameOver && ChamberFull() && IsBoardSettled();
}

void Playing::StepLevelEndWait(bool complete) {
    switch (LevelEndRules::StepLevelEnd(countdowns[kLevelEndWait], complete)) {
        case LevelEndRules::WaitStep::LevelEnds:
            // Saved before LevelDone, because that releases the items of the grid.
            if (gameType == kKarmaGame) SaveBoard();
            LevelDone();
            if (gameType == kKarmaGame) m_MysteryBox.AddPiece();
            break;
        case LevelEndRules::WaitStep::StartWait:
            // Setting the value also makes CanAcceptInput report a running level-end wait to the
            // input rules.
            countdowns[kLevelEndWait].value = LevelEndRules::LevelEndWait(gameType);
            StartBoardBusyCursor();
            break;
        default: break;
    }
}

void Playing::CheckFactoryLevelEnd() {
    // LevelDone moves the phase on to kLevelDone here, so this check stops once the level has
    // ended.
    if (gameType != kFactoryGame || playSubstate != kPlaying) return;
    // The completion is only looked at while no wait runs.
    const bool complete = factorySubType == kRulesSwitchLevel
                              ? switchWord == LevelEndRules::kAllLocked && !TheApp().m_Game.gameOver
                              : IsLevelGoalReached();
    StepLevelEndWait(complete);
}

void Playing::CheckKarmaLevelEnd() {
    if (gameType != kKarmaGame || playSubstate != kPlaying) return;
    StepLevelEndWait(IsLevelGoalReached());
}

void Playing::CheckSpeedyLevelEnd() {
    if (gameType != kSpeedyGame || playSubstate != kPlaying) return;
    StepLevelEndWait(IsLevelGoalReached());
}

void Playing::CheckPuzzleSolved() {
    if (gameType != kPuzzleGame || playSubstate != kPlaying) return;
    StepLevelEndWait(LevelEndRules::IsPuzzleSolved(grid.CountItemsOfKind(PieceType::Coin), grid.AnyItemMoving()));
}

void Playing::StartSpeedyTimer() {
    if (gameType != kSpeedyGame || playSubstate != kPlaying) return;
    if (!m_Timer.running && CanAcceptInput()) m_Timer.Finish();
}

void Playing::UpdatePuzzleGlows() {
    if (gameType != kPuzzleGame || playSubstate != kPlaying) return;
    const bool shown = m_ButtonGlows[0].IsShown();
    if (grid.AnyMergePossible()) {
        if (!shown) return;
        for (KrTiledOverlay& glow : m_ButtonGlows) {
            glow.Disable();
            glow.Hide();
        }
        return;
    }
    // IsBoardBusy is also true while a cell is empty, so a board still filling up does not count
    // as stuck. With kPuzzleCoins coins the glows stay off although no merge is left.
    if (shown || IsBoardBusy() || grid.CountItemsOfKind(PieceType::Coin) == LevelEndRules::kPuzzleCoins) return;
    for (KrTiledOverlay& glow : m_ButtonGlows) {
        glow.Enable();
        glow.Show();
    }
}

void Playing::UpdateFactoryRules() {
    if (gameType != kFactoryGame || playSubstate != kPlaying) return;
    if (!m_Timer.running && CanAcceptInput()) m_Timer.Finish();
    if (factorySubType != kRulesSwitchLevel) return;

    Countdown& hold = countdowns[kSwitchHold];
    if (PlayingUtils::StepCountdown(hold)) return;
    // The hold is no longer counting at this point; the flag tells the update in which it ran out
    // from updates with no hold at all.
    if (hold.on) {
        ShowCursorFrame(0);
        if (SwitchLook(*this) != nullptr) SwitchLook(*this)->SettleThrows();
        // The end of a hold means one of two things, told apart by m_SwitchArming. After the
        // chamber has filled it is 0: an idle column is armed and it becomes 1. After that switch
        // was thrown it is 1: it goes back to 0 and the thrown column is locked.
        if (!LevelEndRules::AllSwitchesAtLeast(switchWord, LevelEndRules::kArmed) && m_SwitchArming == 0) {
            m_SwitchArming = 1;
            const int column = LevelEndRules::FirstColumnInState(switchWord, RandomColumn(), LevelEndRules::kIdle);
            if (column >= 0 && SwitchLook(*this) != nullptr)
                SwitchLook(*this)->StartSwitchChange(FactorySwitchBaseCauldra::kArm, column);
        } else {
            // The chamber is reset for another switch, but left as it is once no column is below
            // thrown.
            if (!LevelEndRules::AllSwitchesAtLeast(switchWord, LevelEndRules::kThrown)) {
                m_DropCounters.fill(0);
                ResetChamber();
            }
            m_SwitchArming = 0;
            const int column = LevelEndRules::FirstColumnInState(switchWord, RandomColumn(), LevelEndRules::kThrown);
            if (column >= 0) {
                Pieces::PlayOnce(Pieces::SoundNamed("states/playing/factory/lock_falls.ogg"));
                if (FactorySwitchBaseCauldra* look = SwitchLook(*this))
                    look->StartSwitchChange(FactorySwitchBaseCauldra::kLock, column);
            }
        }
    }
    // A full chamber starts the hold that leads to arming. While it counts, the early return above
    // keeps it from being set again.
    if (m_SwitchArming == 0 && !ChamberDraining(*this) && ChamberFull() && !IsBoardBusy()) {
        StartBoardBusyCursor();
        hold.value = kHoldAfterChamberFull;
    }
}

void Playing::UpdateSwitch(int column) {
    switch (LevelEndRules::HitSwitch(switchWord, column)) {
        case LevelEndRules::SwitchHit::Throw:
            if (SwitchLook(*this) != nullptr) SwitchLook(*this)->ActivateSwitch(column);
            StartBoardBusyCursor();
            ReleaseChamberBalls();
            // When this runs out, UpdateFactoryRules locks the column. It is set even without a
            // switch look, as the rules do not depend on the drawing.
            countdowns[kSwitchHold].value = kHoldAfterThrow;
            m_SwitchHintWait = 0;
            break;
        case LevelEndRules::SwitchHit::Rattle:
            m_SwitchHintWait = 0;
            if (SwitchLook(*this) != nullptr) SwitchLook(*this)->EmitSparks(column);
            Pieces::PlayOnce(Pieces::SoundNamed("states/playing/factory/lock_hit.ogg"));
            if (SwitchLook(*this) != nullptr) SwitchLook(*this)->Rattle(column);
            break;
        case LevelEndRules::SwitchHit::WrongColumn: ++m_SwitchHintWait; break;
        case LevelEndRules::SwitchHit::Nothing: break;
    }
}

void Playing::SpawnInterferenceSquare(int column, int row) {
    auto* square = new InterferenceSquare;
    square->Start(kInterferenceStrength);
    square->SetExtraDelay(kInterferenceDelay);
    square->SetRelease();
    square->PlaceAtCell(column, row);
    // The list takes the plain pointer; nothing here deletes the square.
    TheApp().m_ObjectList.push_back(square);
}
