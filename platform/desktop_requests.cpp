// What the window system asks of the window manager or compositor directly.
// Xlib's names stay in this file (it is built on its own, outside the
// module's combined sources).

#include "platform/desktop_requests.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool X11Of(SDL_Window* window, X11Window* out) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    out->display = info.info.x11.display;
    out->window = info.info.x11.window;
    return out->display != nullptr && out->window != 0;
}

bool Attributes(const X11Window& x, XWindowAttributes* attributes) {
    return XGetWindowAttributes(x.display, x.window, attributes) != 0;
}

// How long a window manager is given to map a window shown.
constexpr Uint32 kMapWaitMs = 2000;

// Whether the running window manager says it follows the desktop's
// conventions (as SDL asks).
bool ManagerFollowsConventions(const X11Window& x) {
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// Whether the running window manager says it follows the desktop's
// conventions and among them knows the state or request named by atom.
bool ManagerSupports(const X11Window& x, Atom atom) {
    if (!ManagerFollowsConventions(x)) return false;
    const Atom supported = XInternAtom(x.display, "_NET_SUPPORTED", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x.display, DefaultRootWindow(x.display), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

bool OnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

ServerPlace PlaceOnServer(SDL_Window* window) {
    ServerPlace place;
    X11Window x;
    if (!X11Of(window, &x)) return place;
    place.found = true;
    XWindowAttributes attributes;
    if (!Attributes(x, &attributes)) return place;
    place.viewable = attributes.map_state == IsViewable;
    Window child = 0;
    XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &place.x, &place.y, &child);
    return place;
}

void AskFullScreen(SDL_Window* window) {
    X11Window x;
    if (!X11Of(window, &x)) {
        // The compositor's full screen covers the output the window is on.
        if (OnWayland()) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    XWindowAttributes attributes;
    if (!Attributes(x, &attributes)) return;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
    if (attributes.map_state == IsUnmapped && !ManagerSupports(x, fullScreen)) {
        // A manager that knows no full screen (or none at all) would frame
        // the window and place it at will: the window is then none of its
        // business, and stands where the program puts it, above the rest.
        XSetWindowAttributes unmanaged{};
        unmanaged.override_redirect = True;
        XChangeWindowAttributes(x.display, x.window, CWOverrideRedirect, &unmanaged);
    } else if (attributes.map_state == IsUnmapped) {
        // Before the window is first shown, the manager reads its state
        // from the window's own list.
        XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    } else {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = x.window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1;  // add
        request.xclient.data.l[1] = static_cast<long>(fullScreen);
        request.xclient.data.l[3] = 1;  // from an application
        XSendEvent(x.display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    }
    XFlush(x.display);
}

void ShowWithoutWaiting(SDL_Window* window) {
    X11Window x;
    XWindowAttributes attributes;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0 && X11Of(window, &x) && Attributes(x, &attributes) &&
        attributes.map_state == IsUnmapped) {
        // The window is mapped here, and given the manager's usual time.
        XMapRaised(x.display, x.window);
        XFlush(x.display);
        const Uint32 start = SDL_GetTicks();
        bool mapped = false;
        while (!(mapped = Attributes(x, &attributes) && attributes.map_state != IsUnmapped) &&
               SDL_GetTicks() - start < kMapWaitMs) {
            SDL_Delay(5);
        }
        // SDL waits for the server's word that the window is mapped; past
        // that time it is given ahead, and the real one, whenever the
        // manager maps the window, is taken as any other.  (Not without a
        // manager that follows the desktop's conventions: SDL then gives
        // the window the keyboard at once, which only a mapped one takes.)
        if (!mapped && ManagerFollowsConventions(x)) {
            XEvent shown{};
            shown.xmap.type = MapNotify;
            shown.xmap.display = x.display;
            shown.xmap.event = x.window;
            shown.xmap.window = x.window;
            XPutBackEvent(x.display, &shown);
        }
    }
    SDL_ShowWindow(window);
}

}  // namespace platform
