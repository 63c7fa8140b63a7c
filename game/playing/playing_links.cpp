// The in-game screen's calls into parts of the game that are still being
// written.  Each body stands for one call (named in its comment) and
// becomes that call when its part lands; until then it does the least that
// keeps the game running.

#include "foundation/ini/ini_section.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/drop_records.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/pieces/coin.h"
#include "game/pieces/stacker.h"
#include "game/pieces/game_sprite.h"
#include "game/screen/factory_guide.h"
#include "game/screen/scaly_letters.h"
#include "game/playing/playing.h"
#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

// ---- The vessel, chamber and machines of the screen.

void Playing::LayOutCauldras() { m_Cauldras.LayoutAll(TheApp().m_Overlays); }

void Playing::ResetChamber() { m_Chamber->Reset(); }
void Playing::UpdateChamber() { m_Chamber->Update(); }
bool Playing::ChamberFull() { return m_Chamber->IsFull(); }
void Playing::RefreshChamberGoal() { m_Chamber->RefreshGoal(); }
void Playing::ReleaseChamberBalls() {
    if (m_TuzzleChamber != nullptr) m_TuzzleChamber->Release();
}
void Playing::ShowChamber() {
    if (m_Chamber->IsShown()) return;
    m_Chamber->Enable();
    m_Chamber->Show();
}

void Playing::SetUpFloors(const ModeLayout& layout) {
    const auto place = [](CauldraFloor& floor, const std::string& picture, KrPoint at) {
        KrOverlay* image = picture.empty() ? nullptr : BankImage(picture);
        if (image != nullptr) {
            floor.CopyAttributes(*image);
        } else {
            floor.AttachNewImage();
        }
        floor.SetRest(at.x, at.y);
    };
    place(m_Floors[1], layout.floor2, layout.floor2Pos);
    place(m_Floors[0], layout.floor1, layout.floor1Pos);
}
void Playing::ShowCauldra(int kind) {
    CauldraParts& parts = m_Cauldras.At(kind);
    if (!parts.IsShown()) CauldraParts::Show(parts);
}
void Playing::ShowFloors() {
    for (CauldraFloor& floor : m_Floors) {
        if (floor.IsShown()) continue;
        floor.Enable();
        floor.Show();
    }
}
void Playing::ShakeFloors() {
    for (CauldraFloor& floor : m_Floors) floor.UpdateShake();
}
void Playing::HideCauldrasAndFloors() {
    const auto hide = [](KrOverlay& overlay) {
        if (!overlay.IsShown()) return;
        overlay.Disable();
        overlay.Hide();
    };
    for (int kind = 0; kind < kCauldraCount; ++kind) {
        CauldraParts& parts = m_Cauldras.At(kind);
        if (parts.IsShown()) CauldraParts::Hide(parts);
    }
    hide(m_Floors[1]);
    HidePuzzleSelect();
    hide(*m_Chamber);
    hide(m_Floors[0]);
    hide(m_Interference);
}
void Playing::UpdateSwitchCauldra() {
    if (m_Cauldras.switches->IsShown()) m_Cauldras.switches->Update();
}
void Playing::ResetSwitchCauldra() { m_Cauldras.switches->Reset(); }

void Playing::SetUpBeamOrBox() {
    if (gameType == kArcadeGame || gameType == kPuzzleGame) {
        m_EnergyBeam.state.updateCounter = 0;
        m_EnergyBeam.state.level = 0;
        if (gameType == kArcadeGame) {
            m_EnergyBeam.SetUpArcade();
        } else {
            m_EnergyBeam.SetUpPuzzle();
        }
        m_EnergyBeam.Enable();
        if (!m_EnergyBeam.IsShown()) m_EnergyBeam.Show();
    } else if (gameType == kKarmaGame) {
        m_MysteryBox.state = MysteryBox::State{};
        m_MysteryBox.SetLayer(7);
        m_MysteryBox.Enable();
        if (!m_MysteryBox.IsShown()) m_MysteryBox.Show();
    }
}
void Playing::HideBeamAndBox() {
    for (KrOverlay* overlay : {static_cast<KrOverlay*>(&m_EnergyBeam), static_cast<KrOverlay*>(&m_MysteryBox)}) {
        if (overlay->IsShown()) overlay->Hide();
    }
}
void Playing::StepEnergyBeam() { ++m_EnergyBeam.state.updateCounter; }
void Playing::StepMysteryBox() {
    ++m_MysteryBox.state.updateCounter;
    m_MysteryBox.UpdateCharge();
    m_MysteryBox.UpdateAnimation();
    m_MysteryBox.UpdatePieceFlight();
}
void Playing::SetBeamLevel(int height) { m_EnergyBeam.SetLevel(height); }
void Playing::ShowInterference() {
    if (m_Interference.IsShown()) return;
    m_Interference.Enable();
    m_Interference.Show();
}
void Playing::SlideInterference() { m_Interference.UpdateSlide(); }
void Playing::ResetInterference() { m_Interference.state = InterferenceMachine::State{}; }
bool Playing::InterferenceInPlace() { return m_Interference.state.done != 0; }
void Playing::StartInterferenceSlide() {
    if (m_Interference.state.countdown == 0) m_Interference.StartSlide();
}
void Playing::ZapCell(int column, int row) {
    m_Interference.EmitZap();
    SpawnInterferenceSquare(column, row);
}

// ---- The frenzy indicator.

void Playing::UpdateFrenzyIndicator() { m_FrenzyIndicator.Update(); }
Playing::FrenzyTally& Playing::Tally() { return m_FrenzyIndicator.block; }
void Playing::ZeroFrenzyTally() { m_FrenzyIndicator.block = FrenzyTally{}; }
void Playing::StartFrenzyCelebration() { m_FrenzyIndicator.StartCelebration(); }

// ---- Puzzle screen.

// "PuzzleName" of the puzzle file.
std::string Playing::PuzzleName() {
    return KrInifile::GetGlobalSection(OpenPuzzleIni(-1)).GetString("PuzzleName").c_str();
}
// CountHints.
bool Playing::PuzzleHasHints() { return CountHints(nullptr); }
// The puzzle's end-of-level dialog, run modally over the half-darkened
// screen; its result (4 plays the puzzle again).
int Playing::RunEndLevelDialog() {
    TuzzlesBase& app = TheApp();
    PuzzleScore limits;
    limits.maxScore = m_PuzzleMaxScore;
    limits.star1 = m_StarThresholds[0];
    limits.star2 = m_StarThresholds[1];
    limits.star3 = m_StarThresholds[2];
    m_EndLevelDialog->Start(PuzzleName(), app.m_Game.score, m_CollectedColours, limits);
    app.m_ScreenFader.FadeTo(30, 50);
    // The tube drops on their way go.
    std::vector<GameSprite*>& objects = app.m_ObjectList;
    for (auto it = objects.begin(); it != objects.end();) {
        if ((*it)->IsTubeDrop()) {
            delete *it;
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    const int result = m_EndLevelDialog->DoModal(0);
    m_EndLevelDialog->Jar().Reset();
    app.m_ScreenFader.FadeOut();
    return result;
}
void Playing::DeleteHintDialog() {
    delete m_HintDialog;
    m_HintDialog = nullptr;
}

// ---- Guide, tips, movies, chatter, letters.

void Playing::AnimateFactoryGuide() {
    if (FactoryGuide* guide = TheApp().m_pFactoryGuide) guide->Animate();
}
bool Playing::FactoryGuideShown() {
    const FactoryGuide* guide = TheApp().m_pFactoryGuide;
    return guide != nullptr && guide->IsShown();
}
void Playing::ShowFactoryGuidePage(int page) {
    FactoryGuide* guide = TheApp().m_pFactoryGuide;
    if (guide == nullptr) return;
    guide->SetPage(page, guide->pose1, guide->pose2);
    if (guide->IsShown()) return;
    guide->Enable();
    guide->Show();
}
void Playing::HideFactoryGuide() {
    FactoryGuide* guide = TheApp().m_pFactoryGuide;
    if (guide != nullptr && guide->IsShown()) guide->Hide();
}
void Playing::ClearScalyLetters() { ScalyLetters::Clear(); }
void Playing::MakeScalyText(const std::string& text, int placement) { ScalyLetters::MakeText(text, placement); }

// ---- Rules of the other topics.

// StepDrag.
void Playing::DragStep() { StepDrag(); }
// RemoveFinishedSprites.
void Playing::RemoveFinishedObjects() { RemoveFinishedSprites(); }
// CanAcceptInput.
bool Playing::InputAccepted() { return CanAcceptInput(); }
// The level-complete tests, then the Speedy timer, the puzzle glows and the factory rules.
void Playing::LevelRuleSteps() {
    CheckSpeedyLevelEnd();
    CheckPuzzleSolved();
    CheckFactoryLevelEnd();
    CheckKarmaLevelEnd();
    StartSpeedyTimer();
    UpdatePuzzleGlows();
    UpdateFactoryRules();
}
void Playing::DropFeederStep() { UpdateDrops(); }
void Playing::GameOverStep() { CheckGameOver(); }
void Playing::HideGameOverOverlays() { HideBrokenCauldra(); }
// EndGameOver at the "done" button's centre.
void Playing::EndGameOverByKey() {
    const KrOverlay& done = TheApp().m_Overlays.GameOverDone;
    EndGameOver(done.GetCenterX(), done.GetCenterY());
}
bool Playing::LevelGoalReached() { return IsLevelGoalReached(); }
void Playing::SaveBoardState() { SaveBoard(); }
void Playing::SavePieceState(int column, int row) { SaveCellState(column, row); }
// The saved states emptied.
void Playing::ClearSavedStates() { m_SavedStates.clear(); }
// A pattern file read into m_PatternDrops.
void Playing::ReadPatternDrops() { LoadLevelDataToList(KrInifile::Open(RandomPatternPath().c_str()), m_PatternDrops); }
// The next pattern drop made into a piece (MakePiece) and placed into the cell.
void Playing::PlacePatternPiece(int column, int row) {
    std::unique_ptr<GameItem> piece = MakePiece(DropList::PopFront(m_PatternDrops));
    if (piece != nullptr) grid.PlaceItem(std::move(piece), GridCell{column, row});
}
// RefillAfterPattern.
void Playing::RefillAfterPatternStep() { RefillAfterPattern(); }
// SpawnGlowySquare.
void Playing::MarkGlowSquare(int column, int row, int strength) { SpawnGlowySquare(strength, column, row); }
// A coin marked as already paid; its value (1, 5 or 0).
int Playing::MarkCoinPaid(GameItem& item) {
    Coin* coin = dynamic_cast<Coin*>(&item);
    if (coin == nullptr) return 0;
    coin->alreadyPaid = true;
    return coin->oneCoin ? 1 : coin->fiveCoin ? 5 : 0;
}
void Playing::ResetSideStack() { Stacker::StackCount() = 0; }
// SetUpLevel: the level reset and the mode's level parameters.
void Playing::SetUpLevelData() { SetUpLevel(); }
void Playing::GenerateFirstDrops() { GenerateDrops(true); }
void Playing::GenerateSettleDrops() { GenerateDrops(false); }
// StartLevelMusic.
void Playing::StartMusic() { StartLevelMusic(); }

// ---- Saved games.

// Tuzzles::LoadPendingGame.
bool Playing::LoadPendingGame() { return TheApp().LoadPendingGame(); }
// The pending save closed and deleted.  A failed read has deleted every
// object it made again; the screen keeps no popup or chain display of it.
void Playing::DiscardPendingSave() {
    TheApp().DeletePendingSave();
    m_TutorialPopups.fill(nullptr);
    DeleteChainDisplays();
}
