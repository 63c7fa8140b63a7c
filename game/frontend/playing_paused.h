#pragma once
// The pause screen (state 4), shown over the running game without leaving
// it: the game darkens and the pause picture shows until the player clicks,
// which brings the game back as it was.

#include "engine/overlays/kr_overlay.h"
#include "game/app/kr_game_app.h"

class PlayingPaused : public KrGameApp::Substate {
public:
    static constexpr const char* kPicture = "States/PLAYING/GamePaused.jp2";
    static constexpr int kPictureX = 400;
    static constexpr int kPictureY = 200;
    // How dark the game gets behind the picture (percent), and how fast.
    static constexpr int kDarkness = 30;
    static constexpr int kDarkenUpdates = 50;

    PlayingPaused();
    ~PlayingPaused() override;

    void Init() override;
    void Enter() override;
    void LeftClick(int x, int y) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;
    // Still once the game has darkened, until the mouse moves the pointer:
    // a pause left alone for an hour draws nothing new.
    bool PictureStill() override;

    KrOverlay& Picture() { return picture_; }

private:
    KrOverlay picture_;
    bool redrawDue_ = false;
};
