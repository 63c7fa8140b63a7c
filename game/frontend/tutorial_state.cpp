/*
 * Plays a scripted Glorp demonstration on a board of its own. The script_ queue holds the steps
 * and drops_ the colours still to fall; Tick feeds both to the board only while neither a sprite
 * nor the board reports being busy. Three fields decide when the next step starts: dropping_ while
 * the board refills, moving_ while the pointer glides or drags, and delay_ for the pause
 * afterwards. Sprites made here pass to the application's m_ObjectList, where Tick deletes the
 * dead ones and Leave the rest.
 */
#include "game/frontend/tutorial_state.h"

#include <algorithm>
#include <cmath>

#include "engine/app/orvex_app.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/dialog_kit.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/glorp_fader.h"
#include "sound/sound_handle.h"

namespace {

constexpr int kOkFlags = 3;      // hover and disabled looks
constexpr int kCheckFlags = 5;   // a toggle with hover looks
constexpr std::uint32_t kShadowColour = 0x5C5332;
constexpr const char* kTutorialArt = "States/TUTORIAL/";
constexpr int kFullTuzzle = 10;

using Step = TutorialState::Step;

// The lesson number becomes the step's kind, which works because kLesson1 to kLesson3 are 1 to 3;
// a 4 would be read as kWait.
Step ScriptLesson(int n) { return Step{n, 0, 0, 0, 0, 0, {}}; }
Step ScriptCaption(const char* text) { return Step{Step::kCaption, 0, 0, 0, 0, 0, text}; }
Step ScriptDrop(int delay) { return Step{Step::kDrop, 0, 0, 0, 0, delay, {}}; }
Step ScriptWait(int delay) { return Step{Step::kWait, 0, 0, 0, 0, delay, {}}; }
Step ScriptClear(int delay) { return Step{Step::kClear, 0, 0, 0, 0, delay, {}}; }
Step ScriptMove(int a, int b, int c, int d) { return Step{Step::kMove, a, b, c, d, 0, {}}; }
Step ScriptScrub(int column, int row) { return Step{Step::kScrub, column, row, 0, 0, 0, {}}; }

void TakeArt(KrOverlay& overlay, const char* name, int layer) {
    TakeDialogArt(overlay, std::string(kTutorialArt) + name);
    overlay.SetLayer(layer);
}

}  // namespace

TutorialState::TutorialState() : caption_(), shadow_(), pointer_(0, false) {}

TutorialState::~TutorialState() {
    Pieces::SetTutorialGrid(nullptr);
}

// Moves are written column, row, with row 0 at the top. Moves with no drop between them form a
// chain, each starting where the last one ended, as in (1, 0) to (1, 1) and then (1, 1) to (2, 2).
// They rely on the colours from LessonColours, so the two must change together.
std::vector<Step> TutorialState::Script() {
    return {
        // Lesson 1: merging.
        ScriptLesson(1), ScriptCaption("[CENTER]Drag Glorps of the same color\n[CENTER]together to make bigger ones."), ScriptDrop(125),
        ScriptMove(5, 0, 5, 1), ScriptDrop(125), ScriptMove(5, 2, 5, 3), ScriptMove(5, 3, 5, 4), ScriptDrop(125), ScriptMove(1, 0, 1, 1), ScriptMove(1, 1, 2, 2),
        ScriptDrop(125), ScriptMove(0, 5, 1, 5), ScriptDrop(125), ScriptMove(2, 5, 3, 5), ScriptDrop(125), ScriptWait(125), ScriptClear(125),
        // Lesson 2: chains.
        ScriptLesson(2), ScriptCaption("[CENTER]Try to drag long chains\n[CENTER]together for bigger scores."), ScriptDrop(125),
        ScriptMove(5, 2, 5, 3), ScriptDrop(0), ScriptMove(0, 1, 1, 2), ScriptMove(1, 2, 2, 3), ScriptDrop(125), ScriptMove(3, 3, 2, 4), ScriptDrop(0),
        ScriptMove(0, 5, 0, 4), ScriptMove(0, 4, 0, 3), ScriptMove(0, 3, 1, 2), ScriptMove(1, 2, 2, 2), ScriptMove(2, 2, 3, 2), ScriptMove(3, 2, 3, 3),
        ScriptMove(3, 3, 4, 3), ScriptMove(4, 3, 5, 2), ScriptWait(125), ScriptScrub(5, 2), ScriptDrop(0), ScriptWait(125), ScriptClear(125),
        // Lesson 3: planning.
        ScriptLesson(3), ScriptCaption("[CENTER]Plan your moves to set up big\n[CENTER]Glorps for high scoring combos."), ScriptDrop(0),
        ScriptMove(3, 5, 2, 5), ScriptDrop(125), ScriptMove(3, 4, 2, 5), ScriptDrop(125), ScriptMove(4, 2, 3, 3), ScriptMove(3, 3, 2, 4), ScriptDrop(125),
        ScriptMove(1, 0, 2, 0), ScriptMove(2, 0, 2, 1), ScriptDrop(125), ScriptMove(1, 1, 2, 2), ScriptDrop(125), ScriptMove(3, 2, 2, 2), ScriptDrop(125),
        ScriptMove(3, 2, 3, 1), ScriptMove(3, 1, 2, 0), ScriptDrop(125), ScriptMove(1, 3, 1, 4), ScriptDrop(125), ScriptMove(1, 2, 2, 3), ScriptDrop(125),
        ScriptMove(1, 3, 0, 2), ScriptDrop(125), ScriptMove(1, 2, 2, 3), ScriptDrop(125), ScriptMove(5, 4, 4, 5), ScriptMove(4, 5, 3, 5), ScriptDrop(125),
        ScriptMove(4, 3, 4, 4), ScriptMove(4, 4, 4, 5), ScriptDrop(125), ScriptMove(0, 3, 1, 2), ScriptMove(1, 2, 1, 1), ScriptMove(1, 1, 1, 0),
        ScriptMove(1, 0, 2, 0), ScriptDrop(125), ScriptScrub(2, 0), ScriptDrop(0), ScriptWait(125), ScriptClear(125),
    };
}

// The first 36 colours fill the empty board from the bottom row up, left to right. Lesson 3 has 14
// more for the refills between its moves; once a list has run out, DropStep takes random colours.
std::vector<std::int32_t> TutorialState::LessonColours(int lesson) {
    switch (lesson) {
        case 1:
            return {4, 4, 5, 5, 4, 0, 6, 1, 6, 1, 2, 1, 2, 4, 1, 6, 0, 1, 6, 1, 0, 0, 4, 1, 1, 0, 4, 0, 6, 0, 6, 0, 1, 0, 1, 0};
        case 2:
            return {0, 4, 5, 4, 4, 0, 0, 1, 6, 1, 2, 1, 0, 4, 1, 6, 0, 1, 6, 1, 0, 0, 4, 1, 1, 0, 4, 0, 6, 0, 6, 4, 1, 1, 1, 4};
        case 3:
            return {2, 2, 0, 0, 6, 4, 5, 5, 3, 6, 4, 6, 0, 5, 4, 0, 4, 1, 2, 2, 1, 2, 3, 1, 2,
                    1, 6, 3, 4, 6, 3, 6, 6, 6, 6, 3, 1, 0, 0, 4, 4, 0, 1, 2, 1, 1, 4, 0, 0, 0};
        default:
            return {};
    }
}

void TutorialState::Init() {
    TuzzlesBase& app = TheApp();
    board_.grid_x_origin = kOriginX;
    board_.grid_y_origin = kOriginY;
    board_.square_size = kSquare;
    board_.allow_diagonal_merges = true;
    board_.ApplyGeometry();
    Pieces::SetTutorialGrid(&board_);

    pointer_.CopyAttributes(app.m_Overlays.Cursor);
    pointer_.SetTiles(30, 3, 10);
    pointer_.SetLayer(0);

    shadowFont_ = std::make_unique<KrMonoFont>(app.m_fntMono18);
    shadowFont_->SetColour(kShadowColour);
    // Same size as the caption and one pixel right and down of it, so both texts break their lines
    // alike.
    shadow_.Create(432, 80, *shadowFont_);
    shadow_.SetPos(184, 517);
    shadow_.SetLayer(20);
    captionFont_ = std::make_unique<KrMonoFont>(app.m_fntMono18);
    captionFont_->SetColour(0xFFFFFF);
    caption_.Create(432, 80, *captionFont_);
    caption_.SetPos(183, 516);
    caption_.SetLayer(20);

    TakeArt(background_, "back_888.jp2", 31);
    TakeArt(demo_, "demo.png", 7);
    // The division into tiles is made on a local copy, so the shared strip keeps its own. Without
    // a usable strip the button is made from the path instead.
    const auto makeButton = [](KrButton& button, const char* name, int flags) {
        const std::string path = std::string(kTutorialArt) + name;
        auto* strip = dynamic_cast<KrTiledOverlay*>(TheApp().FindLoadedArt(path));
        KrTiledOverlay cut(31);
        if (strip != nullptr) {
            cut.CopyAttributes(*strip);
            cut.SetTiles(KrButton::TileCount(flags), KrButton::TileCount(flags), 1);
        }
        if (strip == nullptr || !button.InitFromStripOverlay(cut, flags)) button.InitFromStrip(flags, path);
    };
    makeButton(ok_, "btn_ok.png", kOkFlags);
    makeButton(checkBox_, "btn_dontshow.png", kCheckFlags);
    ok_.SetPos(683, 518);
    checkBox_.SetPos(5, 525);
}

// Puts the demonstration back at its first step, as the state can be entered again. The board and
// drops_ are not reset here: they rely on Leave having emptied them.
void TutorialState::Enter() {
    TuzzlesBase& app = TheApp();
    moving_ = false;
    move_ = Step{};
    pullX_ = pullY_ = 0;
    stepsLeft_ = totalSteps_ = 0;
    grabbed_ = nullptr;
    dropping_ = false;
    dropColumn_ = 0;
    delay_ = 0;

    background_.Enable();
    background_.Show();
    if (!ok_.IsShown()) ok_.Activate("OK");
    checkBox_.checked = 0;
    checkBox_.RefreshState();
    if (!checkBox_.IsShown()) checkBox_.Activate("DONT_SHOW");

    demo_.SetPos(5, 11);
    demo_.Enable();
    demo_.Show();
    pointer_.SetPos(100, 100);
    pointer_.Enable();
    pointer_.Show();
    pointer_.SetTile(0);
    pointer_.SetTransparency(40);

    const KrRect board{kOriginX, kOriginY, kOriginX + 6 * kSquare, kOriginY + 6 * kSquare};
    app.m_Cursor.SetHotRect(10, board);
    app.m_Cursor.SetSequence(std::vector<std::int32_t>{10, 11, 12, 13, 14});
    app.m_Cursor.SetFrameDelay(KrTiledOverlay::UpdatesForMilliseconds(60));
    app.m_Cursor.animatedHot = true;
    app.SetMousePos(720, 555);

    for (KrTextBox* box : {&shadow_, &caption_}) {
        box->SetText("");
        box->Enable();
        box->Show();
    }
    BuildScript();
    if (app.m_pGlorpFader != nullptr) app.m_pGlorpFader->StartDrip();
}

// The move record, grabbed_ included, stays as it is; Enter resets it before the next Tick can use
// it.
void TutorialState::Leave(int next) {
    (void)next;
    TuzzlesBase& app = TheApp();
    for (GameSprite* sprite : app.m_ObjectList) delete sprite;
    app.m_ObjectList.clear();
    board_.ReleaseAllItems();
    board_.Clear();
    for (KrOverlay* o : {&background_, &demo_, static_cast<KrOverlay*>(&pointer_), static_cast<KrOverlay*>(&caption_),
                         static_cast<KrOverlay*>(&shadow_)}) {
        o->Disable();
        o->Hide();
    }
    ok_.Deactivate();
    checkBox_.Deactivate();
    drops_.clear();
    script_.clear();
    app.m_Cursor.Reset(app.GetScreenRect());
}

void TutorialState::BuildScript() {
    script_.clear();
    for (const Step& step : Script()) script_.push_back(step);
}

void TutorialState::Tick() {
    TuzzlesBase& app = TheApp();
    std::vector<GameSprite*>& objects = app.m_ObjectList;
    for (auto it = objects.begin(); it != objects.end();) {
        if ((*it)->dead) {
            delete *it;
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    if (GetElapsed() % kDemoBlink == 0) {
        if (demo_.IsShown()) {
            demo_.Hide();
        } else {
            demo_.Show();
        }
    }
    bool busy = false;
    // Goes over a copy, since a sprite that adds another to the list during its update would
    // invalidate the iterators.
    for (GameSprite* sprite : std::vector<GameSprite*>(objects)) {
        sprite->Update();
        // The call stands left of ||, so it is made even when busy is already true. The board's
        // update below needs the same order, or a busy sprite would keep it from running.
        busy = sprite->IsBusy() || busy;
    }
    busy = board_.Update() || busy;
    if (!busy) {
        DropStep();
        RunScriptStep();
    }
    UpdatePointer();
}

void TutorialState::DropStep() {
    // One timer for the whole application, started at its first drop.
    static AppCache<KrTickCount> timer(AppCacheScope::kApplication);
    KrTickCount& dropTimer = timer.Get([] { return KrTickCount{true, false}; });
    if (!dropping_ || dropTimer.IsPaused() || dropTimer.Elapsed() < 10) return;
    dropTimer.Restart();
    if (board_.ColumnTop(dropColumn_) >= 0) {
        int colour = RandomInt(0, 6);
        if (!drops_.empty()) {
            colour = drops_.front();
            drops_.pop_front();
        }
        board_.DropIntoColumn(dropColumn_, CreateTuzzle(colour));
    }
    // Column 5 wraps to (5 + 1) % 6 = 0; a full board ends the drop and lets the script go on.
    if (board_.HasEmptyCell()) {
        dropColumn_ = (dropColumn_ + 1) % 6;
    } else {
        dropping_ = false;
    }
}

// Starts at most one step per call. Calls come only while nothing is busy, so delays count idle
// ticks: with a delay of 2, two calls count down and the third starts the next step.
void TutorialState::RunScriptStep() {
    if (dropping_ || moving_) return;
    if (delay_ > 0) {
        --delay_;
        return;
    }
    if (script_.empty()) {
        BuildScript();
        return;
    }
    const Step step = script_.front();
    script_.pop_front();
    // Counted only once dropping_ and moving_ are clear, so a drop's pause begins when the board
    // is full. After a move UpdatePointer replaces it with kMoveDelay.
    delay_ = step.delay;
    Execute(step);
}

void TutorialState::Execute(const Step& step) {
    switch (step.kind) {
        case Step::kLesson1:
        case Step::kLesson2:
        case Step::kLesson3:
            for (const std::int32_t colour : LessonColours(step.kind)) drops_.push_back(colour);
            break;
        case Step::kCaption:
            caption_.SetText(step.text);
            shadow_.SetText(step.text);
            break;
        case Step::kMove:
            StartMove(step);
            break;
        case Step::kDrop:
            // Pieces settle into the cells that merges emptied before new ones come in from the
            // top.
            board_.ApplyGravity();
            dropping_ = true;
            dropColumn_ = 0;
            pointer_.SetTile(0);
            break;
        case Step::kClear:
            caption_.SetText("");
            shadow_.SetText("");
            board_.ReleaseAllItems();
            break;
        case Step::kScrub:
            Scrub(step.fromColumn, step.fromRow);
            break;
        // kWait lands here: it consists of its delay, which RunScriptStep has taken already.
        default:
            break;
    }
}

// Column 5, row 0 gives x = 5 * 80 + 162 + 40 = 602 and y = 0 * 80 + 16 + 40 = 56. kSquare stands
// in when the current grid's size is not positive.
KrPoint TutorialState::CellCentre(int column, int row) const {
    const int square = Pieces::CurrentGrid().square_size > 0 ? Pieces::CurrentGrid().square_size : kSquare;
    return KrPoint{column * square + kOriginX + square / 2, row * square + kOriginY + square / 2};
}

// Sets up the glide to the source cell; UpdatePointer does the rest. The first move goes from
// (100, 100) to (602, 56), a distance of 503, which gives (503 / 40 + 1) * 5 = 65 steps.
void TutorialState::StartMove(const Step& step) {
    moving_ = true;
    move_ = step;
    pullX_ = pullY_ = 0;
    startX_ = pointer_.GetX();
    startY_ = pointer_.GetY();
    const KrPoint goal = CellCentre(step.fromColumn, step.fromRow);
    goalX_ = goal.x;
    goalY_ = goal.y;
    const int d = static_cast<int>(std::hypot(goalX_ - startX_, goalY_ - startY_));
    // Usual within a chain, where the last move left the pointer on this very centre:
    // UpdatePointer then grabs without a glide.
    if (d <= 10) {
        stepsLeft_ = 0;
        return;
    }
    // Scatters the end of the glide a little. The drag is not shifted by it, as it starts from the
    // exact cell centre.
    goalX_ += RandomInt(-10, 10);
    goalY_ += RandomInt(-10, 10);
    stepsLeft_ = totalSteps_ = (d / 40 + 1) * 5;
    pointer_.SetTile(0);
}

// The square root of p makes the pointer start fast and slow down: a quarter of the steps covers
// half the way. The sine adds a sideways bow of up to about 6 pixels that is 0 at p = 1, so the
// glide ends on its goal. It may run only while stepsLeft_ is positive, which also keeps
// totalSteps_ from being 0.
void TutorialState::StepPointer() {
    --stepsLeft_;
    const double p = 1.0 - static_cast<double>(stepsLeft_) / totalSteps_;
    const double e = std::sqrt(p);
    const int x = static_cast<int>(startX_ + e * (goalX_ - startX_)) -
                  static_cast<int>(-6.0 * std::sin(2.0943951023931935 * (1.0 - p)));
    const int y = static_cast<int>(startY_ + e * (goalY_ - startY_));
    pointer_.SetPos(x, y);
}

void TutorialState::UpdatePointer() {
    if (!moving_) return;
    if (stepsLeft_ > 0) {
        StepPointer();
        return;
    }
    if (grabbed_ == nullptr) {
        GameItem* item = board_.GetCell(move_.fromColumn, move_.fromRow);
        // moving_ stays set, so the grab is tried again on the next tick.
        if (item == nullptr || !item->IsTuzzle()) return;
        grabbed_ = item;
        grabbed_->StartDrag(false);
    }
    // The pull grows by 3 pixels a tick along each axis of the move: from (5, 0) to (5, 1) the
    // pointer stands at y 59, then 62, with x staying at 602.
    pullX_ += 3 * (move_.toColumn - move_.fromColumn);
    pullY_ += 3 * (move_.toRow - move_.fromRow);
    const KrPoint centre = CellCentre(move_.fromColumn, move_.fromRow);
    const int px = centre.x + pullX_;
    const int py = centre.y + pullY_;
    pointer_.SetTile(4);
    pointer_.SetPos(px, py);
    CellStep direction;
    if (!grabbed_->UpdateDrag(px, py, direction)) return;

    // The partner follows from the direction the drag reports, not from the scripted target cell.
    GameItem* neighbour = board_.GetCell(move_.fromColumn + direction.dx, move_.fromRow + direction.dy);
    GameItem& held = *grabbed_;
    // grabbed_ is cleared before Absorb takes the piece, so that no stale pointer is left for the
    // next move.
    held.ReleaseDrag();
    grabbed_ = nullptr;
    // With no other tuzzle in that cell nothing merges, but the move still ends and the script
    // goes on.
    if (auto* target = dynamic_cast<Tuzzle*>(neighbour); target != nullptr && target != &held) {
        target->SpawnMergeSprite(held);
        target->Absorb(held);
        if (target->Amount() == kFullTuzzle) {
            auto popup = std::make_unique<SuperGlorp>();
            popup->Setup(target->GetCenterX(), target->GetCenterY(), SuperGlorp::kSuper);
            TheApp().m_ObjectList.push_back(popup.release());
            if (SoundHandle* sound = TheApp().FindLoadedSound("states/playing/bonus/superglorp.ogg")) {
                sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
            }
        }
    }
    moving_ = false;
    delay_ = kMoveDelay;
    // The exact centre is what lets the next move of a chain start without a glide.
    const KrPoint end = CellCentre(move_.toColumn, move_.toRow);
    pointer_.SetPos(end.x, end.y);
}

void TutorialState::Scrub(int column, int row) {
    GameItem* item = board_.GetCell(column, row);
    auto* tuzzle = dynamic_cast<Tuzzle*>(item);
    if (tuzzle == nullptr) return;
    auto scrubber = std::make_unique<DownScrubber>();
    const KrPoint centre = CellCentre(column, row);
    scrubber->Start(centre.x, centre.y, tuzzle->Colour(), -1, 1);
    scrubber->SetLayer(12);
    TheApp().m_ObjectList.push_back(scrubber.release());
    // Last, because the scrubber's start still reads the tuzzle's colour.
    board_.DeleteItem(*item);
}

void TutorialState::OnButtonReleased(EngineButton* button) {
    TuzzlesBase& app = TheApp();
    if (button == &ok_) {
        // StartGame prepared the new game before the demonstration came up, so OK only has to
        // start the wipe to the playing state.
        if (app.m_pGlorpFader != nullptr) app.m_pGlorpFader->Start(kPlayingState);
    } else if (button == &checkBox_) {
        // A ticked box stores 1, and StartTarget leaves the demonstration out when the flag is
        // set: the value means the opposite of what the key's name suggests.
        app.SetProfileInt(nullptr, "ShowSelfPlayingDemo", checkBox_.checked == 1 ? 1 : 0);
    }
}
