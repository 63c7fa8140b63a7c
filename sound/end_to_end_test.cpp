// Plays a WAV effect and a streamed Ogg song through the whole sound stack
// into SDL's disk audio driver, and checks what was written.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// Time as the audio output has played it: the fades follow the written
// samples, however fast the disk driver runs.
class AudioClock : public platform::ClockSource {
public:
    std::uint32_t Now() override { return static_cast<std::uint32_t>(platform::AudioFramesMixed() * 1000 / 44100); }
    void Sleep(std::uint32_t ms) override {
        const std::uint32_t until = Now() + ms;
        while (Now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Waits (bounded) until the condition holds.
template <typename Condition>
bool WaitFor(Condition done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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
    kr_testing::ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
    const std::string wav = dir.Write(
        "ping.wav", sound_testing::MakeWav(sound_testing::WavLayout{},
                                           sound_testing::Pcm16(sound_testing::Sine(22050, 1, 44100, 1000, 0.5))));
    const std::string ogg = dir.Write(
        "song.ogg", sound_testing::EncodeOgg(sound_testing::SineFloat(44100 * 2, 2, 44100, 440, 0.5), 2, 44100));

    AudioClock clock;
    platform::SetClockSource(&clock);
    ASSERT_EQ(CreateSoundDevice(platform::GetDesktopWindow()), S_OK);
    std::uint32_t wav_start = 0, song_start = 0, song_stop = 0;
    {
        SoundHandle ping, song;
        ASSERT_TRUE(ping.Load(wav.c_str(), false, 1));
        ASSERT_TRUE(song.Load(ogg.c_str(), true, 1));
        wav_start = clock.Now();
        ASSERT_TRUE(ping.Play(0, 0, false));
        ASSERT_TRUE(WaitFor([&] { return !ping.GetSound()->IsPlaying(); }));
        song_start = clock.Now();
        ASSERT_TRUE(song.FadeIn(3000));
        ASSERT_TRUE(WaitFor([&] { return clock.Now() >= song_start + 4500; }));
        ASSERT_TRUE(song.Stop());
        song_stop = clock.Now();  // the stop has reached the mixer
        ASSERT_TRUE(WaitFor([&] { return clock.Now() >= song_stop + 100; }));
    }
    ReleaseSoundDevice();  // closes the output, which writes the rest
    platform::SetClockSource(nullptr);

    const std::vector<std::int16_t> out = ReadRaw(raw);
    ASSERT_GT(out.size() / 2, 44100u * 2);
    EXPECT_LT(Peak(out, 0), 32767);  // nothing clipped
    EXPECT_LT(Peak(out, 1), 32767);

    // The effect: half a second at half scale on both sides.
    const std::size_t wav_first = FirstSound(out, wav_start * 441 / 10 > 2000 ? wav_start * 441 / 10 - 2000 : 0);
    std::size_t wav_last = wav_first;
    for (std::size_t i = wav_first; i < wav_first + 30000 && i < out.size() / 2; ++i) {
        if (std::abs(out[2 * i]) > 500) wav_last = i;
    }
    EXPECT_NEAR(static_cast<double>(wav_last - wav_first), 22050.0, 100.0);
    EXPECT_NEAR(Peak(out, 0, wav_first, 22050), 16383, 300);
    EXPECT_NEAR(Peak(out, 1, wav_first, 22050), 16383, 300);

    // The song fades in (its fade timer starts before the buffer is filled
    // and the worker started, so the sound begins a little into the fade),
    // reaches half scale three seconds after the request and holds it.
    const std::size_t onset = FirstSound(out, wav_last + 100);
    const std::size_t fade_end = (static_cast<std::size_t>(song_start) + 3000) * 441 / 10;
    ASSERT_LT(onset + 30000, fade_end);
    const int early = Peak(out, 0, onset, 4410);
    const int middle = Peak(out, 0, (onset + fade_end) / 2, 4410);
    const int held = Peak(out, 0, fade_end + 9000, 30000);
    EXPECT_LT(early, middle);
    EXPECT_LT(middle, held);
    EXPECT_NEAR(held, 16383, 600);
    EXPECT_NEAR(Peak(out, 1, fade_end + 9000, 30000), 16383, 600);
    // After the stop: a short fade, then silence.
    EXPECT_EQ(Peak(out, 0, static_cast<std::size_t>(song_stop + 1) * 441 / 10 + 1000), 0);
}

}  // namespace
