// The in-game screen's calls into parts of the game that are still being
// written.  Each body stands for one call (named in its comment) and
// becomes that call when its part lands; until then it does the least that
// keeps the game running.

#include "foundation/ini/ini_section.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/drop_records.h"
#include "game/playing/playing.h"
#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

// ---- The vessel, chamber and machines of the screen.

// The cauldra triples' layout (CauldraParts).
void Playing::LayOutCauldras() {}
// The chamber of the mode (IProgress), kept when its class fits.
void Playing::SetUpChamber() {}
// IProgress::Reset.
void Playing::ResetChamber() {}
// IProgress::Update.
void Playing::UpdateChamber() {}
// IProgress::IsFull.
bool Playing::ChamberFull() { return false; }
// IProgress::RefreshGoal.
void Playing::RefreshChamberGoal() {}
// TuzzleChamber::Release.
void Playing::ReleaseChamberBalls() {}
// IProgress shown.
void Playing::ShowChamber() {}
// The floors' pictures and rest positions (CauldraFloor).
void Playing::SetUpFloors(const ModeLayout& layout) { (void)layout; }
// CauldraParts::Show of the mode's triple.
void Playing::ShowCauldra(int kind) { (void)kind; }
// Both floors shown.
void Playing::ShowFloors() {}
// CauldraFloor shake step.
void Playing::ShakeFloors() {}
// Every cauldra triple, floor, puzzle selector and chamber hidden.
void Playing::HideCauldrasAndFloors() {}
// FactorySwitchBaseCauldra::Update while shown.
void Playing::UpdateSwitchCauldra() {}
// FactorySwitchBaseCauldra::Reset.
void Playing::ResetSwitchCauldra() {}
// The energy beam (Arcade, Puzzle) or the mystery box (Karma) set up.
void Playing::SetUpBeamOrBox() {}
// The energy beam and the mystery box hidden.
void Playing::HideBeamAndBox() {}
// EnergyBeam frame counter.
void Playing::StepEnergyBeam() {}
// MysteryBox frame counter, charge, animation and flights.
void Playing::StepMysteryBox() {}
// EnergyBeam level.
void Playing::SetBeamLevel(int height) { (void)height; }
// InterferenceMachine shown.
void Playing::ShowInterference() {}
// InterferenceMachine slide.
void Playing::SlideInterference() {}
// InterferenceMachine state words zeroed.
void Playing::ResetInterference() {}
// InterferenceMachine in place.
bool Playing::InterferenceInPlace() { return false; }
// InterferenceMachine slide-in over 125 updates.
void Playing::StartInterferenceSlide() {}
// InterferenceMachine::EmitZap and SpawnInterferenceSquare at the cell.
void Playing::ZapCell(int column, int row) {
    (void)column;
    (void)row;
}

// ---- The frenzy indicator.

// FrenzyBonusIndicator::Update (counts the tally's delay down).
void Playing::UpdateFrenzyIndicator() {
    if (m_FrenzyTally.delay > 0) --m_FrenzyTally.delay;
}
// FrenzyBonusIndicator's block.
Playing::FrenzyTally& Playing::Tally() { return m_FrenzyTally; }
// The indicator's tally block zeroed.
void Playing::ZeroFrenzyTally() { m_FrenzyTally = FrenzyTally{}; }
// FrenzyBonusIndicator::StartCelebration.
void Playing::StartFrenzyCelebration() {}

// ---- Puzzle screen.

// PuzzleSelect shown.
void Playing::ShowPuzzleSelect() {}
// PuzzleSelect slide.
void Playing::SlidePuzzleSelect() {}
// PuzzleSelect::SetPage without sliding.
void Playing::ShowPuzzlePage(int page) { (void)page; }
// The thumbnails of the selector's page refreshed.
void Playing::RefreshPuzzleThumbnails() {}
// The selector's start countdown; RestartLevel with its puzzle when it ends.
void Playing::PuzzleNextStep() {}
// "PuzzleName" of the puzzle file.
std::string Playing::PuzzleName() {
    return KrInifile::GetGlobalSection(OpenPuzzleIni(-1)).GetString("PuzzleName").c_str();
}
// CountHints.
bool Playing::PuzzleHasHints() { return CountHints(nullptr); }
// PuzzleEndLevelDlg run modally (its result; 4 plays the puzzle again).
int Playing::RunEndLevelDialog() { return 0; }
// The hint dialog deleted.
void Playing::DeleteHintDialog() {}

// ---- Guide, tips, movies, chatter, letters.

// FactoryGuide animation.
void Playing::AnimateFactoryGuide() {}
// FactoryGuide shown.
bool Playing::FactoryGuideShown() { return false; }
// FactoryGuide::SetPage, then shown.
void Playing::ShowFactoryGuidePage(int page) { (void)page; }
// FactoryGuide hidden.
void Playing::HideFactoryGuide() {}
// ShowStartupTip, UpdateFirstLevelTutorial and UpdateSwitchHint.
void Playing::GuidanceStep() {}
// MoviePlayer::Update.
void Playing::MovieStep() {}
// MoviePlayer running (its state not 3).
bool Playing::MovieRunning() { return false; }
// MoviePlayer::Play.
void Playing::PlayMovie(int number) { (void)number; }
// MoviePlayer::Stop.
void Playing::StopMovie() {}
// ChitChat.
void Playing::ChatterStep() {}
// The falling scaly letters emptied.
void Playing::ClearScalyLetters() {}
// ScalyLetters::MakeText.
void Playing::MakeScalyText(const std::string& text, int placement) {
    (void)text;
    (void)placement;
}

// ---- Rules of the other topics.

// StepDrag.
void Playing::DragStep() { StepDrag(); }
// RemoveFinishedSprites.
void Playing::RemoveFinishedObjects() { RemoveFinishedSprites(); }
// CanAcceptInput.
bool Playing::InputAccepted() { return CanAcceptInput(); }
// The level-complete tests, StartSpeedyTimer, UpdatePuzzleGlows and UpdateFactoryRules.
void Playing::LevelRuleSteps() {}
// UpdateTargetBonuses.
void Playing::TargetBonusStep() {}
// The target bonuses removed.
void Playing::RemoveTargetBonuses() {}
// UpdateDrops.
void Playing::DropFeederStep() {}
// CheckGameOver.
void Playing::GameOverStep() {}
// The game-over overlays hidden.
void Playing::HideGameOverOverlays() {}
// EndGameOver at the "done" button's centre.
void Playing::EndGameOverByKey() {}
// IsLevelGoalReached.
bool Playing::LevelGoalReached() { return false; }
// SaveBoard.
void Playing::SaveBoardState() {}
// The cell's piece recorded into the saved states as SaveBoard does.
void Playing::SavePieceState(int column, int row) {
    (void)column;
    (void)row;
}
// The saved states emptied.
void Playing::ClearSavedStates() { m_SavedStates.clear(); }
// A pattern file read into m_PatternDrops.
void Playing::ReadPatternDrops() { LoadLevelDataToList(KrInifile::Open(RandomPatternPath().c_str()), m_PatternDrops); }
// The next pattern drop made into a piece (MakePiece) and placed into the cell.
void Playing::PlacePatternPiece(int column, int row) {
    std::unique_ptr<GameItem> piece = MakeDropPiece(DropList::PopFront(m_PatternDrops));
    if (piece != nullptr) grid.PlaceItem(std::move(piece), GridCell{column, row});
}
// RefillAfterPattern.
void Playing::RefillAfterPatternStep() { RefillAfterPattern(); }
// SpawnGlowySquare.
void Playing::MarkGlowSquare(int column, int row, int strength) { SpawnGlowySquare(strength, column, row); }
// A coin marked as already paid; its value (1, 5 or 0).
int Playing::MarkCoinPaid(GameItem& coin) {
    (void)coin;
    return 0;
}
// A stacker moving (Stacker::AnyStackerMoving).
bool Playing::AnyStackerMoving() { return false; }
// The side-stack count set to 0.
void Playing::ResetSideStack() {}
// SetUpLevel: the level reset and the mode's level parameters.
void Playing::SetUpLevelData() {
    ResetLevelCounters();
    playSubstate = kCountdown;
}
// GenerateDrops (true).
void Playing::GenerateFirstDrops() {}
// GenerateDrops (false).
void Playing::GenerateSettleDrops() {}
// StartLevelMusic.
void Playing::StartMusic() { StartLevelMusic(); }

// ---- Saved games.

// Tuzzles::LoadPendingGame.
bool Playing::LoadPendingGame() { return false; }
// The pending save closed and deleted.
void Playing::DiscardPendingSave() { TheApp().m_PendingSave = FileHandle(); }
