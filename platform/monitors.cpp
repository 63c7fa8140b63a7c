/*
 * Finds the desktop's monitors and decides which of them a window rectangle belongs to.
 * CurrentMonitors asks the X server first, then SDL, and last falls back to a fixed rectangle;
 * ProgramMonitor matches the last noted window place against that fresh list. The X route opens
 * only once SDL's video runs on its x11 driver, so earlier calls take the other routes. XLayout
 * guards its connection and cache with its own mutex, while gPlaceMutex guards the noted place and
 * the records MonitorsChanged compares with.
 */
#include "platform/monitors.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

// Xlib's names clash with ordinary words: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {

// Right and bottom lie just outside the rectangle, so equal edges enclose nothing. Inverted edges,
// as Intersect gives for rectangles apart, count as empty too.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give inverted edges: 0 to 100 and 200 to 300 yield left 200, right
// 100. Callers must test the result with Empty or Area.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The empty test comes first because two negative sides would multiply to a positive area. The
// sides are widened before the product so that it is formed in 64 bits.
long long Area(const RECT& r) {
    return Empty(r) ? 0 : static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

RECT FromSdl(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }

// Compares position by position, so the same monitors in another order count as a different
// layout.
bool SameLayout(const std::vector<Monitor>& a, const std::vector<Monitor>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const RECT& p = a[i].bounds;
        const RECT& q = b[i].bounds;
        if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
        const RECT& v = a[i].work;
        const RECT& w = b[i].work;
        if (v.left != w.left || v.top != w.top || v.right != w.right || v.bottom != w.bottom) return false;
        if (a[i].primary != b[i].primary) return false;
    }
    return true;
}

// The X server's own account of its monitors, through a connection of our
// own that also hears of every change to them.
class XLayout {
public:
    // The layout, or nothing when the program does not draw through X.  It
    // is read again only after the server told of a change.
    std::optional<std::vector<Monitor>> Read() {
        // Held through opening, draining events and copying the cache, so threads take turns on
        // the connection and the caller gets a list of its own.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Open()) return std::nullopt;
        Refresh();
        return cache_;
    }

    // A count of the layouts seen, one more at each change; nothing when the
    // program does not draw through X.
    std::optional<std::uint64_t> Generation() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Open()) return std::nullopt;
        Refresh();
        return generation_;
    }

private:
    // Needs mutex_ held and the display open.
    void Refresh() {
        bool told = !cache_.has_value();
        // Empties the queue whatever the events are, so a burst of notices from one change costs a
        // single read of the layout.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            told = true;
        }
        if (!told) return;
        std::vector<Monitor> now = ReadNow();
        // An event alone does not raise the count. A root property unrelated to the monitors
        // causes a fresh read, but an equal layout keeps its number. The first read takes it from
        // 0 to 1.
        if (!cache_ || !SameLayout(now, *cache_)) ++generation_;
        cache_ = std::move(now);
    }

    std::vector<Monitor> ReadNow() {
        const ::Window root = DefaultRootWindow(display_);
        int count = 0;
        // The True asks for active monitors only.
        XRRMonitorInfo* info = XRRGetMonitors(display_, root, True, &count);
        std::vector<Monitor> monitors;
        for (int i = 0; i < count; ++i) {
            Monitor m;
            m.bounds = RECT{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
            m.primary = info[i].primary != 0;
            if (!Empty(m.bounds)) monitors.push_back(m);
        }
        if (info != nullptr) XRRFreeMonitors(info);
        if (monitors.empty()) {
            // No monitor reported: the whole screen is one.
            ::Window ignoredRoot = 0;
            int x = 0, y = 0;
            unsigned w = 0, h = 0, border = 0, depth = 0;
            XGetGeometry(display_, root, &ignoredRoot, &x, &y, &w, &h, &border, &depth);
            Monitor m;
            m.bounds = RECT{0, 0, static_cast<int>(std::max(w, 1u)), static_cast<int>(std::max(h, 1u))};
            m.primary = true;
            monitors.push_back(m);
        }
        // One rectangle serves the whole desktop and is cut to each monitor. With two of 1280 x
        // 800 side by side and an area from 0, 30 to 2560, 800, the second gets 1280, 30 to 2560,
        // 800. A monitor the area misses keeps its full bounds.
        const std::optional<RECT> area = WorkArea(root);
        for (Monitor& m : monitors) {
            m.work = m.bounds;
            if (area) {
                const RECT inside = Intersect(m.bounds, *area);
                if (!Empty(inside)) m.work = inside;
            }
        }
        return monitors;
    }

    // Needs mutex_ held. Without the x11 driver it returns false but leaves failed_ alone, so a
    // call after SDL has started its video can still succeed.
    bool Open() {
        if (display_ != nullptr) return true;
        if (failed_) return false;
        const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
        if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
        display_ = XOpenDisplay(nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // XRRGetMonitors needs RandR 1.5: version 1.4 is refused, 1.5 and 2.0 pass. The null test
        // stands first because the queries after it use the connection.
        if (display_ == nullptr || !XRRQueryExtension(display_, &eventBase, &errorBase) ||
            XRRQueryVersion(display_, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 5)) {
            if (display_ != nullptr) XCloseDisplay(display_);
            display_ = nullptr;
            // Remembered for good, so later calls do not try to connect again.
            failed_ = true;
            return false;
        }
        // The monitors' changes, and the root's properties for the panels'
        // room (_NET_WORKAREA).
        XRRSelectInput(display_, DefaultRootWindow(display_),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
        // The events are asked for before the first ReadNow, so a change falling in between still
        // leaves a notice in the queue.
        XFlush(display_);
        return true;
    }

    // The desktop's work area (_NET_WORKAREA of the current desktop), when
    // a window manager publishes one.
    std::optional<RECT> WorkArea(::Window root) {
        // The property holds four numbers for each desktop: left, top, width, height. Desktop 2
        // therefore starts at index 8. Without a current desktop published, the first is taken.
        const long desktop = CardinalAt(root, "_NET_CURRENT_DESKTOP", 0).value_or(0);
        const std::optional<long> x = CardinalAt(root, "_NET_WORKAREA", desktop * 4);
        const std::optional<long> y = CardinalAt(root, "_NET_WORKAREA", desktop * 4 + 1);
        const std::optional<long> w = CardinalAt(root, "_NET_WORKAREA", desktop * 4 + 2);
        const std::optional<long> h = CardinalAt(root, "_NET_WORKAREA", desktop * 4 + 3);
        if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
        return RECT{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*x + *w), static_cast<int>(*y + *h)};
    }

    // Reads one 32-bit item of a root property, with index counted in items; nothing when it is
    // absent or of another type.
    std::optional<long> CardinalAt(::Window root, const char* name, long index) {
        // The True looks the name up without creating it, so a name no client has used gives None.
        const Atom property = XInternAtom(display_, name, True);
        if (property == None || index < 0) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display_, root, property, index, 1, False, XA_CARDINAL, &type, &format,
                                              &items, &after, &data);
        std::optional<long> value;
        // Xlib hands items of format 32 back as C longs, even where a long has 64 bits, hence the
        // cast to long below.
        if (status == Success && type == XA_CARDINAL && format == 32 && items == 1 && data != nullptr) {
            value = reinterpret_cast<const long*>(data)[0];
        }
        // Outside the check above, so a buffer whose contents were rejected is freed as well.
        if (data != nullptr) XFree(data);
        return value;
    }

    std::mutex mutex_;
    Display* display_ = nullptr;  // kept until the process ends
    bool failed_ = false;
    std::optional<std::vector<Monitor>> cache_;
    std::uint64_t generation_ = 0;
};

// Never deleted, so code still running while statics are destroyed finds the mutex and connection
// intact.
XLayout& TheXLayout() {
    static XLayout* layout = new XLayout();  // lives until the process ends
    return *layout;
}

std::vector<Monitor> SdlMonitors() {
    std::vector<Monitor> monitors;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds, usable;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        Monitor m;
        m.bounds = FromSdl(bounds);
        // Falls back to the full bounds when SDL cannot tell the usable part; the next line does
        // the same for an empty one.
        m.work = SDL_GetDisplayUsableBounds(i, &usable) == 0 ? FromSdl(usable) : m.bounds;
        if (Empty(m.work)) m.work = m.bounds;
        m.primary = i == 0;
        if (!Empty(m.bounds)) monitors.push_back(m);
    }
    return monitors;
}

std::mutex gPlaceMutex;
std::optional<RECT> gProgramPlace;
std::vector<Monitor> gLastSdlLayout;

}  // namespace

std::vector<Monitor> CurrentMonitors() {
    std::vector<Monitor> monitors = TheXLayout().Read().value_or(std::vector<Monitor>{});
    if (monitors.empty()) monitors = SdlMonitors();
    if (monitors.empty()) {
        Monitor m;
        m.bounds = m.work = RECT{0, 0, 1024, 768};
        m.primary = true;
        monitors.push_back(m);
    }
    // Stable, so the others keep their order: B, C, A with A primary becomes A, B, C. MonitorOf
    // relies on the primary being in front.
    std::stable_partition(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    return monitors;
}

// Each call replaces the record it compares with, so a change is reported once, to whichever
// caller asks first.
bool MonitorsChanged() {
    // The first call only takes note of the layout.
    if (const std::optional<std::uint64_t> generation = TheXLayout().Generation()) {
        static std::optional<std::uint64_t> seen;
        std::lock_guard<std::mutex> lock(gPlaceMutex);
        const bool changed = seen.has_value() && *generation != *seen;
        seen = *generation;
        return changed;
    }
    // Read before gPlaceMutex is taken, so SDL is not called under that lock.
    std::vector<Monitor> now = SdlMonitors();
    std::lock_guard<std::mutex> lock(gPlaceMutex);
    static bool noted = false;
    const bool changed = noted && !SameLayout(now, gLastSdlLayout);
    noted = true;
    gLastSdlLayout = std::move(now);
    return changed;
}

// The result refers into monitors, so the list must outlive it.
const Monitor& MonitorOf(const std::vector<Monitor>& monitors, const RECT& window) {
    if (Empty(window)) return monitors.front();
    const Monitor* best = &monitors.front();
    long long bestArea = 0;
    for (const Monitor& m : monitors) {
        const long long area = Area(Intersect(m.bounds, window));
        // Strictly greater, so on equal overlap the earlier monitor wins. A window from 980 to
        // 1780, 600 high, over monitors meeting at 1280 scores 180000 on the first and 300000 on
        // the second.
        if (area > bestArea) {
            best = &m;
            bestArea = area;
        }
    }
    if (bestArea > 0) return *best;
    // Off every monitor: the nearest to the window's centre.
    const long long cx = (static_cast<long long>(window.left) + window.right) / 2;
    const long long cy = (static_cast<long long>(window.top) + window.bottom) / 2;
    long long bestDistance = -1;
    for (const Monitor& m : monitors) {
        // Zero while the centre lies within the monitor's span, else the distance to its nearest
        // pixel column. A centre at 3100 is 541 from a monitor ending at 2560, whose last column
        // is 2559.
        const long long dx = std::max<long long>({m.bounds.left - cx, 0, cx - (m.bounds.right - 1)});
        const long long dy = std::max<long long>({m.bounds.top - cy, 0, cy - (m.bounds.bottom - 1)});
        const long long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = &m;
            bestDistance = distance;
        }
    }
    return *best;
}

void NoteProgramWindowPlace(const RECT& client) {
    // An empty rectangle leaves the last good place standing.
    if (Empty(client)) return;
    std::lock_guard<std::mutex> lock(gPlaceMutex);
    gProgramPlace = client;
}

Monitor ProgramMonitor() {
    // Copied out under the lock, which is released before CurrentMonitors takes the X layout's
    // mutex, so the two are not held together.
    std::optional<RECT> place;
    {
        std::lock_guard<std::mutex> lock(gPlaceMutex);
        place = gProgramPlace;
    }
    const std::vector<Monitor> monitors = CurrentMonitors();
    // Returned as a copy, because the list ends with this call. With no place noted, the empty
    // rectangle selects the front monitor.
    return MonitorOf(monitors, place.value_or(RECT{}));
}

}  // namespace platform
