// The in-game screen's object: construction, the state callbacks (Init,
// Enter, Leave), the level reset and the clearing of the play field.

#include "game/playing/playing.h"

#include "engine/widgets/kr_cursor.h"
#include "foundation/ini/ini_section.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/playing/movie_player.h"
#include "game/playing/playing_utils.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/screen/glorp_fader.h"
#include "game/screen/glowy_square.h"

namespace {

// The glow over the puzzle buttons: seven still frames, then a pulse.
constexpr std::int32_t kGlowSequence[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 2, 1};
constexpr int kButtonFlags = EngineButton::kHoverHighlight | EngineButton::kDisabledLook;

void MakeButton(KrButton& button, KrTiledOverlay& strip, int x, int y, int layer) {
    button.InitFromStripOverlay(strip, kButtonFlags);
    button.SetPos(x, y);
    button.SetLayer(layer);
    button.RefreshState();
}

void DeleteObjects(std::vector<GameSprite*>& list) {
    // A deleted object may still be reached through the list while it goes.
    std::vector<GameSprite*> doomed;
    doomed.swap(list);
    for (GameSprite* object : doomed) delete object;
}

}  // namespace

Playing::Playing() : m_MenuButton("menu"), m_HelpButton("help"), m_ResetButton("reset"), m_UndoButton("undo"),
                     m_HintButton("hint") {
    // The start countdown counts milliseconds like the other level timers.
    levelTimers[kStartTimer] = KrTickCount{true, false};
    levelTimers[kStartTimer].Restart();
    m_LevelText.SetLayer(31);
    for (CauldraFloor& floor : m_Floors) floor.SetLayer(31);
    Pieces::SetPlaying(this);
    // The glows of a chain stay lit while the drag that builds it goes on.
    GlowySquare::SetChainInProgressQuery([this] { return moveUnderWay; });
    m_Chamber = new NullProgressChamber();
    m_Chamber->SetLayer(31);
    m_EndLevelDialog = new PuzzleEndLevelDlg();
    MakePuzzleSelect();
    m_MoviePlayer = new MoviePlayer();
    // The combo popup is brushed away by the pointer while the screen takes input.
    GlorpComboDisplay::SetPointerQuery([this]() -> std::optional<KrPoint> { return PointerForCombo(); });
}

Playing::~Playing() {
    GlowySquare::SetChainInProgressQuery(nullptr);
    delete m_Chamber;
    m_Chamber = nullptr;
    delete m_HintDialog;
    m_HintDialog = nullptr;
    delete m_EndLevelDialog;
    m_EndLevelDialog = nullptr;
    DeletePuzzleSelect();
    delete m_MoviePlayer;
    m_MoviePlayer = nullptr;
    m_TuzzleChamber = nullptr;
    DeleteChainDisplays();
    m_UndoHistory.clear();
    if (Pieces::Playing() == this) Pieces::SetPlaying(nullptr);
    GlorpComboDisplay::SetPointerQuery(nullptr);
}

KrGameApp::State* CreatePlayingState() { return new Playing(); }

// ---- Init: the screen's fixed layout, once.

void Playing::Init() {
    TuzzlesBase& app = TheApp();
    Overlays& bank = app.m_Overlays;

    // What the player's data asks of the running game.
    app.m_ProfileHooks.add_coins = [this](int coins) { AddCoins(coins, 0); };
    app.m_ProfileHooks.playing_game_type = [this] { return static_cast<int>(gameType); };
    app.m_ProfileHooks.count_puzzles = [this] { return CountPuzzles(); };

    // The grid's geometry from "game.ini".
    const TuzzlesBase::GridParams& params = app.m_GridParams;
    grid.x_border_size = params.xBorderSize;
    grid.y_border_size = params.yBorderSize;
    grid.grid_x_origin = params.gridXOrigin;
    grid.grid_y_origin = params.gridYOrigin;
    grid.tuzzle_merges = params.tuzzleMerges;
    grid.square_size = params.squareSize;
    grid.allow_diagonal_merges = params.allowDiagonalMerges;
    grid.ApplyGeometry();

    // One looping arrow per drag direction: tiles 3k .. 3k + 2.
    for (int k = 0; k < 8; ++k) {
        KrTiledOverlay& arrow = m_DirectionArrows[static_cast<std::size_t>(k)];
        arrow.CopyFrom(bank.HelperArrows, false);
        arrow.SetSequenceRange(3 * k + 2, 3 * k);
        arrow.SetFrameDelay(KrTiledOverlay::UpdatesForMilliseconds(80));
        arrow.SetLayer(15);
        arrow.Play(0, false);
        arrow.Disable();
    }

    LayOutCauldras();
    m_Floors[0].SetLayer(16);
    m_Floors[1].SetLayer(7);

    m_LevelText.SetLayer(16);
    m_PuzzleSelect->Layout();
    m_PuzzleSelect->SetLayer(16);
    m_LevelText.SetPieces(&bank.Cauldra.Normal.TopbarLeft, &bank.Cauldra.Normal.TopbarCenter,
                          &bank.Cauldra.Normal.TopbarRight);

    m_Interference.SetLayer(InterferenceMachine::kLayer);

    MakeButton(m_ResetButton, bank.Cauldra.Puzzle.BtnReset, 48, 220, 16);
    MakeButton(m_UndoButton, bank.Cauldra.Puzzle.BtnUndo, 48, 155, 16);
    MakeButton(m_HintButton, bank.Cauldra.Puzzle.BtnHint, 48, 280, 16);

    // The two glows pulse half a cycle apart over the reset and undo buttons.
    for (int i = 0; i < 2; ++i) {
        KrTiledOverlay& glow = m_ButtonGlows[static_cast<std::size_t>(i)];
        glow.CopyFrom(bank.Cauldra.Puzzle.BtnGlow, false);
        glow.SetLayer(16);
        glow.SetSequence(kGlowSequence, 12);
        glow.SetFrameDelay(KrTiledOverlay::UpdatesForMilliseconds(100));
        glow.Play(i == 0 ? 0 : 6, false);
        glow.CenterIn((i == 0 ? m_ResetButton : m_UndoButton).GetRect());
    }

    m_ScoreDisplay.CopyAttributes(bank.Cauldra.Normal.Scoreboard);
    m_ScoreDisplay.SetLayer(16);

    m_MenuButton.InitFromStrip(kButtonFlags, "states\\playing\\btn_menu.png");
    m_MenuButton.RefreshState();
    m_HelpButton.InitFromStrip(kButtonFlags, "states\\playing\\btn_help.png");
    m_HelpButton.RefreshState();
    m_MenuButton.SetLayer(15);
    m_HelpButton.SetLayer(15);

    m_TimerCover.SetLayer(10);
    m_TimerCover.SetPos(662, 89);
    m_TimerCoverMeter.SetLayer(9);
    m_TimerCoverMeter.SetPos(701, 117);
    m_ComboDisplay.SetLayer(5);

    // The puzzle's end-of-level dialog is laid out and placed once after
    // loading; a screen entered without that start-up lays it out here.
    if (m_EndLevelDialog->Background() == nullptr) {
        m_EndLevelDialog->SetupFonts();
        m_EndLevelDialog->Layout();
    }

    KrOverlay& done = bank.GameOverDone;
    done.AlignBottomCenter(KrRect{});
    done.MoveBy(130, -140);
    done.SetLayer(5);
}

// ---- Enter: a new game starts its level, a continued one goes on.

void Playing::Enter() {
    TuzzlesBase& app = TheApp();
    m_TutorialPopups.fill(nullptr);
    if (app.m_pGlorpFader != nullptr) app.m_pGlorpFader->StartDrip();
    for (KrTiledOverlay& arrow : m_DirectionArrows) arrow.Disable();

    SetUpModeScreen();

    const FileHandle pending = app.m_PendingSave;
    const bool open = pending && pending->IsOpen();
    if (open && LoadPendingGame()) {
        app.m_Game.tipsAtStart = false;
        m_FrenzyOff = !FrenzyFromProfile();
        SetLevelBackground();
        if (!MovieRunning()) StartMusic();
        return;
    }
    if (open) {
        DiscardPendingSave();
        app.m_Game.score = 0;
        app.m_Game.level = 1;
        app.m_Game.stackHeight = 0;
        ResetSideStack();
        grid.Clear();
        ResetLevelCounters();
        firstWord = 0;
        level = 0;
        factorySubType = 0;
        goalKind = 0;
    }
    StartLevel();
}

// ---- Leave and the clearing of the play field.

void Playing::Leave(int next) {
    (void)next;
    if (MovieRunning()) StopMovie();
    ResetInterference();
    HideModeScreen();
    ClearPlayfield();
}

void Playing::ClearPlayfield() {
    TuzzlesBase& app = TheApp();
    if (moveUnderWay || m_DraggedItem != nullptr) {
        moveUnderWay = false;
        m_DraggedItem = nullptr;
    }
    for (KrParticleSystem& system : app.m_ParticleSystems) system.RemoveAllEmitters();
    PlayingUtils::ResetCursor(app.m_Cursor, app.GetScreenRect());
    ClearScalyLetters();
    for (KrTiledOverlay& arrow : m_DirectionArrows) arrow.Disable();
    DeleteHintDialog();
    ResetChamber();
    m_Timer.Init(0);
    ZeroFrenzyTally();
    m_LevelText.SetText(std::string());
    m_ComboDisplay.count = 0;
    m_ScoreDisplay.shown = 0;
    ResetSwitchCauldra();
    grid.Clear();
    DeleteObjects(app.m_ObjectList);
    DeleteObjects(app.m_EnabledObjectList);
    DeleteChainDisplays();
    m_UndoHistory.clear();
    ClearSavedStates();
    FadeOutLevelSong(1000);
}

void Playing::ClearLevelObjects() {
    TuzzlesBase& app = TheApp();
    DeleteObjects(app.m_ObjectList);
    DeleteObjects(app.m_EnabledObjectList);
    ResetSideStack();
    SetStackHeight(0, true);
}

void Playing::ResetLevelCounters() {
    PlayingBase::ResetLevelCounters();
    static_cast<LevelFlags&>(*this) = LevelFlags{};
    static_cast<LevelCounters&>(*this) = LevelCounters{};
    moveUnderWay = false;
    chainCount = 0;
    scrubSlots.clear();
    switchWord = 0;
    sunshineCounter = 0;
    sunshineTarget = 0;
    sunshinePoints.clear();
    m_LevelReserved = 0;
    playSubstate = kPlaying;
    m_PeriodicKinds.clear();
    m_RockonDrops.clear();
    m_CollectedColours.clear();
    m_DraggedItem = nullptr;
    m_MergeFlagReserved = true;
    m_LevelMultiplier = 1;
}

void Playing::DeleteChainDisplays() {
    for (ChainBonusDisplay* display : m_ChainDisplays) delete display;
    m_ChainDisplays.clear();
}

bool Playing::FrenzyFromProfile() const {
    // Only a value that reads false turns the frenzy phase off.
    return KrInifile::GetGlobalSection(TheApp().m_Profile).GetBool("EnableArcadeFrenzyMode", true);
}
