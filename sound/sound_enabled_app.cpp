/*
 * Connects the sound device, the wave groups and the MIDI player to the application's start,
 * settings and close. Start-up lists the drivers and tries to open the device, and succeeds either
 * way. Settings follow one of two routes, chosen by UseSimpleSoundSettings: per-group values, or
 * the global SoundOn, SoundPercent and MidiMusic state. The setters take the same branch and
 * change the live state; nothing reaches the registry from them until SaveSoundSettings is called.
 */
#include "sound/sound_enabled_app.h"

#include <algorithm>

#include "foundation/files/path.h"
#include "platform/dsound.h"
#include "sound/midi_music.h"
#include "sound/sound_device.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "sound/wave_group.h"

namespace {

// Unsigned, so one comparison also rejects negative values cast by the callers: -1 becomes
// 4294967295.
bool InRange(std::uint32_t percent) { return percent <= 100; }

}  // namespace

KrSoundEnabledApp::KrSoundEnabledApp(const char* title) : KrWinApp(title) {}

KrSoundEnabledApp::~KrSoundEnabledApp() = default;

// Null when there is no application object or when it isn't a KrSoundEnabledApp.
KrSoundEnabledApp* KrSoundEnabledApp::Instance() { return dynamic_cast<KrSoundEnabledApp*>(KrWinApp::Instance()); }

void KrSoundEnabledApp::EnumerateAudioDrivers() {
    // Cleared first so that a repeated call doesn't list the drivers twice.
    audioDrivers.clear();
    DirectSoundEnumerate(
        [](const GUID*, const char* description, const char* module, void* context) {
            // Entries lacking a description or a module name are skipped, so every listed driver
            // reads "description (module)".
            if (description != nullptr && module != nullptr && *description != '\0' && *module != '\0') {
                static_cast<std::vector<std::string>*>(context)->push_back(std::string(description) + " (" +
                                                                           module + ")");
            }
            // True asks for the next driver; false would end the enumeration.
            return true;
        },
        &audioDrivers);
}

bool KrSoundEnabledApp::CreateSoundDeviceOnMainWindow() {
    const HRESULT result = CreateSoundDevice(GetMainWindow());
    if (GetSoundDevice() != nullptr) return true;
    // A player without a sound card still plays: every sound handle stays
    // silent without a device.  Said once, not at every retry.
    if (!silenceReported_) {
        silenceReported_ = true;
        DebugTrace("No sound device (error 0x%08X): the game runs silent.\n", static_cast<unsigned>(result));
    }
    return false;
}

int KrSoundEnabledApp::InitKrApp() {
    EnumerateAudioDrivers();
    CreateSoundDeviceOnMainWindow();  // without a device the game runs silent
    return 1;
}

void KrSoundEnabledApp::Shutdown() {
    // The groups' sounds are deleted before the live handles are counted below. Counting first
    // would include sounds about to go and could keep the device open.
    for (KrWaveGroup* group : groups) group->DeleteAll();
    MidiMusic::Enable(false);
    if (SoundHandle::LiveCount() == 0) ReleaseSoundDevice();
}

void KrSoundEnabledApp::AppendDiagnostics(std::string& text) {
    if (audioDrivers.size() == 1) {
        text += "Audio driver: " + audioDrivers[0] + "\n\n";
    } else if (audioDrivers.size() > 1) {
        text += "Detected audio drivers: \n" + audioDrivers[0] + "\n\n";
    } else {
        text += "No Audio Driver detected!!!\n\n";
    }
    KrWinApp::AppendDiagnostics(text);
}

KrString KrSoundEnabledApp::ResolveSoundPath(const char* name) {
    if (name == nullptr) return KrString();
    if (Path::IsRelative(name)) return GetRootDir() + "Sounds\\" + name;
    return KrString(name);
}

void KrSoundEnabledApp::RemoveGroup(KrWaveGroup* group) {
    // Removes the pointer without deleting the group and keeps the order of the others. A group
    // that isn't listed changes nothing.
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
}

KrWaveGroup* KrSoundEnabledApp::FirstGroup(const char* name) const {
    for (KrWaveGroup* group : groups) {
        if (group->Name() == name) return group;
    }
    return nullptr;
}

void KrSoundEnabledApp::LoadSoundSettings() {
    if (UseSimpleSoundSettings()) {
        LoadSimpleSettings();
        return;
    }
    for (KrWaveGroup* group : groups) {
        bool enabled = true;
        ReadBoolOrDefault(enabled, ("Enable" + group->Name()).c_str(), true);
        const std::string volume_name = group->Name() + "Volume";
        // A group default outside 0..100 is itself replaced by 100, so the fallback is in range.
        const int fallback = InRange(static_cast<std::uint32_t>(group->DefaultVolume())) ? group->DefaultVolume() : 100;
        std::uint32_t volume = 0;
        // A missing value is written back, so the registry then holds the volume in use. A stored
        // value that is out of range, such as 250, stays in the registry while the group gets the
        // fallback.
        if (!ReadDword(volume_name.c_str(), volume)) {
            volume = static_cast<std::uint32_t>(fallback);
            WriteDword(volume, volume_name.c_str());
        }
        group->SetEnabled(enabled);
        group->SetVolume(InRange(volume) ? static_cast<int>(volume) : fallback);
        group->ApplyVolume();
    }
}

void KrSoundEnabledApp::SaveSoundSettings() {
    if (UseSimpleSoundSettings()) {
        SaveSimpleSettings();
        return;
    }
    for (KrWaveGroup* group : groups) {
        WriteDword(group->IsEnabled() ? 1 : 0, ("Enable" + group->Name()).c_str());
        const int volume = group->Volume();
        // An out-of-range volume is saved as 100, not as the group's default that loading would
        // use.
        WriteDword(InRange(static_cast<std::uint32_t>(volume)) ? static_cast<std::uint32_t>(volume) : 100,
                   (group->Name() + "Volume").c_str());
    }
}

void KrSoundEnabledApp::LoadSimpleSettings() {
    bool music = true, sound = true;
    ReadBoolOrDefault(music, "EnableMusic", true);
    ReadBoolOrDefault(sound, "EnableSound", true);
    // Reads a percent, storing the fallback when the value is absent. The range isn't checked
    // here; the callers below do that.
    const auto read_percent = [this](const char* name, std::uint32_t fallback) {
        std::uint32_t value = 0;
        if (!ReadDword(name, value)) {
            value = fallback;
            WriteDword(value, name);
        }
        return value;
    };
    const std::uint32_t music_volume = read_percent("MusicVolume", 70);
    const std::uint32_t sound_volume = read_percent("SoundVolume", 100);
    MidiMusic::Enable(music);
    SoundOn = sound;
    // An out-of-range value is ignored and the current volume stays: a stored 150 leaves the
    // player at whatever it had, not at the fallback 70.
    if (InRange(music_volume)) MidiMusic::SetVolume(static_cast<int>(music_volume));
    if (InRange(sound_volume)) SoundPercent = static_cast<int>(sound_volume);
}

void KrSoundEnabledApp::SaveSimpleSettings() {
    WriteDword(MidiMusic::IsEnabled() ? 1 : 0, "EnableMusic");
    WriteDword(SoundOn ? 1 : 0, "EnableSound");
    WriteDword(static_cast<std::uint32_t>(MidiMusic::GetVolume()), "MusicVolume");
    WriteDword(static_cast<std::uint32_t>(SoundPercent), "SoundVolume");
}

void KrSoundEnabledApp::SetMusicEnabled(bool enabled) {
    if (UseSimpleSoundSettings()) {
        MidiMusic::Enable(enabled);
    } else if (KrWaveGroup* music = FirstGroup("Music")) {
        music->SetEnabled(enabled);
    }
}

void KrSoundEnabledApp::SetSoundEnabled(bool enabled) {
    if (UseSimpleSoundSettings()) {
        SoundOn = enabled;
        return;
    }
    // Switches every group named "Sound", whereas SetSoundVolume changes the first one.
    for (KrWaveGroup* group : groups) {
        if (group->Name() == "Sound") group->SetEnabled(enabled);
    }
}

void KrSoundEnabledApp::SetMusicVolume(int percent) {
    // Out-of-range values are dropped, not clamped: 101 leaves the old volume in place.
    if (percent < 0 || percent > 100) return;
    if (UseSimpleSoundSettings()) {
        MidiMusic::SetVolume(percent);
    } else if (KrWaveGroup* music = FirstGroup("Music")) {
        music->SetVolume(percent);
        // SetVolume is followed by ApplyVolume here as in LoadSoundSettings; keep the pair
        // together.
        music->ApplyVolume();
    }
}

void KrSoundEnabledApp::SetSoundVolume(int percent) {
    if (percent < 0 || percent > 100) return;
    if (UseSimpleSoundSettings()) {
        SoundPercent = percent;
    } else if (KrWaveGroup* sound = FirstGroup("Sound")) {
        sound->SetVolume(percent);
        sound->ApplyVolume();
    }
}

// Clears the same switches that the simple settings save, so a later SaveSoundSettings in that
// mode stores EnableMusic and EnableSound as 0. The volumes are left alone, and the groups are
// stopped without a call to SetEnabled.
void KrSoundEnabledApp::SilenceAll() {
    for (KrWaveGroup* group : groups) group->StopAll();
    SoundOn = false;
    MidiMusic::StopAll();
    MidiMusic::Enable(false);
}
