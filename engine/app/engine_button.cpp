/*
 * Gives each button a serial number, plays its hover sound and holds the click and hover sounds
 * that buttons share.
 */
#include "engine/app/engine_button.h"

#include <atomic>

#include "engine/app/widget_host.h"
#include "sound/sound_handle.h"

namespace {

// Atomic, so buttons built on different threads do not draw the same serial; the first gets 1.
std::atomic<std::uint32_t> g_next_serial{1};
SoundHandle* g_click_sound = nullptr;
SoundHandle* g_hover_sound = nullptr;

}  // namespace

EngineButton::EngineButton() : serial_(g_next_serial.fetch_add(1)) {}

EngineButton::~EngineButton() {
    if (EngineWidgetHost* host = GetWidgetHost()) host->ForgetButton(this);
}

void EngineButton::PlayHoverSound() {
    if (g_hover_sound == nullptr || !soundOn) return;
    // The button's own sound replaces the shared one, but the check above lets it play only while
    // a shared one is set.
    SoundHandle* sound = ownSound != nullptr ? ownSound : g_hover_sound;
    sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

SoundHandle* EngineClickSound() { return g_click_sound; }
SoundHandle* EngineHoverSound() { return g_hover_sound; }
void SetEngineClickSound(SoundHandle* sound) { g_click_sound = sound; }
void SetEngineHoverSound(SoundHandle* sound) { g_hover_sound = sound; }
