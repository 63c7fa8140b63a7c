/*
 * Mixes playing voices and fading tails into one interleaved stereo float stream, and sets the
 * events of the play offsets it passed. Mix and MixToInt16 both go through MixVoices, which runs
 * MixVoice and MixTail; these build a Cursor, hand it to the Render instance for the store's
 * format and keep the advanced position. Passed offsets gather in fired_ until SetFiredEvents runs
 * as the final step. The Mixer methods here do not lock, so the caller must hold Mutex() around
 * them.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {
namespace {

constexpr std::uint64_t kOne = 1ull << 32;

// One frame of a store as float left and right (mono: both the same).
template <int Bits, int Channels>
inline void ReadFrame(const std::uint8_t* bytes, std::uint32_t frame, float& left, float& right) {
    // The 16-bit samples are signed and little-endian, so bytes 00 80 (hex) give -1.0; the 8-bit
    // ones are unsigned around 128, so 0 gives -1.0 and 255 about 0.992.
    if constexpr (Bits == 16) {
        const std::uint8_t* p = bytes + static_cast<std::size_t>(frame) * Channels * 2;
        left = static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) * (1.0f / 32768.0f);
        right = Channels == 2 ? static_cast<float>(static_cast<std::int16_t>(p[2] | p[3] << 8)) * (1.0f / 32768.0f)
                              : left;
    } else {
        const std::uint8_t* p = bytes + static_cast<std::size_t>(frame) * Channels;
        left = (static_cast<float>(p[0]) - 128.0f) * (1.0f / 128.0f);
        right = Channels == 2 ? (static_cast<float>(p[1]) - 128.0f) * (1.0f / 128.0f) : left;
    }
}

// Returns the target itself once it is within one step, so a ramp ends on the exact value and
// Render can compare gains with ==. Going from 0 to 1 takes 256 frames.
inline float Approach(float current, float target) {
    const float d = target - current;
    if (d > kGainRampPerFrame) return current + kGainRampPerFrame;
    if (d < -kGainRampPerFrame) return current - kGainRampPerFrame;
    return target;
}

// The rendering state of one voice or tail during a mix.
struct Cursor {
    const std::uint8_t* bytes;
    std::uint32_t frames;  // in the store
    std::uint64_t position;
    std::uint64_t step;
    bool looping;
    float gain_left;
    float gain_right;
};

// Renders up to `count` output frames; returns the frames rendered, fewer
// when a voice that does not loop reaches its end (it then sits at its end).
// With a fade, the gains go to 0 by fade_step per frame instead of towards
// the targets.
template <int Bits, int Channels>
std::uint32_t Render(Cursor& c, float* out, std::uint32_t count, float target_left, float target_right) {
    // The store must hold at least one frame, or frames - 1 would wrap round and the modulo below
    // would divide by zero; MixVoice and AddTail turn empty stores away.
    const std::uint64_t end = static_cast<std::uint64_t>(c.frames) << 32;
    const std::uint64_t last = static_cast<std::uint64_t>(c.frames - 1) << 32;
    std::uint32_t done = 0;
    float gl = c.gain_left, gr = c.gain_right;
    while (done < count) {
        if (c.position >= end) {
            if (!c.looping) break;
            c.position %= end;
        }
        // Frames whose right neighbour lies inside the store: the fast path.
        std::uint32_t run = 0;
        if (c.position < last) {
            // Counts the steps that start before the last frame, rounded up. With 10 frames,
            // position 0 and a step of 2, room is 5: positions 0, 2, 4, 6 and 8, each with a right
            // neighbour. The step must not be 0; StepFor gives more than 0 for an hz of 1 or more.
            const std::uint64_t room = (last - c.position + c.step - 1) / c.step;
            run = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, count - done));
        }
        if (run > 0) {
            float* o = out + static_cast<std::size_t>(done) * 2;
            std::uint64_t pos = c.position;
            const bool steady = gl == target_left && gr == target_right;
            for (std::uint32_t i = 0; i < run; ++i) {
                const std::uint32_t idx = static_cast<std::uint32_t>(pos >> 32);
                const float frac = static_cast<float>(static_cast<std::uint32_t>(pos)) * (1.0f / 4294967296.0f);
                float l0, r0, l1, r1;
                ReadFrame<Bits, Channels>(c.bytes, idx, l0, r0);
                ReadFrame<Bits, Channels>(c.bytes, idx + 1, l1, r1);
                if (!steady) {
                    gl = Approach(gl, target_left);
                    gr = Approach(gr, target_right);
                }
                o[2 * i] += (l0 + (l1 - l0) * frac) * gl;
                o[2 * i + 1] += (r0 + (r1 - r0) * frac) * gr;
                pos += c.step;
            }
            c.position = pos;
            done += run;
            continue;
        }
        // The last frame: its neighbour is the first frame when looping,
        // else the frame itself.
        const std::uint32_t idx = static_cast<std::uint32_t>(c.position >> 32);
        const float frac = static_cast<float>(static_cast<std::uint32_t>(c.position)) * (1.0f / 4294967296.0f);
        float l0, r0, l1, r1;
        ReadFrame<Bits, Channels>(c.bytes, idx, l0, r0);
        if (c.looping) {
            ReadFrame<Bits, Channels>(c.bytes, 0, l1, r1);
        } else {
            l1 = l0;
            r1 = r0;
        }
        gl = Approach(gl, target_left);
        gr = Approach(gr, target_right);
        out[2 * done] += (l0 + (l1 - l0) * frac) * gl;
        out[2 * done + 1] += (r0 + (r1 - r0) * frac) * gr;
        c.position += c.step;
        ++done;
    }
    c.gain_left = gl;
    c.gain_right = gr;
    return done;
}

std::uint32_t RenderAny(const WAVEFORMATEX& f, Cursor& c, float* out, std::uint32_t count, float tl, float tr) {
    if (f.wBitsPerSample == 16) {
        return f.nChannels == 2 ? Render<16, 2>(c, out, count, tl, tr) : Render<16, 1>(c, out, count, tl, tr);
    }
    return f.nChannels == 2 ? Render<8, 2>(c, out, count, tl, tr) : Render<8, 1>(c, out, count, tl, tr);
}

}  // namespace

// The gain is 10^(volume/2000): -2000 gives 0.1 and -600 about 0.5. Volumes above 0 are held at 1,
// so they do not amplify.
float VolumeGain(std::int32_t volume) {
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    if (volume >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void PanGains(std::int32_t pan, float& left, float& right) {
    left = pan > 0 ? VolumeGain(-pan) : 1.0f;
    right = pan < 0 ? VolumeGain(pan) : 1.0f;
}

// Store frames to advance per output frame: 22050 gives 1 << 31, half a frame. The shift needs 64
// bits, as a 32-bit value would lose its high bits.
std::uint64_t StepFor(std::uint32_t hz) { return (static_cast<std::uint64_t>(hz) << 32) / kMixRate; }

int Mixer::PlayingCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice* v) { return v->playing; }));
}

void Mixer::Add(Voice* voice) { voices_.push_back(voice); }

void Mixer::Remove(Voice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

// Copies the position and current gains and shares the store, so the tail plays on even if the
// voice is rewound or destroyed. A fresh voice gets no tail, as its gains are about to restart
// from 0, nor does one already silent.
void Mixer::AddTail(const Voice& voice) {
    if (!voice.store || voice.store->frames == 0 || voice.fresh) return;
    if (voice.gain_left == 0.0f && voice.gain_right == 0.0f) return;
    const std::uint32_t hz = voice.frequency ? voice.frequency : voice.store->format.nSamplesPerSec;
    tails_.push_back(Tail{voice.store, voice.position, StepFor(hz), voice.looping, voice.gain_left, voice.gain_right,
                          kTailFrames});
}

void Mixer::MixVoice(Voice& voice, float* out, std::uint32_t frames, bool muted) {
    SampleStore& store = *voice.store;
    if (store.frames == 0) {
        voice.playing = false;
        return;
    }
    float target_left = 0.0f, target_right = 0.0f;
    // Muting sets the targets to 0 rather than skipping the render, so the sound fades out while
    // position and notifications carry on.
    if (!muted) {
        float pan_left, pan_right;
        PanGains(voice.pan, pan_left, pan_right);
        const float gain = VolumeGain(voice.volume);
        target_left = gain * pan_left;
        target_right = gain * pan_right;
    }
    if (voice.fresh) {
        voice.gain_left = voice.gain_right = 0.0f;
        voice.fresh = false;
    }
    const std::uint32_t hz = voice.frequency ? voice.frequency : store.format.nSamplesPerSec;
    Cursor c{store.bytes.data(), store.frames, voice.position, StepFor(hz), voice.looping,
             voice.gain_left, voice.gain_right};
    const std::uint64_t start = voice.position;
    const std::uint32_t done = RenderAny(store.format, c, out, frames, target_left, target_right);

    // Notifications for every offset the play cursor passed.
    if (!voice.notifies.empty()) {
        const std::uint64_t start_frame = start >> 32;
        // Worked out from the frames rendered because c.position may have wrapped. The end frame
        // itself is not counted as passed; the next mix starts with it.
        const std::uint64_t end_frame = start_frame + ((static_cast<std::uint64_t>(done) * c.step +
                                                        (start & 0xFFFFFFFFu)) >> 32);
        for (const Voice::Notify& n : voice.notifies) {
            // Distance ahead of the start frame, going round the loop: in a 1000-frame store from
            // frame 900, an offset of 50 is 150 ahead and fires once end_frame exceeds 1050. An
            // offset passed several times in one mix fires a single time.
            const std::uint64_t phase = (n.frame + store.frames - start_frame % store.frames) % store.frames;
            if (start_frame + phase < end_frame) {
                fired_.push_back(n.event);
                ++voice.notifications_fired;
            }
        }
    }
    voice.gain_left = c.gain_left;
    voice.gain_right = c.gain_right;
    if (done < frames) {  // reached the end without looping
        voice.playing = false;
        voice.position = 0;
        voice.fresh = true;
    } else {
        voice.position = c.position % (static_cast<std::uint64_t>(store.frames) << 32);
    }
}

bool Mixer::MixTail(Tail& tail, float* out, std::uint32_t frames) {
    const std::uint32_t count = std::min(frames, tail.frames_left);
    // The gains fall linearly to 0 over the frames left.
    float* o = out;
    Cursor c{tail.store->bytes.data(), tail.store->frames, tail.position, tail.step, tail.looping, 0.0f, 0.0f};
    std::uint32_t i = 0;
    for (; i < count; ++i) {
        // The fade carries on across mixes: it starts at 256/256, and after a mix of 100 frames
        // the next one begins at 156/256, about 0.61.
        const float fade = static_cast<float>(tail.frames_left - i) / static_cast<float>(kTailFrames);
        // Gain 1 with target 1 makes Render give the bare sample, so the tail's own gains and the
        // fade can be applied below.
        c.gain_left = c.gain_right = 1.0f;
        float frame[2] = {0.0f, 0.0f};
        if (RenderAny(tail.store->format, c, frame, 1, 1.0f, 1.0f) == 0) break;
        o[2 * i] += frame[0] * tail.gain_left * fade;
        o[2 * i + 1] += frame[1] * tail.gain_right * fade;
    }
    tail.position = c.position;
    tail.frames_left -= i;
    // False drops the tail: either its fade is over or a store that does not loop ran out.
    return tail.frames_left > 0 && i == count;
}

void Mixer::MixVoices(float* out, std::uint32_t frames, bool muted) {
    for (Voice* voice : voices_) {
        if (voice->playing) MixVoice(*voice, out, frames, muted);
    }
    std::erase_if(tails_, [&](Tail& tail) { return !MixTail(tail, out, frames); });
    frames_mixed_ += frames;
}

void Mixer::SetFiredEvents() {
    notifications_fired_ += fired_.size();
    for (Handle event : fired_) SetEvent(event);
    fired_.clear();
}

void Mixer::Mix(float* out, std::uint32_t frames, bool muted) {
    MixVoices(out, frames, muted);
    SetFiredEvents();
}

// Calls MixVoices rather than Mix so that the events are set after the 16-bit output is written,
// and a thread they wake finds it complete.
void Mixer::MixToInt16(std::int16_t* out, std::uint32_t frames, bool muted) {
    scratch_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    MixVoices(scratch_.data(), frames, muted);
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        // Clipped to full scale, then rounded half away from zero.
        const float v = std::clamp(scratch_[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<std::int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
    }
    SetFiredEvents();
}

}  // namespace platform::audio
