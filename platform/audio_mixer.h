#pragma once
// The software mixer behind the sound-output interface (dsound.h).
//
// Each voice reads a shared sample store (PCM, 8 or 16-bit, mono or stereo)
// at its own rate, stepping a 32.32 fixed-point position with linear
// interpolation, and adds itself to a float stereo mix at kMixRate with its
// volume and pan gains.  Gains move towards their targets by at most
// kGainRampPerFrame a frame, so starts, stops and volume changes never
// click; a stopped voice fades out on a tail of its own while its position
// stays where it stopped.  The 16-bit output clips the mix at full scale.
//
// Every call takes the mixer's mutex; the mixer never takes another lock
// while holding it except the kernel's event lock (notifications), so
// callers may hold their own locks around mixer calls.  A mix sets the
// events of the notifications it passed as its last step, so that a thread
// they wake finds the mix all but done rather than waiting on its mutex.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound.h"

namespace platform::audio {

inline constexpr std::uint32_t kMixRate = 44100;
inline constexpr float kGainRampPerFrame = 1.0f / 256.0f;  // 0 to full in about 6 ms
inline constexpr std::uint32_t kTailFrames = 256;

// Gain of a volume in hundredths of a decibel (-10000 is silence).
float VolumeGain(std::int32_t volume);
// Left and right gains of a pan: a positive pan lowers the left side by pan
// hundredths of a decibel, a negative one the right side.
void PanGains(std::int32_t pan, float& left, float& right);

// PCM bytes shared by a buffer and its duplicates.
struct SampleStore {
    std::vector<std::uint8_t> bytes;
    WAVEFORMATEX format;
    std::uint32_t frames = 0;
};

// The mixer-side state of one buffer.  Fields are read and written under
// the mixer's mutex only.
struct Voice {
    std::shared_ptr<SampleStore> store;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::uint32_t frequency = 0;  // 0: the store's own rate
    std::uint64_t position = 0;   // frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    bool fresh = true;  // gains start from 0 at the next mix
    float gain_left = 0.0f;
    float gain_right = 0.0f;
    struct Notify {
        std::uint32_t frame;
        Handle event;
    };
    std::vector<Notify> notifies;
    std::uint64_t notifications_fired = 0;
};

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::mutex& Mutex() { return mutex_; }

    // Voices are owned by their buffers and joined while they live.
    void Add(Voice* voice);
    void Remove(Voice* voice);
    // Starts a fade-out tail of the voice as it sounds now (mutex held).
    void AddTail(const Voice& voice);

    // Adds `frames` stereo frames (interleaved) into out, which the caller
    // has cleared; muted mixes still advance every voice.
    void Mix(float* out, std::uint32_t frames, bool muted);
    // Mix into a cleared buffer, then clip to 16-bit.
    void MixToInt16(std::int16_t* out, std::uint32_t frames, bool muted);

    std::uint64_t FramesMixed() const { return frames_mixed_; }
    // Notification events set so far, over every voice.
    std::uint64_t NotificationsFired() const { return notifications_fired_; }
    int PlayingCount() const;

private:
    struct Tail {
        std::shared_ptr<SampleStore> store;
        std::uint64_t position;
        std::uint64_t step;
        bool looping;
        float gain_left;
        float gain_right;
        std::uint32_t frames_left;
    };

    // The voices and tails into out; the notifications passed go to fired_.
    void MixVoices(float* out, std::uint32_t frames, bool muted);
    void SetFiredEvents();
    void MixVoice(Voice& voice, float* out, std::uint32_t frames, bool muted);
    bool MixTail(Tail& tail, float* out, std::uint32_t frames);

    std::mutex mutex_;
    std::vector<Voice*> voices_;
    std::vector<Tail> tails_;
    std::vector<float> scratch_;
    std::vector<Handle> fired_;
    std::uint64_t frames_mixed_ = 0;
    std::uint64_t notifications_fired_ = 0;
};

// The 32.32 step of a voice playing at hz.
std::uint64_t StepFor(std::uint32_t hz);

}  // namespace platform::audio
