#pragma once
// The X server's times of input.  Internal to the platform layer.
//
// SDL stamps its events when it reads them, so inputs that waited while the
// program was busy all look simultaneous.  The X server stamps each input
// when it happens; SDL hands the server's event over, as a window-system
// event, just before its own event for it.

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace platform {

// Asks SDL for the window-system events (nothing where it has none).
void ReceiveWindowSystemEvents();

// The server's time a window-system event carries (an input, the pointer
// crossing, a property change), and whether it is a mouse button's press or
// release; nothing for other events, and for one another program sent.
struct X11EventTime {
    std::uint32_t serverTime = 0;
    bool button = false;
    // A press of Enter (either): an input method may take it whole, and
    // only this event then tells it was pressed.
    bool enterPress = false;
};
std::optional<X11EventTime> X11TimeOf(const SDL_Event& event);

}  // namespace platform
