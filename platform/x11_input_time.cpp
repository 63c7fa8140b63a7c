// Xlib's names stay in this file (it is built on its own, outside the
// module's combined sources).

#include "platform/x11_input_time.h"

#include <SDL_syswm.h>
#include <X11/keysym.h>

namespace platform {

// SDL 2 keeps window-system events off by default, so X11TimeOf has nothing to read until this has
// run.
void ReceiveWindowSystemEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<X11EventTime> X11TimeOf(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return std::nullopt;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x = message.msg.x11.event;
    // Xlib sets send_event on what XSendEvent delivers, and the time in such an event is whatever
    // the sender wrote, not a time of input.
    if (x.xany.send_event) return std::nullopt;
    switch (x.type) {
        case ButtonPress:
        case ButtonRelease: return X11EventTime{static_cast<std::uint32_t>(x.xbutton.time), true};
        case KeyPress: {
            // The event is const and XLookupKeysym wants a pointer it may write through, hence the
            // copy. The lookup needs a display for its keyboard map; without one the press keeps
            // its time but is not reported as Enter. Index 0 asks for the unshifted symbol, so
            // Shift+Enter counts too.
            XKeyEvent key = x.xkey;
            const KeySym sym = key.display != nullptr ? XLookupKeysym(&key, 0) : NoSymbol;
            return X11EventTime{static_cast<std::uint32_t>(x.xkey.time), false,
                                sym == XK_Return || sym == XK_KP_Enter};
        }
        case KeyRelease: return X11EventTime{static_cast<std::uint32_t>(x.xkey.time), false};
        case MotionNotify: return X11EventTime{static_cast<std::uint32_t>(x.xmotion.time), false};
        case EnterNotify:
        case LeaveNotify: return X11EventTime{static_cast<std::uint32_t>(x.xcrossing.time), false};
        case PropertyNotify: return X11EventTime{static_cast<std::uint32_t>(x.xproperty.time), false};
        default: return std::nullopt;
    }
}

}  // namespace platform
