// The in-game screen's per-frame update: the displays and pieces in a fixed
// order, then the rule steps of every mode, which drive the play substates
// (level start and its label, the Arcade level end with the frenzy phase:
// pattern refill, timed play and the tally), and the interference zaps, the
// stack height and the goal counter.

#include <algorithm>

#include "engine/widgets/kr_cursor.h"
#include "foundation/ini/ini_section.h"
#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/screen/glorp_fader.h"

namespace {

// The screen shakes of the pattern refill and of a rising stack.
constexpr std::int32_t kRefillShake[][2] = {{1, 1}, {-1, 1}, {-2, 2}, {2, 1}, {-3, 0}};
// The number of pairs is passed by hand to StartScreenShake, 9 for this table and 5 for
// kRefillShake, so adding or removing a pair means changing the call too.
constexpr std::int32_t kStackShake[][2] = {{3, 3}, {3, 2}, {-2, 3}, {-2, 1}, {1, 2}, {-1, -1}, {1, 1}, {0, 1}, {1, 0}};

constexpr const char* kUpdateCoinSound = "states/playing/frenzy/coin.ogg";
constexpr const char* kFullBoardSound = "states/playing/frenzy/bonus.ogg";
constexpr const char* kStackRiseSound = "states/playing/power_down.ogg";

void PlayUpdateSound(const char* file) { Pieces::PlayOnce(Pieces::SoundNamed(file)); }

}  // namespace

// The first half moves the displays and pieces and works out whether the board is busy; the second
// half runs the rules on that result. The order matters, because a step can change the substate or
// m_BoardBusy for the steps after it.
void Playing::Tick() {
    TuzzlesBase& app = TheApp();

    if (gameType == kFactoryGame) {
        AnimateFactoryGuide();
        // While a guide page is on show nothing else advances, neither the clock nor the pieces
        // nor the rules.
        if (FactoryGuideShown()) return;
    }

    // The clock stands still once the chamber of a factory wires or goal level is full, while the
    // switch hold counts, and when the level is done. Subtype 2 is left out of the chamber test.
    const bool timerHeld = (gameType == kFactoryGame && factorySubType != 2 && ChamberFull()) ||
                           countdowns[kSwitchHold].value != 0 || playSubstate == kLevelDone;
    if (!timerHeld) m_Timer.Update();

    if (gameType == kArcadeGame || gameType == kPuzzleGame) {
        StepEnergyBeam();
    } else if (gameType == kKarmaGame) {
        StepMysteryBox();
    }
    UpdateInterference();
    UpdateFrenzyIndicator();
    if (gameType == kPuzzleGame) {
        SlidePuzzleSelect();
    } else {
        UpdateChamber();
    }
    UpdateSwitchCauldra();
    m_ComboDisplay.Update();
    m_ScoreDisplay.Update();
    ShakeFloors();
    SlideInterference();

    if (moveUnderWay && m_DraggedItem != nullptr) DragStep();
    RemoveFinishedObjects();

    // The flag starts anew from the grid each frame, and the loops below can only raise it. A busy
    // mark set by RunItemActionsOnce therefore lasts until this line of the next Tick.
    m_BoardBusy = grid.Update();
    for (ChainBonusDisplay* display : m_ChainDisplays) {
        display->Update();
        if (display->IsPulsing()) m_BoardBusy = true;
    }
    // An update may append objects; those are updated in this pass too.
    for (std::size_t i = 0; i < app.m_ObjectList.size(); ++i) {
        // The index stays usable when an append makes the vector reallocate, which would
        // invalidate an iterator.
        GameSprite* object = app.m_ObjectList[i];
        object->Update();
        if (!m_BoardBusy && object->IsBusy()) m_BoardBusy = true;
    }
    // Objects of this second list are updated too, but they do not make the board busy.
    for (std::size_t i = 0; i < app.m_EnabledObjectList.size(); ++i) {
        GameSprite* object = app.m_EnabledObjectList[i];
        if (object->IsEnabled()) object->Update();
    }

    GuidanceStep();

    if (playSubstate == kMovie) {
        MovieStep();
        if (!MovieRunning()) {
            // StepLevelStart leaves the first drops out when it starts a movie, so they are
            // requested here once the movie has ended.
            m_DropsPending = true;
            StartMusic();
            playSubstate = kPlaying;
            levelTimers[kChatTimer1].Restart();
            levelTimers[kChatTimer2].Restart();
        }
    } else {
        ChatterStep();
    }

    StepLevelStart();
    LevelRuleSteps();
    StepNextLevel();
    TargetBonusStep();
    StepTally();
    CheckArcadeLevelEnd();
    StepPatternRefill();
    StepFrenzyPhase();
    DropFeederStep();
    // This must come before FinishSettle: an item that acts marks the board busy and so postpones
    // gravity to a later frame.
    RunItemActionsOnce();
    GameOverStep();
    FinishSettle();
}

// ---- Interference.

void Playing::UpdateInterference() {
    if (!TheApp().m_Game.expert || (gameType != kArcadeGame && gameType != kSpeedyGame)) return;
    // A period of zero or less switches the zaps off, and the check also keeps the modulo below
    // from dividing by zero.
    if (m_InterferencePeriod <= 0) return;
    // With a period of 4 this passes when the elapsed count is a multiple of 500.
    if (GetElapsed() % (static_cast<std::uint32_t>(m_InterferencePeriod) * 125u) != 0) return;
    // The first due moment only brings the machine in; a zap needs a later one that finds it in
    // place.
    if (!InterferenceInPlace()) {
        StartInterferenceSlide();
        return;
    }
    if (!InputAccepted()) return;
    // One cell is drawn per due moment and there is no second try, so an empty cell or an
    // unsuitable piece means no zap this time.
    const int column = RandomInt(0, 5);
    const int row = RandomInt(0, 5);
    GameItem* item = grid.GetCell(column, row);
    Tuzzle* tuzzle = item != nullptr && item->IsTuzzle() ? static_cast<Tuzzle*>(item) : nullptr;
    // A tuzzle of size 0 cannot shrink further, and one being dragged is left to the player.
    if (tuzzle == nullptr || tuzzle->Size() <= 0 || tuzzle->dragged) return;
    ZapCell(column, row);
    tuzzle->Shrink();
}

// ---- Level start.

std::uint32_t Playing::StartDelayMs(int type) { return type == kKarmaGame || type == kSpeedyGame ? 250u : 375u; }

// Goal levels have a page for each goal, so goal 3 gives page 404. The number also forms the
// profile key that StepLevelStart checks.
int Playing::FactoryGuidePage(int subType, int goal) {
    if (subType == 0) return 400;
    if (subType == 1) return 401 + goal;
    return 411;
}

void Playing::StepLevelStart() {
    // The label waits for the screen wipe to finish. The start timer is restarted together with
    // the label, so the wipe does not use up the start delay.
    if (!m_LabelShown) {
        const GlorpFader* wipe = TheApp().m_pGlorpFader;
        if (wipe == nullptr || wipe->IsIdle()) ShowLevelLabel();
        return;
    }
    KrTickCount& timer = levelTimers[kStartTimer];
    if (playSubstate != kCountdown || timer.IsPaused()) return;
    if (timer.Elapsed() < StartDelayMs(gameType)) return;
    timer.Restart();

    if (gameType == kArcadeGame && m_LevelHasMovie && !m_MovieShown) {
        // Marked at once, so that the movie is not started again while the mark stands.
        m_MovieShown = true;
        PlayMovie(m_MovieNumber);
        playSubstate = kMovie;
    } else {
        playSubstate = kPlaying;
        m_DropsPending = true;
    }
    ClearScalyLetters();

    if (gameType != kFactoryGame) return;
    const int page = FactoryGuidePage(factorySubType, goalKind);
    KrInifile::SectionHandle top = KrInifile::GetGlobalSection(TheApp().m_Profile);
    const std::string key = "HasPlayedBefore" + std::to_string(page);
    // Each page opens by itself only once per profile. The key is written before the page is
    // shown, for example HasPlayedBefore404.
    if (top.GetBool(key, false)) return;
    top.SetString(key, "1");
    ShowFactoryGuidePage(page);
}

Playing::LevelLabel Playing::LevelLabelFor(int type, int subType, int l) {
    const std::string n = std::to_string(l);
    if (type == kPuzzleGame) return {"PUZZLE\n" + n, 220};
    if (type == kSpeedyGame && l > 1) {
        std::string text = "LEVEL\n" + n + "\n";
        text += static_cast<char>(64);
        // The second character grows with the level and stops at the fifth: level 2 gives code 35,
        // level 5 and all above give 38.
        text += static_cast<char>(34 + std::min(l - 1, 4));
        return {text, 160};
    }
    if (type == kFactoryGame) {
        if (subType == 0) return {"SUN\nLEVEL", 220};
        if (subType == 1) return {"GOAL\n" + std::to_string((l - 1) % 8), 220};
        // Levels 1 to 8 form group 0 and get no colour name; levels 9 to 16 form group 1 and take
        // colour 0, hence the subtraction below.
        const int group = (l - 1) / 8;
        if (group >= 1) return {ColorName(group - 1, true) + "\nSWITCH\nLEVEL", 180};
        return {"SWITCH\nLEVEL", 180};
    }
    return {"LEVEL\n" + n, 220};
}

// Setting m_LabelShown moves StepLevelStart on to its timed part, which measures from the restart
// made here.
void Playing::ShowLevelLabel() {
    m_LabelShown = true;
    levelTimers[kStartTimer].Restart();
    const LevelLabel label = LevelLabelFor(gameType, factorySubType, TheApp().m_Game.level);
    MakeScalyText(label.text, label.placement);
}

// ---- The Arcade level end.

void Playing::StartBoardBusyCursor() { PlayingUtils::StartBusyCursor(grid.board, TheApp().m_Cursor); }

// Two ways to end an Arcade level: without the frenzy a short wait leads straight to LevelDone,
// and with it the goal starts the refill, after which the frenzy and the tally come before
// LevelDone.
void Playing::CheckArcadeLevelEnd() {
    if (gameType != kArcadeGame || playSubstate != kPlaying) return;
    if (m_FrenzyOff) {
        Countdown& wait = countdowns[kLevelEndWait];
        if (PlayingUtils::StepCountdown(wait)) return;
        // StepCountdown also returns false when no wait was ever started; wait.on tells the
        // finished wait apart from that case.
        if (wait.on) {
            SaveBoardState();
            LevelDone();
            AddCoins(10, 0);
            return;
        }
        if (LevelGoalReached()) {
            wait.value = 375;
            StartBoardBusyCursor();
        }
        return;
    }
    if (LevelGoalReached()) {
        playSubstate = kRefill;
        countdowns[kRefillWait].value = 250;
        StartBoardBusyCursor();
    }
}

// Runs over many frames: it waits for the countdown, the stackers and the settling, fills the
// board row by row, opens the timer covers and starts the frenzy when they and the ready-set-go
// are through.
void Playing::StepPatternRefill() {
    TuzzlesBase& app = TheApp();
    if (playSubstate != kRefill || app.m_Game.gameOver) return;
    if (PlayingUtils::StepCountdown(countdowns[kRefillWait])) return;
    if (AnyStackerMoving() || m_Settling) return;

    if (!m_PatternRefill) {
        m_PatternRefill = true;
        // One below the bottom row, because the row is decremented before use: rows 5 down to 0
        // are filled.
        m_PatternRow = 6;
        m_PatternDrops.clear();
        ReadPatternDrops();
    }

    // Clearing m_PatternRefill in this block also stops the row steps below in the same frame.
    if (m_CoversOpened && m_TimerCover.state == TimerRotatingCover::kShown && m_ReadySetGo.IsFinished()) {
        StartFrenzyPhase();
        PlayingUtils::ResetCursor(app.m_Cursor, app.GetScreenRect());
        m_PatternRefill = false;
        if (grid.HasEmptyCell()) RefillAfterPatternStep();
    }

    // One row is due at each multiple of 20. After row 0 a further beat takes m_PatternRow to -1,
    // and that opens the covers.
    if (m_PatternRefill && GetElapsed() % 20 == 0) {
        --m_PatternRow;
        if (m_PatternRow >= 0) {
            for (int column = 0; column < 6; ++column) RefillPatternCell(column, m_PatternRow);
        }
    }

    // m_CoversOpened keeps this to a single run, since the row number stays negative while the
    // covers turn.
    if (m_PatternRow < 0 && !m_CoversOpened) {
        m_CoversOpened = true;
        m_ReadySetGo.Restart();
        m_TimerCover.Begin(TimerRotatingCover::kShowing, false, 0, true);
        m_TimerCoverMeter.Begin(TimerRotatingCover::kShowing, false, 0, true);
    }
}

void Playing::RefillPatternCell(int column, int row) {
    MarkGlowSquare(column, row, 5);
    KrOverlay::StartScreenShake(kRefillShake, 5, 10);
    if (grid.GetCell(column, row) != nullptr) {
        // The old piece's state has to be saved before the smash, and the pattern piece comes
        // last, into the cell just cleared.
        SavePieceState(column, row);
        SmashCell(GridCell{column, row});
    }
    PlacePatternPiece(column, row);
}

void Playing::StartFrenzyPhase() {
    playSubstate = kFrenzy;
    if (!m_Timer.IsShown()) {
        m_Timer.Enable();
        m_Timer.Show();
    }
    m_Timer.Restart(m_LevelTime);
}

void Playing::StepFrenzyPhase() {
    // These run in every substate, because the covers open during the refill and close during the
    // tally, outside the frenzy itself.
    m_TimerCover.Animate();
    m_TimerCoverMeter.Animate();
    m_ReadySetGo.Update();
    // Even when the time is up, the phase ends only with no move under way, the pieces at rest and
    // the board full, so the tally finds a piece in each cell.
    if (playSubstate != kFrenzy || moveUnderWay || grid.AnyItemMoving() || grid.HasEmptyCell()) return;
    // Either condition ends the frenzy: no time left, or time left but no merge possible.
    if (m_Timer.remaining != 0 && grid.AnyMergePossible()) return;
    playSubstate = kTally;
    m_Timer.Init(0);
    ZeroFrenzyTally();
    for (TimerRotatingCover* cover : {static_cast<TimerRotatingCover*>(&m_TimerCover),
                                      static_cast<TimerRotatingCover*>(&m_TimerCoverMeter)}) {
        cover->delay = 0;
        cover->step = 0;
        cover->Begin(TimerRotatingCover::kHiding, false, 0, true);
    }
    if (m_Timer.IsShown()) {
        m_Timer.Disable();
        m_Timer.Hide();
    }
}

void Playing::StepTally() {
    // One cell is handled per beat, along each row and then down. At a beat every 10, the 36 cells
    // take about 360 of the elapsed count.
    if (playSubstate != kTally || GetElapsed() % 10 != 0) return;
    FrenzyTally& tally = Tally();
    if (m_TallyRow < 6) {
        GameItem* item = grid.GetCell(m_TallyColumn, m_TallyRow);
        if (item != nullptr && item->IsCoin()) {
            PlayUpdateSound(kUpdateCoinSound);
            const int value = MarkCoinPaid(*item);
            item->Kill(2);
            // Coins are only summed here and paid after the last cell, whereas the 25 points are
            // paid at once, shown at the centre of the cell.
            tally.coinsWon += value;
            ++tally.coinsCounted;
            const KrPoint corner = grid.CellToPixel(GridCell{m_TallyColumn, m_TallyRow});
            const int half = grid.square_size / 2;
            AddPoints(25, 0, true, corner.x + half, corner.y + half);
            item->dead = true;
        } else if (item != nullptr) {
            SmashCell(GridCell{m_TallyColumn, m_TallyRow});
        }
    }

    // Row 6 means that all cells are counted. This test stands before the advance below, so
    // LevelDone comes at the next beat at the earliest and waits while the delay is above zero.
    if (m_TallyRow == 6) {
        if (tally.delay > 0) return;
        LevelDone();
        // A fresh tally leaves no sums behind for the next frenzy.
        tally = FrenzyTally{};
        return;
    }
    if (++m_TallyColumn <= 5) return;
    m_TallyColumn = 0;
    ++m_TallyRow;
    if (m_TallyRow != 6) return;
    AddCoins(tally.coinsWon, 0);
    // All 6 by 6 cells held a coin. The sum is then paid a second time along with the points, so
    // 40 coins won bring 80.
    if (tally.coinsCounted == 36) {
        PlayUpdateSound(kFullBoardSound);
        tally.celebration = 1;
        StartFrenzyCelebration();
        AddPoints(10000, 0, false, 0, 0);
        AddCoins(tally.coinsWon, 100);
    } else {
        tally.celebration = 0;
        tally.delay = 200;
    }
}

// ---- Stack height and goal counter.

void Playing::SetStackHeight(int height, bool silent) {
    GameSession& game = TheApp().m_Game;
    // The old height must be read before it is overwritten, or a rise could not be recognised.
    const int previous = game.stackHeight;
    game.stackHeight = height;
    SetBeamLevel(height);
    if (silent || height <= previous) return;
    PlayUpdateSound(kStackRiseSound);
    TheApp().m_ScreenFader.FadeToHalf(this);
    KrOverlay::StartScreenShake(kStackShake, 9, 10);
}

void Playing::AdvanceGoalCounter() {
    if (TheApp().m_Game.gameOver) return;
    // Progress stops at the target, so extra hits or combos do not overshoot it.
    if (m_GoalProgress < m_GoalTarget) ++m_GoalProgress;
    // The undo does not take goal progress back, so the move is no longer marked undoable, even if
    // the counter already stood at its target.
    if (moveUnderWay) m_MoveUndoable = false;
}
