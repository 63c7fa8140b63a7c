#pragma once
// The self-playing demonstration (state 7), shown before a normal Arcade
// game unless the player asked not to see it: on a board of its own a fake
// pointer plays three short lessons by itself, under a two-line caption,
// and starts again until the player presses OK (on to the game).  The
// check box stores "ShowSelfPlayingDemo" in the profile.
//
// While this state is current the pieces use its board as the current grid.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/sprites/sprite.h"
#include "engine/text/text_box.h"
#include "foundation/time/tick_count.h"
#include "game/app/kr_game_app.h"
#include "game/pieces/cauldra_grid.h"

class GameItem;

class TutorialState : public KrGameApp::State {
public:
    static constexpr int kOriginX = 162;
    static constexpr int kOriginY = 16;
    static constexpr int kSquare = 80;
    static constexpr int kDemoBlink = 90;
    static constexpr int kMoveDelay = 40;

    // One entry of the script.
    struct Step {
        enum Kind : std::int32_t {
            kLesson1 = 1,
            kLesson2 = 2,
            kLesson3 = 3,
            kWait = 4,
            kCaption = 5,
            kMove = 6,
            kDrop = 7,
            kClear = 8,
            kScrub = 9,
        };
        std::int32_t kind = 0;
        std::int32_t fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
        std::int32_t delay = 0;
        std::string text;
    };

    TutorialState();
    ~TutorialState() override;

    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    void Tick() override;
    void OnButtonReleased(EngineButton* button) override;

    // The three lessons' script, and the colours each lesson drops.
    static std::vector<Step> Script();
    static std::vector<std::int32_t> LessonColours(int lesson);

    // ---- For tests.
    CauldraGrid& Board() { return board_; }
    KrButton& OkButton() { return ok_; }
    KrButton& CheckBox() { return checkBox_; }
    KrOverlay& Demo() { return demo_; }
    KrSprite& Pointer() { return pointer_; }
    KrTextBox& Caption() { return caption_; }
    const std::deque<Step>& PendingSteps() const { return script_; }
    bool Dropping() const { return dropping_; }
    bool Moving() const { return moving_; }

private:
    void BuildScript();
    void RunScriptStep();
    void Execute(const Step& step);
    void DropStep();
    void StartMove(const Step& step);
    void StepPointer();
    void UpdatePointer();
    void Scrub(int column, int row);
    KrPoint CellCentre(int column, int row) const;

    // The demonstration's record (cleared by Enter).
    bool moving_ = false;
    Step move_{};
    int pullX_ = 0, pullY_ = 0;
    int startX_ = 0, startY_ = 0, goalX_ = 0, goalY_ = 0;
    int stepsLeft_ = 0, totalSteps_ = 0;
    GameItem* grabbed_ = nullptr;
    bool dropping_ = false;
    int dropColumn_ = 0;
    int delay_ = 0;

    KrOverlay background_{31};
    KrOverlay demo_{7};
    std::unique_ptr<KrMonoFont> captionFont_, shadowFont_;
    KrTextBox caption_, shadow_;
    KrSprite pointer_;
    KrButton ok_, checkBox_;
    std::deque<std::int32_t> drops_;
    std::deque<Step> script_;
    CauldraGrid board_;
};
