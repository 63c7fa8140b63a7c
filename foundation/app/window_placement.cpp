/*
 * Stores a window's rectangle as position and size, and later puts the window back only if its
 * size still matches. Both directions work on the same sub key of the parent. Restoring has three
 * outcomes: centred, moved, or left where it is.
 */
#include "foundation/app/window_placement.h"

#include <cstdint>

namespace {

platform::HKEY ParentKey(const KrReg& parent) {
    // Falls back to the read key when the parent has no write key.
    return parent.GetWriteKey() ? parent.GetWriteKey() : parent.GetReadKey();
}

bool ReadInt(const KrReg& key, const char* name, int& value) {
    std::uint32_t raw = 0;
    if (!key.ReadDword(name, raw)) return false;
    // Brings back negative positions: -20 is stored as 4294967276 and read as -20 again.
    value = static_cast<std::int32_t>(raw);
    return true;
}

}  // namespace

void SaveWindowPlacement(const char* sub_key, KrReg& parent, PlacementWindow* window) {
    if (window == nullptr) return;
    KrReg sub;
    KrReg::OpenSub(sub_key, ParentKey(parent), sub);
    int left = 0, top = 0, right = -1, bottom = -1;
    if (!window->GetScreenRect(left, top, right, bottom)) {
        // Resets to an empty rectangle, so the test below writes nothing.
        left = 0, top = 0, right = -1, bottom = -1;
    }
    if (left < right && top < bottom) {
        sub.WriteDword(static_cast<std::uint32_t>(left), "Left");
        sub.WriteDword(static_cast<std::uint32_t>(top), "Top");
        sub.WriteDword(static_cast<std::uint32_t>(right - left), "Width");
        sub.WriteDword(static_cast<std::uint32_t>(bottom - top), "Height");
    }
}

void RestoreWindowPlacement(const char* sub_key, KrReg& parent, PlacementWindow* window) {
    if (window == nullptr) return;
    KrReg sub;
    KrReg::OpenSub(sub_key, ParentKey(parent), sub);
    int left = 0, top = 0, width = 0, height = 0;
    if (!ReadInt(sub, "Left", left) || !ReadInt(sub, "Top", top) || !ReadInt(sub, "Width", width) ||
        !ReadInt(sub, "Height", height)) {
        window->CentreOnDesktop();
        return;
    }
    int cur_left = 0, cur_top = 0, cur_right = -1, cur_bottom = -1;
    if (!window->GetScreenRect(cur_left, cur_top, cur_right, cur_bottom)) {
        cur_left = 0, cur_top = 0, cur_right = -1, cur_bottom = -1;
    }
    // After a failed read the current size counts as -1 by -1, which no saved size equals, so the
    // window is centred.
    if (width != cur_right - cur_left || height != cur_bottom - cur_top) {
        window->CentreOnDesktop();
        return;
    }
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    int screen_width = 0, screen_height = 0;
    // On a screen 1024 wide, 1013 is the last left edge accepted; beyond it the window is not
    // moved.
    if (window->GetFullScreenSize(screen_width, screen_height) && screen_width > 0 && screen_height > 0 &&
        left < screen_width - 10 && top < screen_height - 10) {
        window->Move(left, top, width, height);
    }
}
