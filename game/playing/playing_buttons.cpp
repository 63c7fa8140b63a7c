// The in-game screen's own buttons (menu, help, and the puzzle's reset, undo
// and hint), the in-game menu with its quit and save choices, and the screen
// fader's notification.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/effects/screen_fader.h"
#include "foundation/time/tick_count.h"
#include "game/app/highscores.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/factory_guide.h"
#include "game/screen/puzzle_select.h"

namespace {

constexpr int kQuitId = 6;
constexpr int kOngoingRows = 10;
constexpr int kHintStars = 4;
constexpr const char* kHintQuestion = "!!! ARE YOU SURE !!!\nCoins will become disabled for this level. Continue?";

}  // namespace

void Playing::OnButtonReleased(EngineButton* button) {
    auto* pressed = dynamic_cast<KrButton*>(button);
    if (gameType == PaymentRules::kPuzzle && m_PuzzleSelect != nullptr && pressed != nullptr &&
        m_PuzzleSelect->OnButton(pressed))
        return;
    FactoryGuide* guide = TheApp().m_pFactoryGuide;
    if (gameType == PaymentRules::kFactory && guide != nullptr && button == &guide->button) {
        guide->Close();
        return;
    }
    if (button == &m_HelpButton) {
        ShowFactoryGuidePage(PaymentRules::HelpPage(gameType, factorySubType, goalKind));
        return;
    }
    if (button == &m_MenuButton) {
        OpenGameMenu();
        return;
    }
    if (!CanAcceptInput() || gameType != PaymentRules::kPuzzle) return;
    if (button == &m_ResetButton) {
        HideButtonGlows();
        m_LevelScore = 0;
        TheApp().m_Game.score = 0;
        RestartLevel(TheApp().m_Game.level);
    } else if (button == &m_UndoButton) {
        if (m_UndoHistory.empty()) return;
        HideButtonGlows();
        const PuzzleUndoRecord record = m_UndoHistory.back();
        m_UndoHistory.pop_back();
        const bool more = !m_UndoHistory.empty();
        m_UndoButton.SetEnabled(more);
        m_ResetButton.SetEnabled(more);
        m_LevelTouched = more;
        TextToBoard(record.board);
        m_LevelScore = record.levelScore;
        TheApp().m_Game.score = record.levelScore;
        m_ScoreDisplay.shown = record.levelScore;
    } else if (button == &m_HintButton) {
        AskForHint();
    }
}

void Playing::OpenGameMenu() {
    TuzzlesBase& app = TheApp();
    if (gameType == PaymentRules::kPuzzle || gameType == PaymentRules::kFactory) {
        if (RunOptionsDialog("QUIT") == kQuitId) KrGameApp::SwitchGameState(kVuzivedorState);
        return;
    }
    if (app.m_Game.gameOver) return;

    // A popup that has finished is deleted with the object list's dead
    // sprites: only those still listed are touched.
    const auto listed = [&app](const TutorialPopup* popup) {
        return popup != nullptr &&
               std::find(app.m_ObjectList.begin(), app.m_ObjectList.end(), popup) != app.m_ObjectList.end();
    };
    std::array<bool, 4> hidden{};
    for (std::size_t i = 0; i < m_TutorialPopups.size(); ++i) {
        TutorialPopup* popup = m_TutorialPopups[i];
        if (listed(popup) && popup->IsShown()) {
            popup->Hide();
            hidden[i] = true;
        }
    }
    KrTickCount::PauseAll();
    const int id = RunOptionsDialog("SAVE AND QUIT");
    KrTickCount::ResumeAll();

    // A game whose save could not be written goes on: leaving would lose
    // it.  The ongoing table lists only games that are saved.
    if (id == kQuitId && SaveRunningGame()) {
        // A player of this run only has no saved game to list.
        const std::string table = app.IsRunOnlyPlayer(app.m_CurrentPlayer)
                                      ? std::string()
                                      : PaymentRules::OngoingTable(gameType, app.m_Game.expert);
        if (!table.empty()) {
            std::array<HighScoreEntry, kOngoingRows> rows{};
            app.GetHighScores().Insert(table.c_str(), rows.data(), kOngoingRows, true, app.GetPlayerName(),
                                       app.m_Game.score);
        }
        KrGameApp::SwitchGameState(kVuzivedorState);
        return;
    }
    m_FrenzyOff = !KrInifile::GetGlobalSection(app.m_Profile).GetBool("EnableArcadeFrenzyMode", true);
    for (std::size_t i = 0; i < m_TutorialPopups.size(); ++i)
        if (hidden[i] && listed(m_TutorialPopups[i])) m_TutorialPopups[i]->Show();
}

void Playing::AskForHint() {
    TuzzlesBase& app = TheApp();
    const int puzzle = app.m_Game.level;
    DimScreen(true);
    const bool ask = !app.IsPuzzleHinted(puzzle) && app.GetPuzzleStars(puzzle) < kHintStars;
    if (!ask || ShowYesNoMessage(kHintQuestion)) {
        app.SetPuzzleHinted(puzzle);
        RunHintDialog();
    }
    DimScreen(false);
}

void Playing::HideButtonGlows() {
    for (KrTiledOverlay& glow : m_ButtonGlows) {
        glow.Disable();
        glow.Hide();
    }
}

void Playing::OnEvent(KrEvent* sender, int code) {
    (void)code;
    if (auto* fader = dynamic_cast<KrScreenFader*>(sender)) fader->FadeOut();
}

// ---- Collaborators ------------------------------------------------------------------

int Playing::RunOptionsDialog(const std::string& label) { return TheApp().ShowOptionsDialog(label); }

// Tuzzles::SaveGame: a failed save keeps the old one.  The player is told
// with the game's timers held, as they are while the menu is open.
bool Playing::SaveRunningGame() {
    TuzzlesBase& app = TheApp();
    if (app.SaveGame()) return true;
    KrTickCount::PauseAll();
    const bool told = app.TellUnsavedGame();
    KrTickCount::ResumeAll();
    return !told;
}

void Playing::DimScreen(bool on) {
    if (on)
        BeginScreenDim(0);
    else
        EndScreenDim();
}

// The hint dialog is made on first use and kept; it runs (without a fade)
// only when the puzzle's hints load.
void Playing::RunHintDialog() {
    if (m_HintDialog == nullptr) m_HintDialog = new PuzzleHintDlg();
    std::vector<std::string> hints;
    if (!CountHints(&hints)) return;
    m_HintDialog->Prepare(hints);
    if (m_HintDialog->HintCount() > 0) m_HintDialog->DoModal(0);
}
