// The puzzle selector's view of the running game: the in-game screen
// answers its questions and restarts the puzzle it picks.

#include "foundation/ini/ini_file.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/level_text.h"
#include "game/playing/playing.h"

// Lets the puzzle selector question and steer the running game through a narrow interface instead
// of knowing the whole screen. The host keeps a reference to the screen and answers from its live
// fields and the session, so the answers follow the game without being copied. The screen creates
// host and selector as a pair, forwards showing, sliding and paging to the selector, and deletes
// the pair together. The forwarding methods use the selector without a null test, so
// MakePuzzleSelect has to run before them.
class Playing::PuzzleHost : public PuzzleSelect::Host {
public:
    explicit PuzzleHost(Playing& playing) : playing_(playing) {}

    bool IsPuzzleMode() override { return playing_.gameType == kPuzzleGame; }
    int PuzzleCount() override { return TheApp().m_Game.pick; }
    int CurrentPuzzle() override { return TheApp().m_Game.level; }
    bool PuzzleStarted() override { return playing_.m_LevelTouched; }
    bool CanAcceptInput() override { return playing_.CanAcceptInput(); }
    int PlaySubstate() override { return playing_.playSubstate; }
    bool BoardMoving() override { return playing_.grid.AnyItemMoving(); }
    bool ReadPuzzleBoard(int n, PuzzleSelect::Board& board) override {
        const KrInifile file = playing_.OpenPuzzleIni(n);
        // Without a loaded document the selector's board is left untouched and false tells it so.
        if (file.GetDocument() == nullptr) return false;
        std::array<DropRecord, 36> cells{};
        cells.fill(DropRecord{0, 9, 0, 0});
        playing_.ReadLevelData(cells, file);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            board[i] = PuzzleSelect::Cell{cells[i].kind, cells[i].colour, cells[i].size, cells[i].restore};
        }
        return true;
    }
    int PuzzleStars(int n) override { return TheApp().GetPuzzleStars(n); }
    bool IsPuzzleSolved(int n) override { return TheApp().IsPuzzleSolved(n); }
    bool ConfirmAbandon() override {
        MessageBoxArgs args;
        args.text = "ARE YOU SURE YOU WANT TO\nABANDON THIS LEVEL?";
        return ShowMessageBox(args);
    }
    void ClearScores() override {
        playing_.m_LevelScore = 0;
        // The level's score and the session's total are held apart, so both have to be cleared.
        TheApp().m_Game.score = 0;
    }
    void RestartPuzzleBoard() override { playing_.ClearPlayfield(); }
    void RestartLevel(int puzzle) override { playing_.RestartLevel(puzzle); }

private:
    Playing& playing_;
};

void Playing::MakePuzzleSelect() {
    // The host comes first because the selector is given its pointer.
    m_PuzzleHost = new PuzzleHost(*this);
    m_PuzzleSelect = new PuzzleSelect(m_PuzzleHost);
}

void Playing::DeletePuzzleSelect() {
    // The selector goes before the host it points to. Clearing the pointers makes a second call
    // harmless, as deleting null does nothing.
    delete m_PuzzleSelect;
    m_PuzzleSelect = nullptr;
    delete m_PuzzleHost;
    m_PuzzleHost = nullptr;
}

// Shown again while on the screen it still stops a page turn's countdown:
// the puzzle a level start brings is the one that stays.
void Playing::ShowPuzzleSelect() {
    m_PuzzleSelect->Enable();
    m_PuzzleSelect->Show();
}
void Playing::HidePuzzleSelect() {
    // When it is already hidden, neither Disable nor Hide is called again.
    if (!m_PuzzleSelect->IsShown()) return;
    m_PuzzleSelect->Disable();
    m_PuzzleSelect->Hide();
}
void Playing::SlidePuzzleSelect() { m_PuzzleSelect->UpdateSlide(); }
void Playing::ShowPuzzlePage(int page) { m_PuzzleSelect->SetPage(page, false); }
// Setting the page it already shows is how the thumbnails are brought up to date.
void Playing::RefreshPuzzleThumbnails() { m_PuzzleSelect->SetPage(m_PuzzleSelect->page, false); }
void Playing::PuzzleNextStep() { m_PuzzleSelect->StepStartCountdown(); }
