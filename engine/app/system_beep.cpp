/*
 * Turns a beep request into a click played through the application's sound group. The handle is
 * added on demand and kept for later beeps. The counters, the handle and the installed beep are
 * plain globals without a lock, so calls belong on one thread.
 */
#include "engine/app/system_beep.h"

#include <cstring>
#include <memory>

#include "sound/sound_enabled_app.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "sound/wave_group.h"

namespace {

SystemBeep g_defaultBeep;
SystemBeep* g_beep = nullptr;
int g_played = 0;
int g_silent = 0;
// The click's handle, owned by the group it was added to.
SoundHandle* g_click = nullptr;

KrWaveGroup* SoundGroup() {
    KrSoundEnabledApp* app = KrSoundEnabledApp::Instance();
    if (app == nullptr) return nullptr;
    for (KrWaveGroup* group : app->Groups()) {
        if (!group->IsMusic() && std::strcmp(group->Name().c_str(), "Sound") == 0) return group;
    }
    return nullptr;
}

// Compares addresses only and never dereferences handle, so a pointer to a sound the group has
// dropped may be passed.
bool IsMember(const KrWaveGroup& group, const SoundHandle* handle) {
    for (const auto& member : group.Members()) {
        if (member.get() == handle) return true;
    }
    return false;
}

}  // namespace

void SystemBeep::Beep() {
    KrWaveGroup* group = SoundOn ? SoundGroup() : nullptr;
    if (group == nullptr || !group->IsEnabled()) {
        ++g_silent;
        return;
    }
    // The group may have let its sounds go since the last beep.
    if (g_click == nullptr || !IsMember(*group, g_click)) g_click = group->AddSound(kBeepSound, false, 1);
    // A handle without a sound, or a Play that returns false, counts as silent.
    const bool played = g_click != nullptr && g_click->GetSound() != nullptr &&
                        g_click->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    ++(played ? g_played : g_silent);
}

void KrSystemBeep() { (g_beep != nullptr ? g_beep : &g_defaultBeep)->Beep(); }

void SetSystemBeep(SystemBeep* beep) { g_beep = beep; }

int PlayedBeepCount() { return g_played; }
int SilentBeepCount() { return g_silent; }
