#pragma once
// What the engine application's mouse handling needs of a clickable engine
// button: the state flags it reads and writes and the looks it asks for.
// The engine's button overlay implements it; the application keeps the
// registered buttons (see KrOrvexApp's button registry) without owning them.
//
// Every button carries a serial number of its own, never reused in the
// run: a button release posted through the window's message queue names the
// button by it, and is delivered only when a registered button still has
// it.  A button that is destroyed leaves the registry (and any suspended
// set) on its own.

#include <cstdint>

class SoundHandle;

class EngineButton {
public:
    // Style flags.
    static constexpr int kHoverHighlight = 1;  // a hover tile exists
    static constexpr int kDisabledLook = 2;    // a disabled tile exists
    static constexpr int kToggle = 4;          // a two-state switch

    // Visual states the mouse handling shows.
    static constexpr int kNormal = 0;   // toggle: off
    static constexpr int kPressed = 1;  // toggle: on
    static constexpr int kHover = 2;    // toggle: off with hover
    static constexpr int kOnHover = 3;  // toggle: on with hover

    EngineButton();
    virtual ~EngineButton();
    EngineButton(const EngineButton&) = delete;
    EngineButton& operator=(const EngineButton&) = delete;

    // The mouse (at the engine's mouse position) is over the button.
    virtual bool IsMouseOverButton() = 0;
    // Shows state s; true when the look changed.
    virtual bool SetState(int s) = 0;
    // Hover when highlighted, input-enabled and under the mouse, else
    // normal; checked becomes 0.
    virtual bool RefreshState() = 0;
    // Runs when the left button is released over the pressed button: true
    // when the click counts (repeat limit, toggle, click sound).
    virtual bool ClickCheck() = 0;
    // The hover sound, when an engine-wide hover sound is set: the button's
    // own sound, else the engine-wide one; only while soundOn.
    virtual void PlayHoverSound();

    bool IsToggle() const { return (styleFlags & kToggle) != 0; }
    bool HasHoverHighlight() const { return (styleFlags & kHoverHighlight) != 0; }
    std::uint32_t Serial() const { return serial_; }

    SoundHandle* ownSound = nullptr;
    std::int32_t styleFlags = 0;
    bool inputEnabled = true;
    bool acceptsInput = true;  // cleared while suspended
    bool soundOn = true;
    bool pressed = false;
    std::int32_t checked = 2;  // 0 off, 1 on, 2 at construction

private:
    std::uint32_t serial_;
};

// The engine-wide click and hover sounds (null until the application sets them).
SoundHandle* EngineClickSound();
SoundHandle* EngineHoverSound();
void SetEngineClickSound(SoundHandle* sound);
void SetEngineHoverSound(SoundHandle* sound);
