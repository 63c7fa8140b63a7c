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

}  // namespace

bool HasRealDisplay() {
    if (IsHeadless(std::getenv("SDL_VIDEODRIVER"))) return false;
    if (!MissingDisplay().empty()) return false;
    return Named("DISPLAY") != nullptr || Named("WAYLAND_DISPLAY") != nullptr;
}

std::string NoDisplayReason(const char* driverInUse) {
    if (Named("SDL_VIDEODRIVER") != nullptr) return {};
    if (driverInUse != nullptr && !IsHeadless(driverInUse)) return {};
    const char* x11 = Named("DISPLAY");
    const char* wayland = Named("WAYLAND_DISPLAY");
    if (x11 == nullptr && wayland == nullptr) return "no display to show the game on (DISPLAY is not set)";
    std::string reason = "cannot open the display \"" + std::string(x11 != nullptr ? x11 : wayland) + "\"";
    if (x11 != nullptr && wayland != nullptr) reason += " nor the display \"" + std::string(wayland) + "\"";
    return reason;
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
