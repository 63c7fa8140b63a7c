#include "platform/foreground.h"

#include <atomic>

namespace platform {
namespace {

// Null until the window layer (or a test) first says otherwise.
std::atomic<HWND> g_foreground{nullptr};
std::atomic<bool> g_foreground_known{false};

}  // namespace

HWND GetForegroundWindow() {
    return g_foreground_known.load(std::memory_order_acquire) ? g_foreground.load(std::memory_order_acquire)
                                                              : GetDesktopWindow();
}

void SetForegroundWindow(HWND window) {
    g_foreground.store(window, std::memory_order_release);
    g_foreground_known.store(true, std::memory_order_release);
}

}  // namespace platform
