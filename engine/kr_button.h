#pragma once
// The engine's clickable button: a tiled overlay whose tiles are its looks,
// one tile per look, stacked in one column:
//   0 normal (a toggle: off), 1 pressed (a toggle: on), 2 hover (a toggle:
//   off with hover), 3 a toggle on with hover, then the disabled look, whose
//   index is the number of the other looks.
// The engine widget's mouse handling drives it through the application's
// button registry.  A button is never shown or hidden by Show and Hide: it
// appears by Activate and goes by Deactivate.  Main thread only.

#include <cstdint>
#include <string>

#include "engine/tiled_overlay.h"
#include "foundation/time/tick_count.h"

class SoundHandle;

class KrButton : public KrTiledOverlay {
public:
    // Style flags.
    static constexpr int kHoverHighlight = 1;  // a hover look exists
    static constexpr int kDisabledLook = 2;    // a disabled look exists
    static constexpr int kToggle = 4;          // a two-state switch
    // Looks.
    static constexpr int kNormal = 0;
    static constexpr int kPressed = 1;
    static constexpr int kHover = 2;
    static constexpr int kToggleOnHover = 3;

    // The looks other than disabled: 2, 3 with hover, 4 for a toggle with hover.
    static int EnabledStateCount(int flags);
    // The disabled look's tile: the number of the other looks.
    static int DisabledState(int flags) { return EnabledStateCount(flags); }
    // Tiles of a strip: the looks, plus one with the disabled look.
    static int TileCount(int flags);

    // On layer 31, not following its plane's scroll; click and toggle timers started.
    explicit KrButton(const std::string& name = std::string());
    // Leaves the registry (a posted release for it is then dropped).
    ~KrButton() override;
    KrButton(const KrButton&) = delete;
    KrButton& operator=(const KrButton&) = delete;

    void Show() override {}
    void Hide() override {}

    // Takes name when not empty; enabled, registered with the application
    // and shown.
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

    bool SetState(int state) { return SetTile(state); }
    // The current tile when 0 to 3, else 4.
    int CurrentStateIndex() const;
    // Hover when it has a hover look, the mouse is over it and it takes
    // input; otherwise normal.  Clears checked.
    bool RefreshState();
    // Input on or off; the disabled look shows while off when there is one.
    void SetEnabled(bool on);
    // Flips a toggle: off (checked 0) shows on; on refreshes; nothing while
    // its timer is paused or before its first refresh (checked 2).
    void Toggle();
    // A release over the pressed button: a toggle flips, a push button
    // refreshes and then accepts the click only when its repeat limit has
    // passed; an accepted click plays the click sound.
    bool ClickCheck();

    // The look for whether the mouse is over it, as the mouse handling
    // updates it (nothing unless input-enabled); a push button that turns
    // to its hover look plays the hover sound.
    void HoverUpdate(bool over);
    // The look of a button just pressed: a push button pressed, a toggle
    // with hover on-hover or off-hover.
    void ShowPressedLook();
    // The look after a release away from it: a push button refreshes, a
    // toggle with hover shows on or off.
    void RestoreLook();

    // The engine-wide sounds (null until the game sets them).
    static void SetClickSound(SoundHandle* sound) { clickSound_ = sound; }
    static void SetHoverSound(SoundHandle* sound) { hoverSound_ = sound; }
    static SoundHandle* ClickSound() { return clickSound_; }
    static SoundHandle* HoverSound() { return hoverSound_; }

    // A number no other button of this run had; a posted release carries it.
    std::uint64_t Serial() const { return serial_; }
    // The live button with that serial, or null once it is gone.
    static KrButton* FindLive(std::uint64_t serial);

    SoundHandle* ownSound = nullptr;
    KrTickCount clickTimer;
    KrTickCount toggleTimer;
    std::int32_t styleFlags = 0;
    bool inputEnabled = true;
    bool acceptsInput = true;
    bool soundOn = true;
    bool pressed = false;
    std::int32_t id = 0;
    std::int32_t clickRepeatLimit = 0;  // milliseconds between accepted clicks
    std::string name;
    std::int32_t checked = 2;  // 0 off, 1 on, 2 not yet refreshed

    bool IsToggle() const { return (styleFlags & kToggle) != 0; }
    bool HasHoverHighlight() const { return (styleFlags & kHoverHighlight) != 0; }
    bool HasDisabledLook() const { return (styleFlags & kDisabledLook) != 0; }

protected:
    // The button takes strip's image and one-column tile grid of count tiles.
    void TakeStrip(KrTiledOverlay& strip, int count);

private:
    // Plays the button's own sound or else the given engine-wide one, once.
    void PlayOnce(SoundHandle* engineWide) const;

    std::uint64_t serial_;
    static SoundHandle* clickSound_;
    static SoundHandle* hoverSound_;
};

// What buttons need of the engine application: its registry of active
// buttons.  The engine application installs itself; until then buttons
// are simply not registered.
class ButtonRegistry {
public:
    virtual ~ButtonRegistry() = default;
    // Registered when true; unregistered (and no longer the pressed button) when false.
    virtual void SetButtonRegistered(KrButton* button, bool registered) = 0;
    virtual bool IsButtonRegistered(const KrButton* button) const = 0;
};
void SetButtonRegistry(ButtonRegistry* registry);
ButtonRegistry* GetButtonRegistry();
