// The in-game screen's set-up per mode (chamber, cauldra layers, HUD pieces
// and buttons, shown on entering and hidden on leaving) and the two steps
// that close a move after it merged: the grid items' actions, then gravity
// and the next drops.

#include <memory>

#include "game/app/tuzzles_base.h"
#include "game/pieces/game_sprite.h"
#include "game/playing/playing.h"

namespace {

// The layer is set even on a button already on show, while activation is skipped for it, so the
// set-up can be repeated.
void ActivateOnLayer(KrButton& button, int layer) {
    button.SetLayer(layer);
    if (!button.IsShown()) button.Activate();
}

// Hiding disables, so showing enables again: the next game's HUD is drawn.
void ShowIfHidden(KrOverlay& overlay) {
    if (overlay.IsShown()) return;
    overlay.Enable();
    overlay.Show();
}

// The counterpart of ShowIfHidden; the check lets HideModeScreen go through pieces that the
// current mode never showed.
void HideIfShown(KrOverlay& overlay) {
    if (!overlay.IsShown()) return;
    overlay.Disable();
    overlay.Hide();
}

// The overlays of a broken cauldra that the game over shows, on their layers.
void LayOutBrokenCauldra(Overlays& bank) {
    struct Place {
        KrOverlay* overlay;
        int layer;
        int x;
        int y;
    };
    // Only layers and positions are set here; showing the overlays is left to the game over.
    Overlays::CauldraSet::BrokenSet& broken = bank.Cauldra.Broken;
    // Each Place holds a pointer into the bank, so the calls below change the bank's own overlays
    // although the list is temporary.
    for (const Place& p : {Place{&broken.BottomLeftCrack, 16, 59, 515}, Place{&broken.BottomRightCrack, 18, 735, 501},
                           Place{&broken.Floor, 18, 151, 539}, Place{&broken.RippedBlueHose, 18, 657, 16},
                           Place{&broken.TopLeftCrack, 18, 163, 35}, Place{&broken.TopRightCrack, 18, 745, 25},
                           Place{&broken.TubeGlassCrack, 18, 41, 128}}) {
        p.overlay->SetLayer(p.layer);
        p.overlay->SetPos(p.x, p.y);
    }
}

}  // namespace

// The Arcade layout is the base: the puzzle and factory goal layouts copy it and replace the
// cauldra, score and menu entries, keeping the Arcade floors. Types without a case of their own,
// such as Speedy and Karma, get it unchanged.
Playing::ModeLayout Playing::ModeLayoutFor(int type, int subType) {
    const ModeLayout arcade{kNormalCauldra, {21, 41}, "states/playing/cauldra/floor_front.png", {150, 539},
                            "states/playing/cauldra/floor.png", {150, 539}, {92, 508}};
    switch (type) {
        case kPuzzleGame: {
            ModeLayout puzzle = arcade;
            puzzle.cauldra = kPuzzleCauldra;
            puzzle.score = {26, 41};
            puzzle.menu = {87, 508};
            return puzzle;
        }
        case kFactoryGame:
            if (subType == 0) {
                return {kWiresCauldra,
                        {25, 42},
                        "states/playing/factory/wires_cauldra/funnels_front.png",
                        {171, 553},
                        "states/playing/factory/wires_cauldra/funnels_back.png",
                        {165, 535},
                        {92, 508}};
            }
            if (subType == 1) {
                ModeLayout goal = arcade;
                goal.cauldra = kGoalCauldra;
                goal.score = {16, 43};
                goal.menu = {87, 509};
                return goal;
            }
            return {kSwitchCauldra, {25, 45}, "", {0, 0}, "", {0, 0}, {92, 508}};
        default: return arcade;
    }
}

namespace {

// A chamber of the class, unless the current one already is one (kept as it is).
template <typename Chamber>
std::unique_ptr<IProgress> ChamberUnlessKept(IProgress* current) {
    // Null means that the current chamber stays, not that something failed. With no chamber yet,
    // the cast gives null and a new one is made.
    if (dynamic_cast<Chamber*>(current) != nullptr) return nullptr;
    return std::make_unique<Chamber>();
}

}  // namespace

// Picks the chamber class by game type and, for factory games, by subtype: 0 wires, 1 goal,
// anything else switches. The object is replaced only when its class has to change.
void Playing::SetUpChamber() {
    std::unique_ptr<IProgress> made;
    if (gameType == kPuzzleGame) {
        made = ChamberUnlessKept<NullProgressChamber>(m_Chamber);
    } else if (gameType == kFactoryGame) {
        if (factorySubType == 0) {
            made = ChamberUnlessKept<FactoryWiresProgressChamber>(m_Chamber);
        } else if (factorySubType == 1) {
            made = ChamberUnlessKept<FactoryGoalProgressChamber>(m_Chamber);
        } else {
            made = ChamberUnlessKept<FactorySwitchesProgressChamber>(m_Chamber);
        }
    } else {
        made = ChamberUnlessKept<BallProgressChamber>(m_Chamber);
    }
    // A kept chamber needs no new links, because they point at members of this same Playing
    // object.
    if (made == nullptr) return;
    // Playing owns m_Chamber through a raw pointer, so the old chamber is deleted before the new
    // one is released into it.
    delete m_Chamber;
    m_Chamber = made.release();
    // The link holds addresses, not copies: the chamber can read the current quota, goal and score
    // without being told of changes. These members must therefore outlive the chamber.
    ProgressLink& link = m_Chamber->link;
    link.quota = &m_GlorpQuota;
    link.kinds = &levelColours;
    link.delivered = &sunshineCounter;
    link.required = &sunshineTarget;
    link.deliveryPoints = &sunshinePoints;
    link.goalKind = &goalKind;
    link.goalRequired = &m_GoalTarget;
    link.goalAchieved = &m_GoalProgress;
    link.goalSize = &m_GoalParam;
    link.levelScore = &m_LevelScore;
    m_Chamber->Layout();
    m_Chamber->SetLayer(18);
    // This stays null when the chamber is not a TuzzleChamber, so it must be checked before use.
    // It is a second view of m_Chamber and owns nothing.
    m_TuzzleChamber = dynamic_cast<TuzzleChamber*>(m_Chamber);
}

// Arcade also falls through to the frenzy clock, which fits its timer: StartFrenzyPhase shows it
// if it is still hidden.
KrOverlay* Playing::ClockFaceOf(Overlays& bank, int type) {
    if (type == kFactoryGame) return &bank.Timer.FactoryClock;
    if (type == kSpeedyGame) return &bank.Timer.SpeedyClock;
    return &bank.Timer.FrenzyClock;
}

// The chamber must exist before ShowChamber runs further down. The overlays go through
// ShowIfHidden, so pieces already on show are not enabled and shown twice.
void Playing::SetUpModeScreen() {
    TuzzlesBase& app = TheApp();
    SetUpChamber();
    ShowIfHidden(m_Background);

    const ModeLayout layout = ModeLayoutFor(gameType, factorySubType);
    m_ScoreDisplay.SetPos(layout.score.x, layout.score.y);
    SetUpFloors(layout);
    ShowCauldra(layout.cauldra);

    ShowFloors();
    ShowInterference();
    ShowIfHidden(m_LevelText);
    ShowIfHidden(m_ComboDisplay);

    if (gameType == kFactoryGame) {
        m_HelpButton.SetPos(678, 500);
        ActivateOnLayer(m_HelpButton, 15);
    }
    // A puzzle gets the level selection and the reset, undo and hint buttons in place of the
    // chamber and the clock.
    if (gameType == kPuzzleGame) {
        ShowPuzzleSelect();
        ActivateOnLayer(m_ResetButton, 15);
        ActivateOnLayer(m_UndoButton, 15);
        ActivateOnLayer(m_HintButton, 15);
    } else {
        ShowChamber();
        // Arcade and Karma leave the timer as it is here; its clock face is still chosen below.
        if (gameType == kSpeedyGame || gameType == kFactoryGame) ShowIfHidden(m_Timer);
        m_Timer.reveal.SetPictures(ClockFaceOf(app.m_Overlays, gameType), nullptr);
    }

    m_MenuButton.SetPos(layout.menu.x, layout.menu.y);
    ShowIfHidden(m_ScoreDisplay);
    ActivateOnLayer(m_MenuButton, 15);
    ShowIfHidden(m_TimerCover);
    ShowIfHidden(m_TimerCoverMeter);
    ShowIfHidden(m_ReadySetGo);
    m_ReadySetGo.SetLayer(7);

    SetUpBeamOrBox();
    LayOutBrokenCauldra(app.m_Overlays);
}

void Playing::HideModeScreen() {
    TuzzlesBase& app = TheApp();
    DeleteChainDisplays();
    HideFactoryGuide();
    HideIfShown(m_Background);

    HideCauldrasAndFloors();
    HideIfShown(m_LevelText);
    HideIfShown(m_ComboDisplay);
    HideIfShown(m_ScoreDisplay);

    // The buttons of all modes are deactivated, whichever of them this mode used.
    for (KrButton* button : {&m_MenuButton, &m_HelpButton, &m_ResetButton, &m_UndoButton, &m_HintButton}) {
        button->Deactivate();
    }

    HideBeamAndBox();
    // The casts give the list a single element type, which the differing overlay classes would not
    // provide by themselves.
    for (KrOverlay* overlay : {static_cast<KrOverlay*>(&m_Timer), static_cast<KrOverlay*>(&m_TimerCover),
                               static_cast<KrOverlay*>(&m_TimerCoverMeter), static_cast<KrOverlay*>(&m_ReadySetGo),
                               static_cast<KrOverlay*>(&m_ButtonGlows[0]), static_cast<KrOverlay*>(&m_ButtonGlows[1])}) {
        HideIfShown(*overlay);
    }

    HideGameOverOverlays();
    if (app.m_Overlays.GameOverDone.IsShown()) app.m_Overlays.GameOverDone.Hide();
}

// Called in each Tick while a move settles; it waits for the scrubbers to leave the object list
// and then lets the grid items act once.
void Playing::RunItemActionsOnce() {
    if (!m_Settling) return;
    for (GameSprite* object : TheApp().m_ObjectList) {
        if (object->IsScrubber()) return;
    }
    if (m_ItemActionsDone) return;
    // Set before asking the grid, so a settle in which no item wants to act is not asked again on
    // the next frame.
    m_ItemActionsDone = true;
    if (!grid.AnyItemWantsToAct()) return;
    // This holds back FinishSettle, which runs later in the same Tick. The next Tick works out
    // m_BoardBusy afresh from the pieces.
    m_BoardBusy = true;
    grid.RunItemActions();
}

void Playing::FinishSettle() {
    // The settle ends only on a quiet board: gravity must not move pieces while their actions
    // still play.
    if (TheApp().m_Game.gameOver || !m_Settling || m_BoardBusy) return;
    m_Settling = false;
    grid.ClearTuzzleFlagsAfterSettle();
    grid.ApplyGravity();
    GenerateSettleDrops();
    // Tick calls this method last, so the earlier steps see the pending drops on the next frame at
    // the soonest.
    m_DropsPending = true;
}
