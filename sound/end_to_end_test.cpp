// Plays a WAV effect and a streamed Ogg song through the whole sound stack
// into SDL's disk audio driver, and checks what was written.
//
// The disk driver writes far faster than real time, so the test steps it:
// after each mix the output waits until the stream's worker has handled
// what that mix passed, and it runs on only as far as the test lets it.
// Positions in the file are then known to the frame, whatever the load.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/dsound_config.h"
#include "platform/testing/scoped_env.h"
#include "sound/sound_device.h"
#include "sound/sound_handle.h"
#include "sound/streaming_sound.h"
#include "sound/testing/sound_fixtures.h"

namespace {

using sound_testing::Peak;

constexpr std::uint64_t kRate = 44100;

std::uint64_t Frames(std::uint64_t ms) { return ms * kRate / 1000; }

// Time as the audio output has mixed it, so the fades follow the samples.
class AudioClock : public platform::ClockSource {
public:
    std::uint32_t Now() override { return static_cast<std::uint32_t>(platform::AudioFramesMixed() * 1000 / kRate); }
    // Nothing here sleeps on this clock while the output is held.
    void Sleep(std::uint32_t) override {}
};

// Holds the audio output after each mix until the followed stream's worker
// is idle and the test has let the output run that far.
class OutputStepper {
public:
    OutputStepper() {
        platform::SetAudioOutputStep([this](std::uint64_t mixed) { AfterMix(mixed); });
    }
    ~OutputStepper() {
        Release();
        platform::SetAudioOutputStep(nullptr);
    }
    OutputStepper(const OutputStepper&) = delete;
    OutputStepper& operator=(const OutputStepper&) = delete;

    // Lets the output mix until `frames` (or the mix that passes it) and
    // waits until it has: false when it does not get there.
    bool RunTo(std::uint64_t frames) {
        std::unique_lock<std::mutex> hold(mutex_);
        allowed_ = frames;
        changed_.notify_all();
        return changed_.wait_for(hold, kGiveUp, [&] { return mixed_ >= frames; });
    }
    // Frames mixed when the output was last held.
    std::uint64_t Mixed() {
        std::lock_guard<std::mutex> hold(mutex_);
        return mixed_;
    }
    // The stream whose worker each mix waits for (nullptr: none).
    void Follow(CStreamingSound* stream) {
        std::lock_guard<std::mutex> hold(mutex_);
        stream_ = stream;
    }
    // Lets the output run freely (it is closed after this).
    void Release() {
        std::lock_guard<std::mutex> hold(mutex_);
        stream_ = nullptr;
        allowed_ = UINT64_MAX;
        changed_.notify_all();
    }

private:
    static constexpr std::chrono::seconds kGiveUp{30};

    // On the output's thread.
    void AfterMix(std::uint64_t mixed) {
        std::unique_lock<std::mutex> hold(mutex_);
        const auto give_up = std::chrono::steady_clock::now() + kGiveUp;
        while (stream_ != nullptr && stream_->WorkerRunning() &&
               stream_->RefillCount() < platform::AudioNotificationsFired() &&
               std::chrono::steady_clock::now() < give_up) {
            changed_.wait_for(hold, std::chrono::microseconds(200));
        }
        mixed_ = mixed;
        changed_.notify_all();
        changed_.wait_until(hold, give_up, [&] { return mixed_ < allowed_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    CStreamingSound* stream_ = nullptr;
    std::uint64_t allowed_ = 0;
    std::uint64_t mixed_ = 0;
};

// Lets the output run when a scope ends, so that closing it never waits on
// the stepper (also when a check fails half-way).
class ReleaseAtExit {
public:
    explicit ReleaseAtExit(OutputStepper& stepper) : stepper_(stepper) {}
    ~ReleaseAtExit() { stepper_.Release(); }
    ReleaseAtExit(const ReleaseAtExit&) = delete;
    ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;

private:
    OutputStepper& stepper_;
};

std::vector<std::int16_t> ReadRaw(const std::string& path) {
    const std::string bytes = kr_testing::TempDir::Read(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::size_t FirstSound(const std::vector<std::int16_t>& out, std::size_t from_frame) {
    for (std::size_t i = from_frame; i < out.size() / 2; ++i) {
        if (std::abs(out[2 * i]) > 500) return i;
    }
    return out.size() / 2;
}

TEST(SoundEndToEndTest, AnEffectAndAFadingSongReachTheDiskDriver) {
    kr_testing::TempDir dir;
    const std::string raw = dir / "out.raw";
    kr_testing::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    kr_testing::ScopedEnv file("SDL_DISKAUDIOFILE", raw.c_str());
    kr_testing::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    const std::string wav = dir.Write(
        "ping.wav", sound_testing::MakeWav(sound_testing::WavLayout{},
                                           sound_testing::Pcm16(sound_testing::Sine(22050, 1, 44100, 1000, 0.5))));
    const std::string ogg = dir.Write(
        "song.ogg", sound_testing::EncodeOgg(sound_testing::SineFloat(44100 * 2, 2, 44100, 440, 0.5), 2, 44100));

    AudioClock clock;
    platform::SetClockSource(&clock);
    OutputStepper stepper;
    ASSERT_EQ(CreateSoundDevice(platform::GetDesktopWindow()), S_OK);
    // Mixer frames where things happened (the output is held at each).
    std::uint64_t wav_start = 0, song_start = 0, song_stop = 0;
    {
        SoundHandle ping, song;
        ReleaseAtExit release(stepper);
        ASSERT_TRUE(ping.Load(wav.c_str(), false, 1));
        ASSERT_TRUE(song.Load(ogg.c_str(), true, 1));
        ASSERT_NE(song.GetSound()->AsStream(), nullptr);
        stepper.Follow(song.GetSound()->AsStream());
        ASSERT_TRUE(stepper.RunTo(1));  // the first mix
        wav_start = stepper.Mixed();
        ASSERT_TRUE(ping.Play(0, 0, false));
        ASSERT_TRUE(stepper.RunTo(wav_start + 22050 + 512));
        EXPECT_FALSE(ping.GetSound()->IsPlaying());
        song_start = stepper.Mixed();
        ASSERT_TRUE(song.FadeIn(3000));
        ASSERT_TRUE(stepper.RunTo(song_start + Frames(4500)));
        ASSERT_TRUE(song.Stop());
        song_stop = stepper.Mixed();
        ASSERT_TRUE(stepper.RunTo(song_stop + Frames(100)));
        stepper.Follow(nullptr);
    }
    ReleaseSoundDevice();  // closes the output, which writes the rest
    platform::SetClockSource(nullptr);

    // The output writes silence before it starts (and may write more when
    // it closes), then every mix in order.  Nothing sounds before the
    // effect, which starts at the mix after wav_start (its sine rises from
    // 0 within a frame or two), so its first sound shows the lead.
    const std::vector<std::int16_t> out = ReadRaw(raw);
    std::size_t first_sound = 0;
    while (first_sound < out.size() / 2 && out[2 * first_sound] == 0 && out[2 * first_sound + 1] == 0) ++first_sound;
    ASSERT_GE(first_sound, wav_start);
    const std::size_t lead = first_sound - wav_start;
    ASSERT_GE(out.size() / 2, lead + song_stop + Frames(100));
    EXPECT_LT(Peak(out, 0), 32767);  // nothing clipped
    EXPECT_LT(Peak(out, 1), 32767);

    // The effect: half a second at half scale on both sides.
    const std::size_t wav_first = FirstSound(out, first_sound);
    EXPECT_LT(wav_first, first_sound + 100);
    std::size_t wav_last = wav_first;
    for (std::size_t i = wav_first; i < wav_first + 30000 && i < out.size() / 2; ++i) {
        if (std::abs(out[2 * i]) > 500) wav_last = i;
    }
    EXPECT_NEAR(static_cast<double>(wav_last - wav_first), 22050.0, 100.0);
    EXPECT_NEAR(Peak(out, 0, wav_first, 22050), 16383, 300);
    EXPECT_NEAR(Peak(out, 1, wav_first, 22050), 16383, 300);

    // The song fades in from its start volume, reaches half scale three
    // seconds after the request (at the first refill after that, a chunk of
    // 8268 frames at most) and holds it.
    const std::size_t onset = FirstSound(out, wav_last + 100);
    const std::size_t fade_end = lead + song_start + Frames(3000);
    ASSERT_LT(onset + 30000, fade_end);
    const int early = Peak(out, 0, onset, 4410);
    const int middle = Peak(out, 0, (onset + fade_end) / 2, 4410);
    const int held = Peak(out, 0, fade_end + 9000, 30000);
    EXPECT_LT(early, middle);
    EXPECT_LT(middle, held);
    EXPECT_NEAR(held, 16383, 600);
    EXPECT_NEAR(Peak(out, 1, fade_end + 9000, 30000), 16383, 600);
    // After the stop: a short fade, then silence.
    EXPECT_GT(Peak(out, 0, lead + song_stop - 4410, 4410), 15000);
    EXPECT_EQ(Peak(out, 0, lead + song_stop + 1000), 0);
}

}  // namespace
