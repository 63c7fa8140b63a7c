#pragma once
// The engine's clickable button: a tiled overlay whose tiles are its looks,
// one tile per look, stacked in one column:
//   0 normal (a toggle: off), 1 pressed (a toggle: on), 2 hover (a toggle:
//   off with hover), 3 a toggle on with hover, then the disabled look, whose
//   index is the number of the other looks.
// The engine widget's mouse handling drives it through the engine
// application's button registry (engine_button.h).  A button is never shown or hidden by Show and Hide: it
// appears by Activate and goes by Deactivate.  Main thread only.

#include <cstdint>
#include <string>

#include "engine/app/engine_button.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/time/tick_count.h"

class KrButton : public KrTiledOverlay, public EngineButton {
public:
    // The looks other than disabled: 2, 3 with hover, 4 for a toggle with hover.
    static int EnabledStateCount(int flags);
    // The disabled look's tile: the number of the other looks.
    static int DisabledState(int flags) { return EnabledStateCount(flags); }
    // Tiles of a strip: the looks, plus one with the disabled look.
    static int TileCount(int flags);

    // On layer 31, not following its plane's scroll; click and toggle timers started.
    explicit KrButton(const std::string& name = std::string());
    KrButton(const KrButton&) = delete;
    KrButton& operator=(const KrButton&) = delete;

    void Show() override {}
    void Hide() override {}

    // Takes name when not empty; enabled, registered with the engine
    // application and shown.
    void Activate(const std::string& name = std::string());
    // Unregistered, hidden and disabled.
    void Deactivate();

    // Loads the image as a one-column strip of TileCount(flags) tiles.
    bool InitFromStrip(int flags, const std::string& imageName);
    // Takes a one-column strip overlay (sharing its image) and its tile
    // grid; false, and nothing changes, when it has several columns.
    bool InitFromStripOverlay(KrTiledOverlay& overlay, int flags);
    // Flags, image, tile grid and sequence of a template button; no animation.
    void CopyFrom(KrButton& button);

    // Shows tile state; true when the look changed.
    bool SetState(int state) override { return SetTile(state); }
    // The current tile when 0 to 3, else 4.
    int CurrentStateIndex() const;
    // Hover when it has a hover look, the mouse is over it and it takes
    // input; otherwise normal.  Clears checked.
    bool RefreshState() override;
    // Input on or off; the disabled look shows while off when there is one.
    void SetEnabled(bool on);
    // Flips a toggle: off (checked 0) shows on; on refreshes; nothing while
    // its timer is paused or before its first refresh (checked 2).
    void Toggle();
    // A release over the pressed button: a toggle flips, a push button
    // refreshes and then accepts the click only when its repeat limit has
    // passed; an accepted click plays the click sound.
    bool ClickCheck() override;
    // Pixel-exact, at the engine's mouse position.
    bool IsMouseOverButton() override { return IsMouseOver(); }

    bool HasDisabledLook() const { return (styleFlags & kDisabledLook) != 0; }

    KrTickCount clickTimer;
    KrTickCount toggleTimer;
    std::int32_t id = 0;                // reported to dialogs
    std::int32_t clickRepeatLimit = 0;  // milliseconds between accepted clicks
    std::string name;

protected:
    // The button takes strip's image and one-column tile grid of count tiles.
    void TakeStrip(KrTiledOverlay& strip, int count);
};
