/*
 * Turns style flags, mouse position and clicks into the tile a button shows, and decides whether a
 * click counts. The Init methods and CopyFrom set the flags and tile grid, then call RefreshState,
 * the common way back to the normal or hover look. ClickCheck sends a toggle through Toggle and a
 * push button through the repeat limit, then plays the sound.
 */
#include "engine/widgets/kr_button.h"

#include "engine/app/orvex_app.h"
#include "platform/input_time.h"
#include "sound/sound_handle.h"

int KrButton::EnabledStateCount(int flags) {
    // Without a hover look a toggle also has just two tiles, off and on.
    if ((flags & kHoverHighlight) == 0) return 2;
    return (flags & kToggle) != 0 ? 4 : 3;
}

int KrButton::TileCount(int flags) { return EnabledStateCount(flags) + ((flags & kDisabledLook) != 0 ? 1 : 0); }

KrButton::KrButton(const std::string& name) : KrTiledOverlay(kBackLayer), name(name) { SetScrollsWithPlane(false); }

void KrButton::Activate(const std::string& newName) {
    if (!newName.empty()) name = newName;
    Enable();
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->SetButtonRegistered(this, true);
    // Called by its qualified name because the button's own Show does nothing.
    KrOverlay::Show();
}

void KrButton::Deactivate() {
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->SetButtonRegistered(this, false);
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
    // A tile as wide as the image means a single column.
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
    // A refresh therefore also turns a toggle off.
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
        // A toggle without a disabled look is left alone here, since a refresh would clear its on
        // state.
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

bool KrButton::ClickCheck() {
    if (IsToggle()) {
        Toggle();
    } else {
        // Comes before the limit test so that a refused click still lets go of the pressed look.
        RefreshState();
        // From when the player clicked: a busy update takes several clicks at once.
        if (!clickTimer.IntervalElapsed(static_cast<std::uint32_t>(clickRepeatLimit), platform::InputAge()))
            return false;
    }
    if (soundOn) {
        SoundHandle* sound = ownSound != nullptr ? ownSound : EngineClickSound();
        if (sound != nullptr) sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    }
    return true;
}
