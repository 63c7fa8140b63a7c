/*
 * Darkens the running game under a centred picture on entry and takes both away on a click, with
 * one flag asking for a redraw after an entry or mouse input.
 */
#include "game/frontend/playing_paused.h"

#include "game/app/tuzzles_base.h"

namespace {

constexpr int kPictureLayer = 2;

}  // namespace

PlayingPaused::PlayingPaused() : picture_(31) {}

PlayingPaused::~PlayingPaused() = default;

void PlayingPaused::Init() {
    picture_.LoadImage(kPicture);
    picture_.SetLayer(kPictureLayer);
    picture_.SetCenter(kPictureX, kPictureY);
}

void PlayingPaused::Enter() {
    TheApp().m_ScreenFader.FadeTo(kDarkenUpdates, kDarkness);
    redrawDue_ = true;
    if (picture_.IsShown()) return;
    picture_.Enable();
    picture_.Show();
}

void PlayingPaused::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    (void)x;
    (void)y;
    (void)leftHeld;
    (void)rightHeld;
    redrawDue_ = true;
}

bool PlayingPaused::PictureStill() {
    // Reading the flag clears it, so an entry or a mouse move holds off stillness for one call;
    // after that the fader alone decides.
    const bool due = redrawDue_;
    redrawDue_ = false;
    return !due && TheApp().m_ScreenFader.IsIdle();
}

void PlayingPaused::LeftClick(int x, int y) {
    (void)x;
    (void)y;
    if (picture_.IsShown()) {
        picture_.Disable();
        picture_.Hide();
    }
    TheApp().m_ScreenFader.FadeOut();
    KrGameApp::SwitchGameState(kPlayingState);
}
