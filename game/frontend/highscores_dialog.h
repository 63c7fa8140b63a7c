#pragma once
// The highscore dialog: a table merged with its Ongoing table, either for
// browsing (page 4: NORMAL/EXPERT buttons and Arcade/Karma tabs; from the
// title's menu) or showing one table right after a game (pages 0..3: 0
// Arcade, 1 Karma, 2 Expert Arcade, 3 Expert Karma) with the new entry's
// line in the alternate colour.  Main thread only.

#include <array>
#include <memory>

#include "engine/widgets/kr_button.h"
#include "engine/widgets/list_box.h"
#include "foundation/threads/kr_event.h"
#include "game/app/dialog_kit.h"

class HighscoresDlg : public FancyDlg, public KrEvent {
public:
    static constexpr int kBrowsePage = 4;
    static constexpr int kOkId = 2;
    static constexpr int kNormalId = 40;
    static constexpr int kExpertId = 41;
    static constexpr int kArcadeTabId = 42;
    static constexpr int kKarmaTabId = 43;
    static constexpr const char* kNoScores = "No Highscores Defined yet";

    HighscoresDlg();
    ~HighscoresDlg() override;

    // Lays the dialog out for a page (see above) and fills the list; rank is
    // the line drawn in the alternate colour (-1 none).
    void Build(int page, int rank);
    // Refills the list for page 0..3.
    void FillList(int page, int rank);
    // The browsing dialog's page: 2 x Expert + Karma.
    int Page() const { return page_; }

    void HandleKey(int key) override;
    void OnButtonReleased(EngineButton* button) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;
    void OnEvent(KrEvent* sender, int code) override;

    KrDXListBox& List() { return list_; }
    KrButton& NormalButton() { return normal_; }
    KrButton& ExpertButton() { return expert_; }
    KrButton& ArcadeTab() { return arcadeTab_; }
    KrButton& KarmaTab() { return karmaTab_; }
    // The "No Highscores Defined yet" line is shown.
    bool ShowsNoScores() const;

private:
    void SelectPage(bool expert, bool karma);

    KrDXListBox list_;
    std::unique_ptr<KrMonoFont> rowFont_;
    std::unique_ptr<KrMonoFont> selectedFont_;
    std::unique_ptr<KrMonoFont> labelFont_;
    std::unique_ptr<KrMonoFont> alternateFont_;
    KrButton normal_;
    KrButton expert_;
    KrButton arcadeTab_;
    KrButton karmaTab_;
    KrOverlay tabStrip_{31};
    KrOverlay groupBox_{31};
    KrOverlay title_{31};
    KrOverlay podium_{31};
    std::unique_ptr<KrMonoFont> shadowText_;
    std::unique_ptr<KrMonoFont> mainText_;
    std::unique_ptr<KrMonoFont> highlightText_;
    // The remembered selected row of each tab (Arcade, Karma) and of the
    // Expert pages.
    std::array<int, 4> remembered_{-1, -1, -1, -1};
    int page_ = 0;
    bool browsing_ = false;
    bool filling_ = false;
    TEXT_OVERLAY* noScores_ = nullptr;
};
