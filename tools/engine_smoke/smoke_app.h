#pragma once
// The engine's smoke program: an engine application that loads nothing from
// disk.  Its pictures are made in memory: a backdrop, a few glorps, a title
// bar, a button and a sprite (on the sprite manager) that walks across the
// screen.  It runs a given
// number of engine updates and ends; with the script on, it acts as a user
// would through the desktop's event queue (focus, the pointer onto the
// button, a press and a release) and checks that the button was clicked
// exactly once.  With close on, it ends the way a user ends it: by closing
// the window through the desktop's event queue.

#include <memory>
#include <vector>

#include "engine/app/engine_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/app/orvex_app.h"
#include "engine/sprites/sprite.h"

namespace engine_smoke {

struct Options {
    int updates = 250;     // engine updates before the program ends
    bool script = false;   // press the button as a user would
    bool windowed = true;  // start in a window (stored as the screen mode)
    bool close = false;    // end by closing the window, as a user would
};

// A button drawn from a strip of three tiles: normal, pressed, hover.
class SmokeButton : public KrOverlay, public EngineButton {
public:
    SmokeButton();
    bool IsMouseOverButton() override { return IsMouseOver(); }
    bool SetState(int s) override;
    bool RefreshState() override;
    bool ClickCheck() override { return true; }
    int State() const { return state_; }

private:
    int state_ = -1;
};

class SmokeScreen : public KrOrvexWidget {
public:
    SmokeScreen(const Options& options, SmokeButton* button, KrOverlay* sprite);
    void Tick() override;
    void OnButtonReleased(EngineButton* button) override;

    int ticks = 0;
    int presses = 0;
    bool closeSent = false;

private:
    void RunScript();

    Options options_;
    SmokeButton* button_;
    KrOverlay* sprite_;
    int spriteStep_ = 3;
};

class SmokeApp : public KrOrvexApp {
public:
    explicit SmokeApp(const Options& options);
    ~SmokeApp() override;

    int InitKrApp() override;
    int Run() override;
    void ShutdownKrApp() override;
    void OnLoadingThreadCompleted() override { inputWithoutFocus = true; }

private:
    void BuildScene();

    Options options_;
    std::vector<std::unique_ptr<KrOverlay>> overlays_;
    std::unique_ptr<SmokeButton> button_;
    std::unique_ptr<KrSprite> sprite_;
    std::unique_ptr<SmokeScreen> screen_;
};

}  // namespace engine_smoke
