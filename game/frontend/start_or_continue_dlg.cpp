/*
 * Builds the question with fonts made from the application's and, on a button release, ends the
 * dialog with that button's id as its result. Layout must run before the dialog is shown, since
 * the constructor leaves fonts, pictures and texts unset. It places everything against the
 * background's rectangle first and moves the finished dialog last. A new game takes a detour
 * through a nested message box, whose answer decides whether the question ends.
 */
#include "game/frontend/start_or_continue_dlg.h"

#include "engine/widgets/kr_button.h"
#include "foundation/math/kr_math.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"

namespace {

constexpr const char* kArt = "UI/dialogbox_art/intro/continue/";

}  // namespace

StartOrContinueDlg::StartOrContinueDlg() : FancyDlg(0) {}

StartOrContinueDlg::~StartOrContinueDlg() = default;

void StartOrContinueDlg::Layout() {
    TuzzlesBase& app = TheApp();
    labelFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    textFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    Setup(textFont_.get(), *labelFont_, 570, 200, kLabelsContinueOrNew);
    upperShadow_.TakeFont(*textFont_);
    lowerShadow_ = std::make_unique<KrMonoFont>(*textFont_);
    shadowFont = &upperShadow_;
    mainFont = nullptr;
    highlightFont = lowerShadow_.get();
    upperShadow_.SetTransparency(60);
    lowerShadow_->SetTransparency(60);
    labelFont_->SetColour(0xFFF883);
    textFont_->SetColour(0x0485E8);
    lowerShadow_->SetColour(0xDCDCDC);
    labelFont.TakeFont(*labelFont_);
    SetDialogFont(*textFont_);

    const KrRect frame = Background()->GetRect();
    const int frameHeight = frame.bottom - frame.top;
    TakeDialogArt(title_, std::string(kArt) + "title_continue.png");
    title_.CenterIn(frame);
    const double half = title_.ScaledHeight() / 2.0;
    // The title's centre goes up by half its height plus 30: a picture 50 high rises 55, so its
    // bottom edge lies 30 above the frame's middle.
    title_.MoveBy(0, -(RoundHalfAway(half) + 30));
    AddChild(&title_, kKeepOffset, kKeepOffset, true);
    TakeDialogArt(decorLeft_, std::string(kArt) + "decor_0x1.png");
    decorLeft_.AlignBottomLeft(frame);
    decorLeft_.MoveBy(10 - decorLeft_.ScaledWidth(), 50 - frameHeight / 2);
    AddChild(&decorLeft_, kKeepOffset, kKeepOffset, true);
    TakeDialogArt(decorRight_, std::string(kArt) + "decor_0x2.png");
    decorRight_.AlignBottomRight(frame);
    decorRight_.MoveBy(decorRight_.ScaledWidth() - 10, decorRight_.ScaledHeight() / 2 - frameHeight / 2 - 10);
    AddChild(&decorRight_, kKeepOffset, kKeepOffset, true);

    DeleteTexts();
    const int cx = (frame.right - frame.left) / 2;
    const int line = textFont_->GetLineHeight();
    // The lines step down by the line height less 10: with a height of 30 they lie at 80, 100 and
    // 120.
    DrawText3("CONTINUE PREVIOUS GAME?", cx, 80, KrFont::kCentre);
    DrawText3("OR", cx, line + 70, KrFont::kCentre);
    DrawText3("START A NEW GAME?", cx, 2 * line + 60, KrFont::kCentre);
    Move(app.ScreenWidth() / 2 - (frame.right - frame.left) / 2, 120);
}

void StartOrContinueDlg::OnButtonReleased(EngineButton* button) {
    auto* pressed = dynamic_cast<KrButton*>(button);
    if (pressed == nullptr) return;
    if (pressed->id == kNewGame) {
        SetLayer(4);
        MessageBoxArgs args;
        args.text = kAreYouSure;
        args.y = Background()->GetY() + 10;
        const bool sure = ShowMessageBox(args);
        SetLayer(2);
        // Returning before EndDialog keeps the question open after a no, so another button can
        // still be pressed.
        if (!sure) return;
    }
    if (pressed->IsToggle()) return;
    EndDialog(pressed->id);
}
