#pragma once
// KrWaveGroup: a named group of sound handles sharing one volume and one
// on/off switch.  The game has two: KrMusicGroup "Music" and KrSoundGroup
// "Sound".  A group joins the sound application's group list when it is
// made; it owns its handles.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/kr_string.h"
#include "sound/sound_handle.h"

class KrWaveGroup {
public:
    KrWaveGroup(const char* name, int default_volume);
    virtual ~KrWaveGroup();
    KrWaveGroup(const KrWaveGroup&) = delete;
    KrWaveGroup& operator=(const KrWaveGroup&) = delete;

    virtual bool IsMusic() const = 0;

    // A new handle loaded with the sound (null when voices is 0).  The handle
    // is returned, and kept, even when the sound could not be loaded.
    SoundHandle* AddSound(const char* name, bool streaming, std::uint32_t voices);
    // Switches every member; switching off stops them.
    void SetEnabled(bool enabled);
    // Applies the volume to every member, only while in the foreground.
    void ApplyVolume();
    void StopAll();
    // Stops and deletes every member.
    void DeleteAll();

    const KrString& Name() const { return name_; }
    // -1 until settings are loaded, then 0..100.
    int Volume() const { return volume_; }
    void SetVolume(int percent) { volume_ = percent; }
    int DefaultVolume() const { return default_volume_; }
    // The volume its sounds get: the group's, or its default while that is unset.
    int VolumeInUse() const;
    void SetDefaultVolume(int percent) { default_volume_ = percent; }
    bool IsEnabled() const { return enabled_; }
    const std::vector<std::unique_ptr<SoundHandle>>& Members() const { return members_; }

private:
    KrString name_;
    std::vector<std::unique_ptr<SoundHandle>> members_;
    int volume_ = -1;
    int default_volume_;
    bool enabled_ = true;
};

class KrMusicGroup : public KrWaveGroup {
public:
    KrMusicGroup() : KrWaveGroup("Music", 70) {}
    bool IsMusic() const override { return true; }
};

class KrSoundGroup : public KrWaveGroup {
public:
    KrSoundGroup() : KrWaveGroup("Sound", 100) {}
    bool IsMusic() const override { return false; }
};
