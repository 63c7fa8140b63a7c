#include "platform/display_presence.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Made on first use: the crash report's copy opens its window during the
// program's static initialisation, before this file's own objects exist.
struct Missing {
    std::mutex lock;
    std::string reason;
};

Missing& TheMissing() {
    static Missing missing;
    return missing;
}

bool IsHeadless(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

const char* Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The display(s) named for the drivers that may be tried (SDL_VIDEODRIVER
// names them, or it is unset and both are), none answering.
std::string Unopened(bool x11Tried, bool waylandTried) {
    const char* x11 = x11Tried ? Named("DISPLAY") : nullptr;
    const char* wayland = waylandTried ? Named("WAYLAND_DISPLAY") : nullptr;
    if (x11 == nullptr && wayland == nullptr) {
        return std::string("no display to show the game on (") + (x11Tried ? "DISPLAY" : "WAYLAND_DISPLAY") +
               " is not set)";
    }
    std::string reason = "cannot open the display \"" + std::string(x11 != nullptr ? x11 : wayland) + "\"";
    if (x11 != nullptr && wayland != nullptr) reason += " nor the display \"" + std::string(wayland) + "\"";
    return reason;
}

}  // namespace

bool HasRealDisplay() {
    if (IsHeadless(std::getenv("SDL_VIDEODRIVER"))) return false;
    if (!MissingDisplay().empty()) return false;
    return Named("DISPLAY") != nullptr || Named("WAYLAND_DISPLAY") != nullptr;
}

std::string NoDisplayReason(const char* driverInUse) {
    if (Named("SDL_VIDEODRIVER") != nullptr) return {};
    if (driverInUse != nullptr && !IsHeadless(driverInUse)) return {};
    return Unopened(true, true);
}

std::string FailedStartReason(const std::string& error) {
    const char* asked = Named("SDL_VIDEODRIVER");
    // None asked: SDL tried the desktop's drivers and none started (an SDL
    // that falls back to no headless driver then fails).
    if (asked == nullptr) return Unopened(true, true);
    const std::string drivers = asked;
    const bool x11 = drivers.find("x11") != std::string::npos;
    const bool wayland = drivers.find("wayland") != std::string::npos;
    if (!x11 && !wayland) return error;
    return Unopened(x11, wayland);
}

std::string MissingDisplay() {
    Missing& missing = TheMissing();
    std::lock_guard<std::mutex> hold(missing.lock);
    return missing.reason;
}

void NoteMissingDisplay(const std::string& reason) {
    Missing& missing = TheMissing();
    std::lock_guard<std::mutex> hold(missing.lock);
    missing.reason = reason;
}

}  // namespace platform
