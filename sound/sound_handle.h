#pragma once
// SoundHandle: what game code holds for one sound.  It owns the sound (a set
// of voices or a stream) and carries an enabled flag and a remembered
// volume; every play, stop, fade and volume command goes through it.
//
// While the program is in the background (sound_state.h) commands are held
// back: looping plays, stops, volume changes and fade-ins are queued and
// replayed, a second after the window returns, in order; one-shot plays are
// dropped.  The queue and the list of streamed handles are created with the
// first handle and go with the last one, which also releases the sound
// device.  A handle that goes takes its own queued commands with it.
// Handles are used on the main thread.

#include <cstdint>
#include <memory>

#include "sound/direct_sound.h"

class SoundHandle {
public:
    // A volume that means "keep the current one", a pan that means the same.
    static constexpr std::int32_t kKeepVolume = 1;
    static constexpr std::int32_t kKeepPan = 10001;
    static constexpr std::uint32_t kReplayDelayMs = 1000;

    SoundHandle();
    ~SoundHandle();
    SoundHandle(const SoundHandle&) = delete;
    SoundHandle& operator=(const SoundHandle&) = delete;

    // Replaces any sound with the named one: relative names under the sound
    // folder, ".WAV" added to a name without a dot.  Only Ogg files stream.
    bool Load(const char* name, bool streaming, std::uint32_t voices);
    // volume in hundredths of a decibel (kKeepVolume keeps it), pan -10000..10000
    // (others keep it).
    bool Play(std::int32_t volume, std::int32_t pan, bool loop);
    bool RestartLoop();
    bool Stop();
    bool FadeIn(std::uint32_t ms);
    bool FadeOut(std::uint32_t ms);
    // 0 (the file's own rate) or 100..100000.
    bool SetFrequency(std::uint32_t hz);
    // Back to the file's own rate; rate receives it (-1 when unreadable).
    bool ResetFrequency(std::int32_t* rate = nullptr);
    // A fraction 0..1 of full volume, through the perceptual curve.
    bool SetVolume(double fraction);

    // The engine calls this when its window gains or loses the foreground.
    static void OnFocusChange(bool has_focus);

    void SetSound(std::unique_ptr<CDirectSound> sound) { sound_ = std::move(sound); }
    CDirectSound* GetSound() const { return sound_.get(); }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    std::int32_t StoredVolume() const { return stored_volume_; }

    // Live handles, and commands waiting for the window (for tests).
    static int LiveCount();
    static int QueuedCount();
    static int QueuedCount(const SoundHandle* handle);

private:
    std::unique_ptr<CDirectSound> sound_;
    std::int32_t stored_volume_ = kKeepVolume;
    bool enabled_ = true;
};
