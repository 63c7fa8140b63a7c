#pragma once
// The factory guide: a miner who slides in from the bottom-left corner of
// the screen with a speech balloon about the current factory level (or
// another topic), waits for the player to press OK, and slides out again.
// The application owns the one guide; the in-game screen, the factory map
// and the town pick a page, show the guide, animate it every update and
// close it when its button is released.  While the guide is shown every
// other button is suspended.
//
// Phases: 1 slide in (30 updates) -> 3 pause (10) -> 2 rise (30) -> 4 zoom
// the balloon (25) -> 0 idle with the OK button active; Close: 5 slide out
// (40) -> hidden.

#include <cstdint>
#include <functional>

#include "engine/widgets/kr_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_rect.h"

class FactoryGuide : public KrTiledOverlay {
public:
    enum Phase : std::int32_t { kIdle = 0, kSlideIn = 1, kRise = 2, kPause = 3, kZoom = 4, kSlideOut = 5 };
    static constexpr int kButtonX = 527;
    static constexpr int kButtonY = 262;
    static constexpr int kBalloonX = 380;
    static constexpr int kBalloonY = 225;

    FactoryGuide();
    ~FactoryGuide() override;

    // After loading: the figure and the OK button take the bank's pictures.
    void SetBackground();
    // Stores the poses; a new page 0..6 or 400..411 rebuilds the balloon
    // with the page's text; other pages only store the number.
    void SetPage(int page, bool pose1, bool pose2);
    void Show() override;
    void Hide() override;
    // The button goes; the guide slides out and hides itself.
    void Close();
    // One update of the phases.
    void Animate();
    void Draw(Pyxa::Graphics& g) override;

    // Whether the page has a text picture: 0..6 or 400..411.
    static bool IsKnownPage(int page);
    // How buttons are suspended and resumed (the engine application's by
    // default; tests watch it).
    static void SetButtonSuspender(std::function<void(bool resume)> suspender);

    KrButton button;
    KrOverlay balloon;
    KrRect balloonRect{};
    std::int32_t spareWord = 0;
    std::int32_t step = 0;
    std::int32_t page = -1;
    bool pose1 = false;
    bool pose2 = false;
    std::int32_t phase = kIdle;
    // How many times the balloon was rebuilt (tests).
    int balloonBuilds = 0;

private:
    void RemoveButton();
    // Whether Show suspended the other buttons (Hide resumes them once).
    bool suspended_ = false;
};
