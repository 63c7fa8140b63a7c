#pragma once
// Switches and read-backs of the sound output, for tests and benchmarks.
//
// In manual mode a device opens no audio output: nothing is mixed until
// MixAudio is called, so a test decides exactly when the play cursors move.
// The switches make device or buffer creation fail as a sound card may.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Devices created while manual mode is on never open SDL audio.
void SetManualAudio(bool manual);
bool IsManualAudio();

// Mixes `frames` stereo frames of the device created last (16-bit,
// interleaved); false when no device lives.  Manual mode only: a device
// that plays through SDL mixes on its own.
bool MixAudio(std::int16_t* out, std::uint32_t frames);
bool MixAudio(std::vector<std::int16_t>& out, std::uint32_t frames);
// Frames mixed by the device created last (0 without one).
std::uint64_t AudioFramesMixed();
// Buffers of the device created last that are playing now.
int AudioVoicesPlaying();
// Notification events the buffers of the device created last have set.
std::uint64_t AudioNotificationsFired();

// Called by an audio output after each mix it pulls, on the output's thread
// and outside the mixer's lock, with the frames its device has mixed so far;
// the output writes the mix and pulls the next one only when it returns.
// A test uses it to step an output that runs faster than real time (the
// disk driver) in time with itself and with the threads that refill
// buffers.  nullptr removes it; removal waits for a call in progress.
// Manual mixes (MixAudio) do not call it.
void SetAudioOutputStep(std::function<void(std::uint64_t frames_mixed)> step);

// Buffer creations whose flags contain any of these bits fail with
// DSERR_CONTROLUNAVAIL (0: none fail).
void SetRefusedBufferFlags(std::uint32_t flags);
// DirectSoundCreate fails with DSERR_NODRIVER.
void SetAudioDeviceCreateFails(bool fails);
// Replaces the drivers DirectSoundEnumerate reports after the primary
// driver, as (description, module) pairs; an empty list restores the real ones.
void SetAudioDriversForTesting(std::vector<std::pair<std::string, std::string>> drivers);

// Manual mode (and no failures) for one test.
class ScopedManualAudio {
public:
    ScopedManualAudio() {
        SetManualAudio(true);
        SetRefusedBufferFlags(0);
        SetAudioDeviceCreateFails(false);
    }
    ~ScopedManualAudio() {
        SetManualAudio(false);
        SetRefusedBufferFlags(0);
        SetAudioDeviceCreateFails(false);
        SetAudioDriversForTesting({});
    }
    ScopedManualAudio(const ScopedManualAudio&) = delete;
    ScopedManualAudio& operator=(const ScopedManualAudio&) = delete;
};

}  // namespace platform
