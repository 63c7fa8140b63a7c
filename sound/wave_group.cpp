/*
 * Keeps a set of sound handles in step with one volume and one switch. AddSound gives a new handle
 * the current state, and SetEnabled and ApplyVolume pass later changes on to the members. Groups
 * register with the application if one exists.
 */
#include "sound/wave_group.h"

#include "sound/sound_enabled_app.h"
#include "sound/sound_state.h"

KrWaveGroup::KrWaveGroup(const char* name, int default_volume) : name_(name), default_volume_(default_volume) {
    if (KrSoundEnabledApp* app = KrSoundEnabledApp::Instance()) app->AddGroup(this);
}

KrWaveGroup::~KrWaveGroup() {
    if (KrSoundEnabledApp* app = KrSoundEnabledApp::Instance()) app->RemoveGroup(this);
}

int KrWaveGroup::VolumeInUse() const {
    // An unset volume of -1 falls through to the default: 70 there gives handles 0.7.
    if (volume_ >= 0 && volume_ <= 100) return volume_;
    return default_volume_ >= 0 && default_volume_ <= 100 ? default_volume_ : 100;
}

SoundHandle* KrWaveGroup::AddSound(const char* name, bool streaming, std::uint32_t voices) {
    if (voices == 0) return nullptr;
    auto handle = std::make_unique<SoundHandle>();
    handle->Load(name, streaming, voices);
    handle->SetVolume(VolumeInUse() / 100.0);
    if (!enabled_ && SoundOn && handle->IsEnabled()) handle->Stop();
    handle->SetEnabled(enabled_);
    members_.push_back(std::move(handle));
    return members_.back().get();
}

void KrWaveGroup::SetEnabled(bool enabled) {
    enabled_ = enabled;
    for (auto& member : members_) {
        // Stopping must precede SetEnabled, since the test needs the member's old state.
        if (!enabled && SoundOn && member->IsEnabled()) member->Stop();
        member->SetEnabled(enabled);
    }
}

void KrWaveGroup::ApplyVolume() {
    if (IsSoundInBackground()) return;
    for (auto& member : members_) member->SetVolume(VolumeInUse() / 100.0);
}

void KrWaveGroup::StopAll() {
    for (auto& member : members_) {
        if (SoundOn && member->IsEnabled()) member->Stop();
    }
}

void KrWaveGroup::DeleteAll() {
    StopAll();
    // Pointers returned by AddSound dangle from here on.
    members_.clear();
}
