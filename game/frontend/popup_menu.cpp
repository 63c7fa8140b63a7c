#include "game/frontend/popup_menu.h"

#include "engine/app/orvex_app.h"
#include "engine/effects/screen_fader.h"

IntroMenu::IntroMenu() {
    for (int i = 0; i < kEntryCount; ++i) buttons_[i].SetLayer(kClosedLayer);
}

void IntroMenu::MakePanel() { panel_.MakePopupFrame(kPanelHeight); }

void IntroMenu::Build(KrButton* anchor, KrButton& entryLook, const KrFont& font, KrScreenFader* fader) {
    anchor_ = anchor;
    fader_ = fader;
    for (int i = 0; i < kEntryCount; ++i) {
        KrFontButton& button = buttons_[i];
        button.CopyFrom(entryLook);
        button.SetFont(font);
        button.SetCaption(kCaptions[i]);
        button.SetLayer(kClosedLayer);
    }
    panel_.SetLayer(kClosedLayer);
    if (anchor_ == nullptr) return;
    // The panel stands on the anchor's right edge, its bottom half the
    // anchor's height and 26 pixels above the anchor's bottom.
    panel_.AlignBottomRight(anchor_->GetRect());
    panel_.MoveBy(0, -(26 + anchor_->ScaledHeight() / 2));
    // A column from the panel's foot up: OPTIONS, PLAYERS, SCORES, CREDITS,
    // each overlapping the one below by 2 pixels.
    KrFontButton& first = buttons_[kOptions];
    first.AlignBottomCenter(panel_.GetRect());
    first.MoveBy(0, -35);
    for (int i = kPlayers; i < kEntryCount; ++i) {
        KrFontButton& below = buttons_[i - 1];
        buttons_[i].AlignBottomCenter(below.GetRect());
        buttons_[i].MoveBy(0, -(below.ScaledHeight() - 2));
    }
}

void IntroMenu::Show(bool open) {
    if (open && !IsOpen()) {
        if (fader_ != nullptr) fader_->FadeTo(kFadeUpdates, kDarkness);
        SuspendOthers(false);
        Open();
        SetLayer(kOpenLayer);
    } else if (!open && IsOpen()) {
        SetLayer(kClosedLayer);
        Close();
        SuspendOthers(true);
        if (fader_ != nullptr) fader_->FadeOut();
    }
}

void IntroMenu::SuspendOthers(bool restore) {
    if (anchor_ != nullptr && anchor_->IsShown()) anchor_->Deactivate();
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->SuspendButtons(restore);
    if (anchor_ != nullptr && !anchor_->IsShown()) anchor_->Activate();
}

void IntroMenu::Open() {
    if (!panel_.IsShown()) {
        panel_.Enable();
        panel_.Show();
    }
    for (int i = kEntryCount - 1; i >= 0; --i) {
        if (!buttons_[i].IsShown()) buttons_[i].Activate();
    }
}

void IntroMenu::Close() {
    if (panel_.IsShown()) {
        panel_.Disable();
        panel_.Hide();
    }
    for (KrFontButton& button : buttons_) {
        if (button.IsShown()) button.Deactivate();
    }
}

namespace {

// Moves a shown overlay to the end of the new layer's drawing order.  A
// button's own Show and Hide do nothing, so its display entry is moved
// through the overlay's.
void MoveToLayer(KrOverlay& overlay, int layer) {
    if (!overlay.IsShown() || overlay.GetLayer() == layer) {
        overlay.SetLayer(layer);
        return;
    }
    overlay.KrOverlay::Hide();
    overlay.SetLayer(layer);
    overlay.KrOverlay::Show();
}

}  // namespace

void IntroMenu::SetLayer(int layer) {
    MoveToLayer(panel_, layer);
    if (anchor_ != nullptr) MoveToLayer(*anchor_, layer);
    for (KrFontButton& button : buttons_) MoveToLayer(button, layer);
}

bool IntroMenu::HandleButton(EngineButton* button) {
    if (!IsOpen()) return false;
    SetLayer(kDialogLayer);
    for (int i = 0; i < kEntryCount; ++i) {
        if (button != static_cast<EngineButton*>(&buttons_[i])) continue;
        if (runEntry_) runEntry_(static_cast<Entry>(i));
        SetLayer(kClosedLayer);
        return true;
    }
    SetLayer(kClosedLayer);
    return false;
}
