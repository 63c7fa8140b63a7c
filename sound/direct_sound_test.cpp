/*
 * Checks volume conversion, voice choice, filling and creation on wave files built in the test.
 * The fixture's bench writes each file to a folder, a SoundHandle loads it, and the tests then
 * lock a voice to compare its bytes or have the bench mix output and measure its peaks. Some tests
 * call FillVoice or CreateSound directly to reach cases that an ordinary load does not show.
 */
#include "sound/direct_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "sound/sound_device.h"
#include "sound/sound_file_factory.h"
#include "sound/sound_handle.h"
#include "sound/testing/sound_fixtures.h"

namespace {

using sound_testing::MakeWav;
using sound_testing::Pcm16;
using sound_testing::WavLayout;

// Fractions outside 0 to 1 give the same volume as the nearer end: -0.01 gives -5000 and 1.5 gives
// 0. The second loop demands an exact return trip, so rounding in either direction must not shift
// a volume by even one unit.
TEST(PerceptualVolumeTest, CurveAndInverse) {
    const struct {
        double fraction;
        std::int32_t volume;
    } cases[] = {{1.0, 0}, {0.0, -5000}, {0.5, -1899}, {0.3566, -2610}, {-0.01, -5000}, {1.5, 0}};
    for (const auto& c : cases) EXPECT_EQ(PerceptualVolume(c.fraction), c.volume) << c.fraction;
    for (std::int32_t v : {0, -1000, -1899, -4000, -5000}) EXPECT_EQ(PerceptualVolume(PerceptualFraction(v)), v) << v;
}

class VoicesTest : public ::testing::Test {
protected:
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning a reference cannot do. After a failed load the handle is still returned.
    SoundHandle& Load(const std::string& wav, std::uint32_t voices) {
        handle_ = std::make_unique<SoundHandle>();
        EXPECT_TRUE(handle_->Load(bench_.Write("s.wav", wav).c_str(), false, voices));
        return *handle_;
    }
    sound_testing::SoundBench bench_;
    // Declared after bench_ and so destroyed before it: the sound lets go of its voices while the
    // bench still exists.
    std::unique_ptr<SoundHandle> handle_;
};

TEST_F(VoicesTest, AFreeVoiceIsChosenElseARandomOne) {
    CDirectSound& sound = *Load(MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(44100, 1000))), 4).GetSound();
    ASSERT_EQ(sound.VoiceCount(), 4u);
    // Each play finds the next idle voice, so four plays start all four. Volume 1 and pan 10001
    // are outside the settable ranges and leave every voice at 0.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(sound.Play(0, 0, 1, 10001), S_OK);
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::uint32_t status = 0;
        sound.Voice(i)->GetStatus(&status);
        EXPECT_TRUE(status & DSBSTATUS_PLAYING) << i;
    }
    // Only 441 frames of a 44100-sample sound pass, so the four voices are still busy at the next
    // play.
    bench_.Mix(441);
    // Two generators with the same seed give the same first number, so the test can predict the
    // voice. A further draw from the shared generator before Play would break the match.
    platform::SeedRandom(7);
    platform::RandomGenerator expected(7);
    const std::uint32_t chosen = static_cast<std::uint32_t>(expected.Next()) % 4;
    ASSERT_EQ(sound.Play(0, 0, -600, 2000), S_OK);  // all busy: a random voice gets the new volume and pan
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::int32_t volume = 0, pan = 0;
        sound.Voice(i)->GetVolume(&volume);
        sound.Voice(i)->GetPan(&pan);
        EXPECT_EQ(volume, i == chosen ? -600 : 0) << i;
        EXPECT_EQ(pan, i == chosen ? 2000 : 0) << i;
    }
    // Volume 1 and pan 10001 leave them as they are.
    ASSERT_EQ(sound.Stop(), S_OK);
    // After Stop all voices are idle and the search takes voice 0. It shows -600 only if the
    // random pick had landed on it.
    ASSERT_EQ(sound.Play(0, 0, 1, 10001), S_OK);
    std::int32_t volume = 0;
    sound.Voice(0)->GetVolume(&volume);
    EXPECT_EQ(volume, chosen == 0 ? -600 : 0);
}

TEST_F(VoicesTest, WithoutFrequencyControlTheSoundStillLoads) {
    // The first flag set asks for frequency control and is refused, so creation falls back to pan
    // and volume. The sound plays, but changing its frequency fails.
    platform::SetRefusedBufferFlags(DSBCAPS_CTRLFREQUENCY);
    SoundHandle& handle = Load(MakeWav(WavLayout{}, Pcm16({1, 2, 3, 4})), 1);
    ASSERT_NE(handle.GetSound(), nullptr);
    EXPECT_FALSE(handle.SetFrequency(22050));
    EXPECT_TRUE(handle.Play(1, 0, false));
}

TEST_F(VoicesTest, FillingPadsWithTheFormatsSilence) {
    WavLayout eight;
    eight.bits = 8;
    SoundHandle& handle = Load(MakeWav(eight, "\x10\x20\x30"), 1);
    CDirectSound& sound = *handle.GetSound();
    ASSERT_EQ(sound.BufferSize(), 3u);
    void* p = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(sound.Voice(0)->Lock(0, 3, &p, &n, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(static_cast<char*>(p), n), "\x10\x20\x30");
    sound.Voice(0)->Unlock(p, n, nullptr, 0);
    EXPECT_EQ(SilenceByte(*sound.File()->GetFormat()), 0x80);

    // A longer voice than the file: the rest is silence, or the file again when looping.
    IDirectSound* device = GetSoundDevice();
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 8;
    desc.lpwfxFormat = sound.File()->GetFormat();
    IDirectSoundBuffer* voice = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &voice, nullptr), S_OK);
    // The sound takes over the only reference to voice, so the test does not release it. It opens
    // s.wav again for a reader of its own.
    CDirectSound longer({voice}, 8, CreateSoundFile((bench_.Folder() + "s.wav").c_str(), false));
    // The 3-byte file leaves 5 bytes over: silence of 0x80 without loop, or 3 more bytes and then
    // 2 with it. One sound serves both rounds because FillVoice seeks to the start first.
    for (bool loop : {false, true}) {
        ASSERT_EQ(FillVoice(voice, &longer, loop), S_OK);
        ASSERT_EQ(voice->Lock(0, 8, &p, &n, nullptr, nullptr, 0), S_OK);
        EXPECT_EQ(std::string(static_cast<char*>(p), n),
                  loop ? std::string("\x10\x20\x30\x10\x20\x30\x10\x20") : std::string("\x10\x20\x30\x80\x80\x80\x80\x80"));
        voice->Unlock(p, n, nullptr, 0);
    }
}

// A wave file whose data ends in a part frame loads and plays its whole
// frames; the part frame is left out.  Each frame of the data is full scale
// on every channel, so every played frame sounds.
TEST_F(VoicesTest, AWaveFileEndingInAPartFramePlaysItsWholeFrames) {
    // Stereo 16-bit frames take 4 bytes, so 1001, 1002 and 1003 all round down to 1000. Mono 8-bit
    // frames take 1 byte, so 1001 stays whole.
    const struct {
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t dataBytes;
        std::uint32_t voiceBytes;
    } cases[] = {
        {1, 16, 1001, 1000}, {2, 16, 1001, 1000}, {2, 16, 1002, 1000}, {2, 16, 1003, 1000},
        {2, 8, 1001, 1000},  {1, 8, 1001, 1001},  {2, 16, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits, " +
                     std::to_string(c.dataBytes) + " bytes");
        WavLayout layout;
        layout.channels = c.channels;
        layout.bits = c.bits;
        // 16-bit samples of 0x2020, 8-bit samples of 0x20 (far below the 0x80 of silence).
        const std::string data(c.dataBytes, '\x20');
        handle_ = std::make_unique<SoundHandle>();
        ASSERT_TRUE(handle_->Load(bench_.Write("part.wav", MakeWav(layout, data)).c_str(), false, 1));
        CDirectSound& sound = *handle_->GetSound();
        EXPECT_EQ(sound.BufferSize(), c.voiceBytes);
        void* p = nullptr;
        std::uint32_t n = 0;
        ASSERT_EQ(sound.Voice(0)->Lock(0, sound.BufferSize(), &p, &n, nullptr, nullptr, 0), S_OK);
        EXPECT_EQ(std::string(static_cast<char*>(p), n), data.substr(0, c.voiceBytes));
        sound.Voice(0)->Unlock(p, n, nullptr, 0);

        ASSERT_TRUE(handle_->Play(0, 0, false));
        // For stereo 16-bit this is 1000 / (2 * 16 / 8) = 250 frames. The 100 extra frames mixed
        // below leave room to see the sound end.
        const std::uint32_t frames = c.voiceBytes / (c.channels * c.bits / 8);
        const std::vector<std::int16_t> out = bench_.Mix(frames + 100);
        // Both output sides are checked for mono files too, since a mono voice is heard on both.
        // The silence check starts 8 frames after the end, leaving a small margin around the last
        // frame.
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_GT(sound_testing::Peak(out, channel, 0, 8), 100) << "the first frames sound";
            EXPECT_GT(sound_testing::Peak(out, channel, frames - 8, 8), 100) << "the last whole frames sound";
            EXPECT_EQ(sound_testing::Peak(out, channel, frames + 8), 0) << "then silence";
        }
        EXPECT_FALSE(sound.IsPlaying());
    }
    // Less than one whole frame is no sound at all.
    WavLayout stereo;
    // Three bytes are less than one 4-byte stereo frame, so the size rounds down to 0 and the load
    // must fail.
    stereo.channels = 2;
    SoundHandle tiny;
    EXPECT_FALSE(tiny.Load(bench_.Write("tiny.wav", MakeWav(stereo, "abc")).c_str(), false, 1));
    EXPECT_EQ(tiny.GetSound(), nullptr);
}

TEST_F(VoicesTest, CreationFailsWithoutADeviceOrAPlayableFile) {
    SoundHandle handle;
    EXPECT_EQ(CreateSound("x.wav", &handle, 1, false), E_FAIL);
    EXPECT_EQ(CreateSound(nullptr, &handle, 1, false), E_INVALIDARG);
    WavLayout adpcm;
    // A format tag other than PCM. The 18-byte format chunk is the basic 16 bytes plus the two
    // extra ones.
    adpcm.tag = 2;
    adpcm.fmt_size = 18;
    adpcm.fmt_extra = std::string(2, '\0');
    EXPECT_EQ(CreateSound(bench_.Write("adpcm.wav", MakeWav(adpcm, "abcd")).c_str(), &handle, 1, false), E_FAIL);
    EXPECT_EQ(CreateSound(bench_.Write("empty.wav", MakeWav(WavLayout{}, "")).c_str(), &handle, 1, false), E_FAIL);
    // The same name gave E_FAIL while the device existed. The different code now shows that a
    // missing device is reported ahead of a missing file.
    ReleaseSoundDevice();
    EXPECT_EQ(CreateSound("x.wav", &handle, 1, false), CO_E_NOTINITIALIZED);
}

}  // namespace
