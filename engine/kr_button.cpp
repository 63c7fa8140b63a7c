/*
 * Turns button state into a tile choice and keeps track of the buttons alive. Setting up a strip
 * fixes the tile grid and ends in RefreshState, which picks the normal or hover look and clears
 * checked; the hover, press and click methods then change the tile from there. Activate and
 * Deactivate pair visibility with the registry, which is optional, while a separate map from
 * serial to button serves FindLive.
 */
#include "engine/kr_button.h"

#include <unordered_map>

#include "sound/sound_handle.h"

SoundHandle* KrButton::clickSound_ = nullptr;
SoundHandle* KrButton::hoverSound_ = nullptr;

namespace {

ButtonRegistry* g_registry = nullptr;

// Raised before use, so the first button gets 1 and 0 belongs to none.
std::uint64_t g_lastSerial = 0;

// Built on first use, so a button constructed during static initialisation finds the map, and the
// map outlives that button.
std::unordered_map<std::uint64_t, KrButton*>& LiveButtons() {
    static std::unordered_map<std::uint64_t, KrButton*> live;
    return live;
}

}  // namespace

void SetButtonRegistry(ButtonRegistry* registry) { g_registry = registry; }
ButtonRegistry* GetButtonRegistry() { return g_registry; }

int KrButton::EnabledStateCount(int flags) {
    if ((flags & kHoverHighlight) == 0) return 2;
    return (flags & kToggle) != 0 ? 4 : 3;
}

// All three flags give 4 + 1 = 5 tiles, with the disabled look at index 4.
int KrButton::TileCount(int flags) { return EnabledStateCount(flags) + ((flags & kDisabledLook) != 0 ? 1 : 0); }

KrButton::KrButton(const std::string& name) : KrTiledOverlay(kBackLayer), name(name), serial_(++g_lastSerial) {
    SetScrollsWithPlane(false);
    LiveButtons()[serial_] = this;
}

KrButton::~KrButton() {
    LiveButtons().erase(serial_);
    if (g_registry != nullptr) g_registry->SetButtonRegistered(this, false);
}

KrButton* KrButton::FindLive(std::uint64_t serial) {
    const auto it = LiveButtons().find(serial);
    return it == LiveButtons().end() ? nullptr : it->second;
}

void KrButton::Activate(const std::string& newName) {
    if (!newName.empty()) name = newName;
    Enable();
    if (g_registry != nullptr) g_registry->SetButtonRegistered(this, true);
    // The qualified call is needed: the button's own Show is empty.
    KrOverlay::Show();
}

void KrButton::Deactivate() {
    if (g_registry != nullptr) g_registry->SetButtonRegistered(this, false);
    KrOverlay::Hide();
    Disable();
}

void KrButton::TakeStrip(KrTiledOverlay& strip, int count) {
    CopyAttributes(strip);
    SetTiles(count, count, 1);
    RefreshState();
}

bool KrButton::InitFromStrip(int flags, const std::string& imageName) {
    styleFlags = flags;
    const bool loaded = LoadImage(imageName);
    const int count = TileCount(flags);
    SetTiles(count, count, 1);
    RefreshState();
    return loaded;
}

bool KrButton::InitFromStripOverlay(KrTiledOverlay& overlay, int flags) {
    if (overlay.GetTileWidth() != overlay.GetImageWidth()) return false;
    styleFlags = flags;
    CopyAttributes(overlay);
    SetTiles(overlay.GetTileCount(), overlay.GetRows(), overlay.GetColumns());
    RefreshState();
    return true;
}

void KrButton::CopyFrom(KrButton& button) {
    styleFlags = button.styleFlags;
    KrTiledOverlay::CopyFrom(button, true);
    RefreshState();
}

int KrButton::CurrentStateIndex() const {
    const int tile = GetCurrentTile();
    return tile >= 0 && tile <= 3 ? tile : 4;
}

bool KrButton::RefreshState() {
    const bool hover = HasHoverHighlight() && inputEnabled && IsMouseOver();
    const bool shown = SetState(hover ? kHover : kNormal);
    checked = 0;
    return shown;
}

void KrButton::SetEnabled(bool on) {
    inputEnabled = on;
    if (HasDisabledLook()) {
        if (on)
            RefreshState();
        else
            SetState(DisabledState(styleFlags));
    } else if (!IsToggle()) {
        // A toggle without a disabled look is left alone, since RefreshState would clear checked
        // and so switch it off.
        RefreshState();
    }
}

void KrButton::Toggle() {
    if (toggleTimer.IsPaused()) return;
    toggleTimer.Restart();
    if (checked == 0) {
        SetState(kPressed);
        checked = 1;
    } else if (checked == 1) {
        RefreshState();
    }
}

void KrButton::PlayOnce(SoundHandle* engineWide) const {
    SoundHandle* sound = ownSound != nullptr ? ownSound : engineWide;
    if (sound != nullptr) sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

bool KrButton::ClickCheck() {
    if (IsToggle()) {
        Toggle();
    } else {
        // The look is refreshed before the limit is checked, so a refused click also leaves the
        // pressed tile. With a limit of 300, a release 200 ms after the last accepted click is
        // refused without restarting the timer, so one at 310 ms counts.
        RefreshState();
        if (clickTimer.IsPaused() || clickTimer.Elapsed() < static_cast<std::uint32_t>(clickRepeatLimit)) return false;
        clickTimer.Restart();
    }
    if (soundOn) PlayOnce(clickSound_);
    return true;
}

void KrButton::HoverUpdate(bool over) {
    if (!inputEnabled) return;
    if (!IsToggle()) {
        if (pressed) {
            SetState(over ? kPressed : kNormal);
        } else if (!over) {
            RefreshState();
        } else if (HasHoverHighlight() && SetState(kHover)) {
            // The hover flag is tested before the tile is set: without a hover look, tile 2 may be
            // the disabled look.
            if (hoverSound_ != nullptr && soundOn) PlayOnce(hoverSound_);
        }
        return;
    }
    // Each on look sits one tile after its off look: the mouse over a toggle that is on gives 2 +
    // 1 = 3.
    if (HasHoverHighlight()) SetState((over ? kHover : kNormal) + (checked == 1 ? 1 : 0));
}

void KrButton::ShowPressedLook() {
    if (!IsToggle())
        SetState(kPressed);
    else if (HasHoverHighlight())
        SetState(checked == 1 ? kToggleOnHover : kHover);
}

void KrButton::RestoreLook() {
    if (!IsToggle())
        RefreshState();
    else if (HasHoverHighlight())
        SetState(checked == 1 ? kPressed : kNormal);
}
