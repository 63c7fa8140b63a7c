#pragma once
// Playing: the in-game screen (state 3) and the one object that holds a
// running game.  It implements PlayingBase, through which the pieces report
// to the game, and listens to the screen fader through its KrEvent part.
// Exactly one exists for the whole run (CreatePlayingState); its
// constructor makes it the pieces' current in-game state.
//
// The class is written in several files, one per topic (playing.cpp: the
// object and its state callbacks; playing_update.cpp: the per-frame update
// and the substates; playing_keys.cpp: keys; playing_setup.cpp: the mode's
// screen and the settle step; playing_levels.cpp: level start and end; the
// other topics in their own playing_<topic>.cpp).
//
// Play substates (playSubstate): 0 countdown, 2 playing, 3 frenzy, 5
// refill, 6 level done, 7 tally, 8 movie; input is taken only in 2 and 3.
//
// Members kept in PlayingBase: the identity block (firstWord, gameType,
// level: the level's time limit in seconds, factorySubType, goalKind), the
// five level timers and countdowns, the colour list (levelColours), the kind
// list (levelKinds), the drop queue (dropQueue), the substate, and the
// members of the level blocks that the pieces read (level_state.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/kr_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_rect.h"
#include "foundation/threads/kr_event.h"
#include "game/pieces/playing_base.h"
#include "game/playing/drop_planner.h"
#include "game/playing/game_over_rules.h"
#include "game/playing/level_state.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/cauldra_parts.h"
#include "game/screen/chain_bonus_display.h"
#include "game/screen/game_timer.h"
#include "game/screen/hud_machines.h"
#include "game/screen/hud_text.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/puzzle_select.h"
#include "game/screen/score_counter.h"

class GameItem;
class Tuzzle;
class GameSprite;
struct Overlays;
// Types of the play screen still being written; held by pointer until they land.
class MoviePlayer;
class TutorialPopup;
class PuzzleEndLevelDlg;
class PuzzleHintDlg;
class KrInifile;
struct LevelPlan;
struct RockonLevel;
struct LevelFileError;

class Playing : public PlayingBase, public KrEvent, public LevelFlags, public LevelCounters {
public:
    // Play substates.
    enum Substate : std::int32_t {
        kCountdown = 0,
        kPlaying = 2,
        kFrenzy = 3,
        kRefill = 5,
        kLevelDone = 6,
        kTally = 7,
        kMovie = 8,
    };
    // Level timers and countdowns by use.
    enum LevelTimer { kStartTimer = 0, kTutorialTimer = 1, kDropTimer = 2, kChatTimer1 = 3, kChatTimer2 = 4 };
    enum CountdownUse { kLevelEndWait = 0, kNextLevelWait = 1, kRefillWait = 2, kSwitchHold = 3, kTargetBonusWait = 4 };
    // The cauldra triples, in this order.
    enum CauldraKind { kNormalCauldra = 0, kWiresCauldra, kSwitchCauldra, kGoalCauldra, kPuzzleCauldra, kCauldraCount };

    Playing();
    ~Playing() override;
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;

    // ---- Object, modes and state callbacks (playing.cpp)
    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    void ClearPlayfield() override;
    // What a level started again must not inherit from the one before: the
    // pieces outside the grid (rockons and miners on the side stack,
    // balloons, scrubbers, tube drops) and the side stack's height.
    void ClearLevelObjects();
    // The level reset: flags, counters and the reserved word zeroed, the
    // level timers restarted, the countdowns zeroed, substate 2, every list
    // but the pattern drops and the saved states emptied, no dragged item,
    // the merge flag set and the level multiplier 1.
    void ResetLevelCounters();

    // ---- What the pieces call, defined by the file of each topic
    // (playing_pending.cpp holds the bodies not yet written there).
    void ShowCombo(int index, int amount, int colour) override;
    void ShowRockSmasherBonus(int index, int count, int x, int y) override;
    void UpdateSwitch(int row) override;
    void ResetComboCount() override;
    void ShakeCauldra(float strength, SoundHandle* sound) override;
    void GameOverEffect() override;
    void SpawnLilRocks(int x, int y, int count) override;
    void SmashCell(GridCell cell) override;
    void HitCell(int column, int row) override;
    bool GrowTuzzleAt(int column, int row) override;
    void AddPoints(int base, int chainStep, bool popup, int x, int y) override;
    void AddCoins(int coins, int kind) override;
    void SpawnExcessGlorpBall(int index) override;
    void ShowPopupImage(GameItem& item) override;
    void HitTargets(int column) override;
    void EndMove() override;
    void AddTime(int seconds, int x, int y) override;
    bool SerializeGame(SaveStream stream) override;
    void RestartLevel(int level) override;

    // ---- Per-frame update and substates (playing_update.cpp)
    void Tick() override;
    void UpdateInterference();
    void StepLevelStart();
    void ShowLevelLabel();
    void CheckArcadeLevelEnd();
    void StepPatternRefill();
    void StartFrenzyPhase();
    void StepFrenzyPhase();
    void StepTally();
    void SetStackHeight(int level, bool silent) override;
    void AdvanceGoalCounter();
    // The level label's text and its placement value for a game type,
    // factory sub-type and level.
    struct LevelLabel {
        std::string text;
        int placement = 0;
    };
    static LevelLabel LevelLabelFor(int gameType, int factorySubType, int level);
    // The factory guide page of a level kind (400 sunshine, 401 + goal kind,
    // 411 switch).
    static int FactoryGuidePage(int factorySubType, int goalKind);
    // The start countdown's length in ms (375; 250 in Karma and Speedy).
    static std::uint32_t StartDelayMs(int gameType);
    // The busy cursor over the board.
    void StartBoardBusyCursor();

    // ---- Keys (playing_keys.cpp)
    void HandleKey(int key) override;

    // ---- Mode set-up of the screen and settling (playing_setup.cpp)
    // Where a mode puts its pieces: the cauldra triple, the score display,
    // floor 2 and floor 1 (picture, position; no picture: an empty one) and
    // the menu button.
    struct ModeLayout {
        int cauldra = kNormalCauldra;
        KrPoint score;
        std::string floor2;
        KrPoint floor2Pos;
        std::string floor1;
        KrPoint floor1Pos;
        KrPoint menu;
    };
    static ModeLayout ModeLayoutFor(int gameType, int factorySubType);
    // The timer's clock face of a game type: Factory and Speedy have their
    // own, the other modes the Arcade one.
    static KrOverlay* ClockFaceOf(Overlays& bank, int gameType);
    void SetUpModeScreen();
    void HideModeScreen();
    void RunItemActionsOnce();
    void FinishSettle();

    // ---- Level start, level end and the next level (playing_levels.cpp)
    void StartLevel();
    void LevelDone();
    void StepNextLevel();
    void SetLevelBackground();
    // The bank picture a "BACKGROUNDS" key of "Config\factory_data.ini" names.
    KrOverlay* GetBackground(const std::string& key);
    // The picture path a "BACKGROUNDS" value selects.
    static std::string BackgroundPathFromValue(const std::string& value);
    // The picture path of the level background for a mode and level
    // (empty for the factory levels, which go through GetBackground).
    static std::string LevelBackgroundPath(int gameType, int level);
    // The Speedy win jingle's frequency at a level, given the sound's own.
    static int WinJingleFrequency(int level, int ownFrequency);
    // A sound's own frequency (44000 when it cannot be read).
    static int OwnFrequency(SoundHandle* sound);
    // The state a Factory game goes to after level l was completed and
    // the level number raised to l + 1 (kVuzivedorState or kFactoryIntroState).
    static int FactoryNextState(int nextLevel);
    // The chain displays a level gets: the lengths of the chain awards not
    // yet earned (award 4: 5, 5: 10, 6: 15, 7: 20).
    static std::vector<int> ChainDisplayLengths(const std::function<bool(int award)>& earned);
    // The level bonus and level-end text of a completed level.
    struct LevelEndBonus {
        int coins = 0;
        std::string text;
        int size = 0;
    };
    static LevelEndBonus LevelEndBonusFor(int gameType, int factorySubType, int level);
    // The factory goal whose level gets a numbered chain display.
    static constexpr int kGetChainsGoal = 9;
    // The stars a puzzle score earns against its three thresholds.
    static int PuzzleStarsFor(int score, const std::array<std::int32_t, 3>& thresholds);

    // ---- Drops and drop planning (playing_drops.cpp)
    // Empties the queue and queues one drop per empty cell.
    void GenerateDrops(bool firstFill);
    // Makes sure the queue gives the player a merge.
    void PlanDrops();
    // Arcade level 1's scripted first board.
    void ScriptLevelOne();
    // The feeder: one drop every 10 ms, columns in turn.
    void UpdateDrops();
    void DropNext();
    std::unique_ptr<GameItem> MakePiece(const DropRecord& drop);
    // Every piece of the board into m_SavedStates, rows 5 to 0, columns 0 to 5.
    void SaveBoard();
    // The cell's piece appended to m_SavedStates as SaveBoard records it.
    void SaveCellState(int column, int row);
    // The level's counters and lists as the drop plan reads them.
    DropRules MakeDropRules() const;
    // Pieces carried over to the next level, in the order they were recorded.
    std::vector<SavedPieceState> m_SavedStates;

    // ---- Start-up tips, the first level's pointers and the switch hint (playing_guidance.cpp)
    static constexpr std::size_t kTutorialPointers = 3;
    // The slot of m_TutorialPopups (and the bank picture) of the switch hint.
    static constexpr std::size_t kSwitchHintSlot = 3;
    // The tip page once a game has started (the session's tips flag), when
    // the wipe is idle.
    void ShowStartupTip();
    // Level 1 while the tutorial runs: the pointers in turn once the board is
    // ready, then the end after the two scripted merges or a deviation.
    void UpdateFirstLevelTutorial();
    // Factory switch levels: the pointer over the armed column after three
    // wrong full tuzzles, taken away by the next merge.
    void UpdateSwitchHint();
    // No drops pending, past the countdown and no piece moving.
    bool IsBoardReady();

    // ---- Undo (playing_undo.cpp; RestartLevel is with the pieces' calls)
    // The score, the level score and the pieces a cancel can bring back (the
    // plain tuzzles and the exploding and colour-blast tuzzles) at a pick-up.
    void SaveMoveSnapshot();
    // Puts the board, the score and the coins back as they were at the pick-up.
    void UndoMove();

    // ---- Game over (playing_game_over.cpp)
    void CheckGameOver();
    bool IsLost();
    bool IsFactoryTimeUp();
    bool IsOutOfMoves();
    void StartGameOver();
    // A click at (x, y), or Esc at the "done" button's centre.
    void EndGameOver(int x, int y);
    void ShowBrokenCauldra();
    void HideBrokenCauldra();
    // What the lose tests look at, now.
    GameOverRules::LoseState LoseStateNow();
    // From the game over's start to the "done" button (updates).
    Countdown m_GameOverCountdown;

    // ---- Per-mode rules and level-complete tests (playing_level_rules.cpp)
    // No move under way, the game not over, the chamber full, the board settled.
    bool IsLevelGoalReached();
    // The level-end wait the four tests share: a completed level ends after it.
    void StepLevelEndWait(bool complete);
    void CheckFactoryLevelEnd();
    void CheckKarmaLevelEnd();
    void CheckSpeedyLevelEnd();
    void CheckPuzzleSolved();
    void StartSpeedyTimer();
    // The reset and undo buttons pulse while a puzzle is stuck.
    void UpdatePuzzleGlows();
    // The Factory timer's start and the switch cycle of the switch levels.
    void UpdateFactoryRules();
    void SpawnInterferenceSquare(int column, int row);

    // ---- Members of the running game
    // The Puzzle end-of-level dialog (owned).
    PuzzleEndLevelDlg* m_EndLevelDialog = nullptr;
    // The reserved word of the level state.
    std::int32_t m_LevelReserved = 0;
    // The level's dragged item (null: none).
    GameItem* m_DraggedItem = nullptr;
    // Item kinds Karma drops at an interval.
    std::vector<std::int32_t> m_PeriodicKinds;
    // Drops of the pattern being refilled and of the level's rockons.
    std::vector<DropRecord> m_PatternDrops;
    std::vector<DropRecord> m_RockonDrops;
    // Colours the tube drops collected (handed to the puzzle's end dialog).
    std::vector<std::int32_t> m_CollectedColours;
    // (m_SavedStates, the pieces' states carried over, comes with its record type.)

    // ---- Members of the screen, in construction order
    // The five cauldra triples (normal, wires, switch, goal, puzzle).
    Cauldras m_Cauldras;
    PuzzleSelect* m_PuzzleSelect = nullptr;
    TuzzleTextDisplay m_LevelText;
    GlorpComboDisplay m_ComboDisplay;
    MoviePlayer* m_MoviePlayer = nullptr;
    MysteryBox m_MysteryBox;
    EnergyBeam m_EnergyBeam;
    InterferenceMachine m_Interference;
    PuzzleHintDlg* m_HintDialog = nullptr;
    // The level's progress chamber (owned), and the same object as a
    // TuzzleChamber or null.
    IProgress* m_Chamber = nullptr;
    TuzzleChamber* m_TuzzleChamber = nullptr;
    std::array<CauldraFloor, 2> m_Floors{CauldraFloor{31}, CauldraFloor{31}};
    ScoreDisplay m_ScoreDisplay;
    ReadySetGo m_ReadySetGo;
    TimerCover m_TimerCover;
    TimerCoverMeter m_TimerCoverMeter;
    GlorpTimer m_Timer;
    FrenzyBonusIndicator m_FrenzyIndicator;
    // The four tutorial popups on show (three first-level popups, the switch hint).
    std::array<TutorialPopup*, 4> m_TutorialPopups{};
    // Owned chain displays.
    std::vector<ChainBonusDisplay*> m_ChainDisplays;
    KrOverlay m_Background{31};
    // One arrow per drag direction.
    std::array<KrTiledOverlay, 8> m_DirectionArrows{KrTiledOverlay{15}, KrTiledOverlay{15}, KrTiledOverlay{15},
                                                    KrTiledOverlay{15}, KrTiledOverlay{15}, KrTiledOverlay{15},
                                                    KrTiledOverlay{15}, KrTiledOverlay{15}};
    KrButton m_MenuButton;
    KrButton m_HelpButton;
    KrButton m_ResetButton;
    KrButton m_UndoButton;
    KrButton m_HintButton;
    // Pulse over the reset and the undo button.
    std::array<KrTiledOverlay, 2> m_ButtonGlows{KrTiledOverlay{16}, KrTiledOverlay{16}};
    std::vector<PuzzleUndoRecord> m_UndoHistory;
    // The single-step undo snapshot: the score and the level score at the
    // pick-up and, per cell (column x 6 + row), the piece the cell gets back
    // with a tuzzle's glorp amount (the size alone does not give it).
    struct UndoCell {
        DropRecord drop = kEmptyDrop;
        std::int32_t amount = 0;
    };
    std::int32_t m_UndoScore = 0;
    std::int32_t m_UndoLevelScore = 0;
    std::array<UndoCell, 36> m_UndoCells{};

    // The Speedy win jingle's own frequency, read once (0: not yet).
    int m_WinJingleFrequency = 0;

private:
    // The frenzy tally: the frenzy indicator's block.
    using FrenzyTally = FrenzyBonusIndicator::Block;
    // The "BACKGROUNDS" section of the factory data, read on first use.
    bool m_BackgroundsRead = false;
    std::map<std::string, std::string> m_Backgrounds;

    bool FrenzyFromProfile() const;
    void DeleteChainDisplays();
    void AddChainDisplay(int length, bool numbers);
    void RefillPatternCell(int column, int row);
    FrenzyTally& Tally();
    void RunPuzzleLevelEnd();
    void StopLevelSong();
    void FadeOutLevelSong(int milliseconds);
    // The bank picture loaded from a file, or null.
    static KrOverlay* BankImage(const std::string& path);
    // The puzzle selector and its view of the game (playing_puzzle_select.cpp).
    class PuzzleHost;
    PuzzleHost* m_PuzzleHost = nullptr;
    void MakePuzzleSelect();
    void DeletePuzzleSelect();
    static std::string LevelSongFile(int index);

    // Calls into parts of the game still being written (playing_links.cpp):
    // each stands for one call and becomes it when its part lands.
    void LayOutCauldras();
    void SetUpChamber();
    void ResetChamber();
    void UpdateChamber();
    bool ChamberFull();
    void RefreshChamberGoal();
    void ReleaseChamberBalls();
    void ShowChamber();
    void SetUpFloors(const ModeLayout& layout);
    void ShowCauldra(int kind);
    void ShowFloors();
    void ShakeFloors();
    void HideCauldrasAndFloors();
    void UpdateSwitchCauldra();
    void ResetSwitchCauldra();
    void SetUpBeamOrBox();
    void HideBeamAndBox();
    void StepEnergyBeam();
    void StepMysteryBox();
    void SetBeamLevel(int height);
    void ShowInterference();
    void SlideInterference();
    void ResetInterference();
    bool InterferenceInPlace();
    void StartInterferenceSlide();
    void ZapCell(int column, int row);
    void UpdateFrenzyIndicator();
    void ZeroFrenzyTally();
    void StartFrenzyCelebration();
    void ShowPuzzleSelect();
    void HidePuzzleSelect();
    void SlidePuzzleSelect();
    void ShowPuzzlePage(int page);
    void RefreshPuzzleThumbnails();
    void PuzzleNextStep();
    std::string PuzzleName();
    bool PuzzleHasHints();
    int RunEndLevelDialog();
    void DeleteHintDialog();
    void AnimateFactoryGuide();
    bool FactoryGuideShown();
    void ShowFactoryGuidePage(int page);
    void HideFactoryGuide();
    void GuidanceStep();
    void MovieStep();
    bool MovieRunning();
    void PlayMovie(int number);
    void StopMovie();
    void ChatterStep();
    void ClearScalyLetters();
    void MakeScalyText(const std::string& text, int placement);
    void DragStep();
    void RemoveFinishedObjects();
    bool InputAccepted();
    void LevelRuleSteps();
    void TargetBonusStep();
    void RemoveTargetBonuses();
    // A target over the column is hit: the HIT_TARGETS goal steps, the
    // target (or, with one target at a time, every target) ends.
    void HitTarget(int column);
    void DropFeederStep();
    void GameOverStep();
    void HideGameOverOverlays();
    void EndGameOverByKey();
    bool LevelGoalReached();
    void SaveBoardState();
    void SavePieceState(int column, int row);
    void ClearSavedStates();
    void ReadPatternDrops();
    void PlacePatternPiece(int column, int row);
    void RefillAfterPatternStep();
    void MarkGlowSquare(int column, int row, int strength);
    int MarkCoinPaid(GameItem& coin);
    bool AnyStackerMoving();
    void ResetSideStack();
    void SetUpLevelData();
    void GenerateFirstDrops();
    void GenerateSettleDrops();
    void StartMusic();
    bool LoadPendingGame();
    void DiscardPendingSave();
    // A pointer shown in a slot of m_TutorialPopups (any earlier one there
    // closed), and the slot's pointer closed.
    void ShowGuidancePopup(std::size_t slot, int picture, int x, int y);
    void CloseGuidancePopup(std::size_t slot);

    // ---- Play input, merges, points and the end of a move (playing_input.cpp, playing_merges.cpp,
    // playing_points.cpp)
public:
    void MouseInput(int x, int y, bool leftDown, bool rightDown) override;
    void LeftClick(int x, int y) override;
    void RightClick(int x, int y) override;
    // Once per update while a piece is held: a committed step merges.
    void StepDrag();
    // The input gate: play input is taken only while this holds.
    bool CanAcceptInput();
    // The pointer's screen position while the gate passes and the window
    // has the pointer (the combo popup's pointer query); nothing otherwise.
    std::optional<KrPoint> PointerForCombo();
    void SetUpMoveArrows();
    void ShowMoveArrows(GameItem& item);
    void HideMoveArrows();
    void SpawnGlowySquare(int strength, int column, int row);
    // True: the drag goes on with the target; false: the move has ended.
    bool MergeItems(GameItem& mover, GameItem& target);
    void MergeWithSpecial(GameItem& target, GameItem& mover);
    void CheckRowColBonus(GameItem& merged);
    void AwardColBonus(int n, int column, int start);
    void AwardRowBonus(int n, int row, int start);
    void SendFullTuzzleDown(GameItem& full);
    // Deletes the finished sprites of the first object list and the
    // finished chain displays.
    void RemoveFinishedSprites();
    void RefillAfterPattern();
    void StartLevelMusic();
    // The cursor plays its busy animation (no play input meanwhile).
    bool BusyCursorRuns();

private:
    // False while the pieces play on another board (the demonstration's).
    bool PaysIntoGame() const;
    void PickUp(GameItem& item);
    bool IsGoalLevel(int goal) const;
    void ShowCursorFrame(int frame);
    SoundHandle* LevelSong(int index);
    void SplashDroplets(int colour, int x, int y);
    void BigMergeParticles(int colour, int x, int y);
    // Calls into parts of the game still being written (one call each).
    void ShowPointsPopup(int points, int x, int y);
    void ShowCoinsPopup(int coins, int delay);
    void ShowTimePopup(int seconds, int x, int y);
    void ShowGlorpBonus(int kind, int x, int y);
    void ShowBigMergeBonus(int x, int y);
    void ShowRowColBonus(bool column, int line, int start);
    void LaunchDebrisBit(bool small, int x, int y, int bounceLine);
    void TriggerSpecial(GameItem& special, Tuzzle* partner);
    void SpecialTakesOver(GameItem& special, Tuzzle* tuzzle);
    int TakeScrubSlot();
    void StartDownScrubber(int column, int row, int colour, int slot);
    void GenerateRefillDrops();
    void PuzzleSelectorHover(int x, int y);
    void PuzzleSelectorClick(int x, int y);
    void GameOverClick(int x, int y);
    void MovieClick(int x, int y);
    void AddPuzzleUndoRecord();
    void TakeMoveSnapshot();
    void CancelMove();
    bool GuideBlocksInput();
    void StepGoalCounter();
    // The held piece is still in the grid's list (and, with live, live).
    bool HeldPieceOnBoard(bool live) const;

    // ---- In-game buttons and menu (playing_buttons.cpp)
public:
    void OnButtonReleased(EngineButton* button) override;
    // A screen fader this screen listens to has arrived: it brightens again.
    void OnEvent(KrEvent* sender, int code) override;

private:
    void OpenGameMenu();
    void AskForHint();
    void HideButtonGlows();
    // Calls into parts of the game still being written (one call each).
    int RunOptionsDialog(const std::string& label);
    // Saves the running game; false when its save could not be written
    // (the player has been told), true when it was written or there was
    // nothing to save.
    bool SaveRunningGame();
    void DimScreen(bool on);
    void RunHintDialog();

    // ---- Level set-up and level data files (playing_level_data.cpp, playing_puzzle_files.cpp)
public:
    void SetUpLevel();
    void SetUpArcadeLevel();
    void SetUpKarmaLevel();
    void SetUpSpeedyLevel();
    void SetUpPuzzleLevel(int puzzle);
    void SetUpFactoryLevel();
    // Appends the rockons of the key's section of "config\rockon_data.ini".
    void LoadRockonData(int key);
    void SetLevelColours(int row);
    void SetKarmaColours(int row);
    void SetFactoryColours(int row);
    bool IsPhaseActive() const;
    bool IsBoardBusy();
    bool IsBoardSettled();
    // Every column's two-bit switch state is at least state.
    bool AllSwitchesAtLeast(int state) const;
    int SumScrubSlotCounters() const;
    // The puzzle file: n = -1 the current puzzle (or the fallback file).
    KrInifile OpenPuzzleIni(int n, std::string* shownPath = nullptr);
    int CountPuzzles();
    int CountPatterns();
    std::string PatternPath(int n);
    std::string RandomPatternPath();
    std::string HintPath(int puzzle, int index);
    // The current puzzle's hint files (at most four), true when there is one.
    bool CountHints(std::vector<std::string>* list);
    // The puzzle's maximum score and its three star thresholds.
    void ReadMaxScore();
    void ReadLevelData(std::array<DropRecord, 36>& out, const KrInifile& ini);
    // The board of the file's "LevelData", bottom row first.
    void LoadLevelDataToList(const KrInifile& ini, std::vector<DropRecord>& list);
    std::string BoardToText();
    void TextToBoard(const std::string& text);
    std::unique_ptr<GameItem> CellTextToPiece(std::string_view cell);

private:
    void ApplyLevelPlan(const LevelPlan& plan);
    RockonLevel ReadRockonData(int key);
    // Damaged level files: one debug-log line per error (file and line).
    void ReportLevelFileErrors(const std::vector<LevelFileError>& errors);
};

// Makes the one in-game screen (the application's state 3).
KrGameApp::State* CreatePlayingState();
