/*
 * Exercises sound buffers through the DirectSound interface and checks the mixed samples, cursors
 * and events. The fixture opens a manual device, so cursors move only when a test calls Mix, by an
 * exact number of frames. Make creates a buffer and fills it through Lock and Unlock. Mixed output
 * is interleaved stereo, so frame n has its left sample at 2 * n, while cursors count bytes of the
 * buffer's own format, two per frame for the 16-bit mono used here. The last test leaves manual
 * mode off and opens an output through SDL's dummy driver.
 */
#include "platform/dsound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/dsound_config.h"
#include "platform/foreground.h"
#include "platform/kernel.h"
#include "platform/testing/scoped_env.h"

namespace {

// Setting a control the buffer was not created with fails, so Make asks for all three by default.
constexpr std::uint32_t kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK); }
    // Releases what is listed in buffers_ and then the device, so a test that obtains a buffer
    // other than through Make must add it to the list.
    void TearDown() override {
        for (IDirectSoundBuffer* b : buffers_) b->Release();
        if (device_) device_->Release();
    }

    // A buffer holding the 16-bit samples given (interleaved when stereo).
    IDirectSoundBuffer* Make(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1,
                             std::uint32_t rate = platform::audio::kMixRate, std::uint32_t flags = kAllControls) {
        const WAVEFORMATEX f = MakePcmFormat(channels, rate, 16);
        DSBUFFERDESC desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = static_cast<std::uint32_t>(samples.size() * 2);
        desc.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void;
        // the null check below takes over.
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        if (b == nullptr) return nullptr;
        Write(b, 0, samples);
        buffers_.push_back(b);
        return b;
    }

    static void Write(IDirectSoundBuffer* b, std::uint32_t offset, const std::vector<std::int16_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        ASSERT_EQ(b->Lock(offset, static_cast<std::uint32_t>(samples.size() * 2), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        // The second region exists only when the range wraps, and its data continues where the
        // first n1 bytes ended.
        if (n2 > 0) std::memcpy(p2, reinterpret_cast<const std::uint8_t*>(samples.data()) + n1, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }

    std::vector<std::int16_t> Mix(std::uint32_t frames) {
        std::vector<std::int16_t> out;
        EXPECT_TRUE(platform::MixAudio(out, frames));
        return out;
    }

    static std::uint32_t PlayCursor(IDirectSoundBuffer* b) {
        std::uint32_t play = 0, write = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    // Being a member, it is constructed before SetUp creates the device, so that device opens no
    // output, and it restores the switches after TearDown.
    platform::ScopedManualAudio manual_;
    IDirectSound* device_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

TEST_F(DirectSoundTest, VolumeAndPanFollowTheDecibelTable) {
    // Levels are in hundredths of a decibel, so the gain is 10^(level / 2000): -600 gives 10^-0.3
    // = 0.5012. A positive pan lowers the left side and a negative one the right, on top of the
    // volume: -600 with pan 600 gives 10^-0.6 = 0.2512 on the left.
    struct Case {
        std::int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},          {-600, 0, 0.5012, 0.5012}, {-2000, 0, 0.1, 0.1},
        {0, 2000, 0.1, 1.0},       {0, -600, 1.0, 0.5012},    {-600, 600, 0.2512, 0.5012},
        {-10000, 0, 0.0, 0.0},     {0, 10000, 0.0, 1.0},      {0, -10000, 1.0, 0.0},
    };
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(4410, 16384));  // mono, half scale
    // Looping is needed, since nine cases of 1024 frames use 9216 frames and the buffer holds
    // 4410.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        const auto out = Mix(1024);  // long enough for the gain ramp to settle
        // Indices 2046 and 2047 are the two sides of the last frame, 1023, where the ramp is over.
        EXPECT_NEAR(out[2046] / 32768.0, 0.5 * c.left, 0.001) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[2047] / 32768.0, 0.5 * c.right, 0.001) << c.volume << " " << c.pan;
    }
    // Volume may only attenuate, so 1 is already out of range; the other two values lie one step
    // past their limits.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, StartsAndStopsWithoutAClick) {
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(44100, 30000));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = Mix(512);
    EXPECT_LT(std::abs(out[0]), 200);        // the first frame starts near silence
    EXPECT_GT(out[2 * 511], 29000);          // and full level is reached within 6 ms
    ASSERT_EQ(b->Stop(), DS_OK);
    // Read before the fade-out is mixed, so the last check shows that the fading tail does not
    // move the reported cursor.
    const std::uint32_t stopped_at = PlayCursor(b);
    out = Mix(512);
    EXPECT_GT(out[0], 25000);                // the tail fades out...
    EXPECT_EQ(out[2 * 300], 0);              // ...and is over in a few milliseconds
    EXPECT_EQ(PlayCursor(b), stopped_at);    // Stop keeps the position
}

TEST_F(DirectSoundTest, PlayCursorPlayAgainAndTheEndOfABuffer) {
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(1000, 1000));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(300);
    // The buffer runs at the mix rate, so 300 output frames consume 300 samples, or 600 bytes.
    EXPECT_EQ(PlayCursor(b), 600u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);  // no restart
    Mix(100);
    // The second Play left the cursor alone: 600 + 100 * 2 = 800. A restart would give 200.
    EXPECT_EQ(PlayCursor(b), 800u);
    ASSERT_EQ(b->SetCurrentPosition(100), DS_OK);
    EXPECT_EQ(PlayCursor(b), 100u);
    // Byte 100 is frame 50, so 950 frames remain and a mix of 2000 must reach the end.
    Mix(2000);  // runs past the end: stopped and back at 0
    std::uint32_t status = 0;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(PlayCursor(b), 0u);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(1250);
    // 1250 frames are one pass of 1000 and 250 more, which is byte 500.
    EXPECT_EQ(PlayCursor(b), 500u);  // wrapped
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The buffer is 2000 bytes long, so 2000 is the first offset past its end.
    EXPECT_EQ(b->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ResamplesByTheRateWithLinearInterpolation) {
    // A 22050 Hz ramp 0, 1000, 2000, ... played at its own rate: every second
    // output frame falls half-way between two samples.
    std::vector<std::int16_t> ramp(200);
    // Samples rise by 100 each, so sample n holds n * 100; the largest, 19900, fits in 16 bits.
    for (int i = 0; i < 200; ++i) ramp[i] = static_cast<std::int16_t>(i * 100);
    IDirectSoundBuffer* b = Make(ramp, 1, 22050);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Mix(300);
    // At half the mix rate, 300 output frames use 150 samples of 2 bytes.
    EXPECT_EQ(PlayCursor(b), 150u * 2);
    // Past the start ramp (gain 1 after 256 frames): frame 280 sits on sample 140.
    EXPECT_EQ(out[2 * 280], 14000);
    // Frame 281 falls at position 140.5, between 14000 and 14100.
    EXPECT_EQ(out[2 * 281], 14050);

    std::uint32_t hz = 0;
    ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 22050u);
    // One below the lowest accepted rate and one above the highest.
    for (std::uint32_t bad : {99u, 100001u}) EXPECT_EQ(b->SetFrequency(bad), DSERR_INVALIDPARAM) << bad;
    ASSERT_EQ(b->SetFrequency(88200), DS_OK);
    ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 88200u);
    ASSERT_EQ(b->SetFrequency(0), DS_OK);  // back to the buffer's own rate
    ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 22050u);
}

TEST_F(DirectSoundTest, DuplicatesShareTheSamplesButNotTheirState) {
    IDirectSoundBuffer* a = Make(std::vector<std::int16_t>(2000, 0));
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(a->SetVolume(-600), DS_OK);
    ASSERT_EQ(device_->DuplicateSoundBuffer(a, &b), DS_OK);
    // Listed so that TearDown releases the duplicate too.
    buffers_.push_back(b);
    std::int32_t volume = 0;
    ASSERT_EQ(b->GetVolume(&volume), DS_OK);
    // The duplicate starts with the volume its source had at that moment; the calls below show
    // that later changes stay separate.
    EXPECT_EQ(volume, -600);
    ASSERT_EQ(b->SetVolume(0), DS_OK);
    ASSERT_EQ(a->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600);

    Write(a, 0, std::vector<std::int16_t>(2000, 8000));  // written through one voice...
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);                  // ...heard through the other
    const auto out = Mix(1000);
    // The full 8000 also proves that the duplicate's volume of 0 is used, since the source's -600
    // would halve it.
    EXPECT_EQ(out[2 * 999], 8000);
    EXPECT_EQ(PlayCursor(a), 0u);
    // 1000 frames are 2000 bytes, the middle of the 4000-byte buffer, so it has not ended and gone
    // back to 0.
    EXPECT_EQ(PlayCursor(b), 2000u);
}

TEST_F(DirectSoundTest, MissingControlsFailAndRefusedFlagsFailCreation) {
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(100, 0), 1, 44100, DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(b->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(0), DSERR_CONTROLUNAVAIL);
    std::uint32_t hz = 0;
    EXPECT_EQ(b->GetFrequency(&hz), DSERR_CONTROLUNAVAIL);
    void* notify = nullptr;
    // The notification interface is given only to buffers created with DSBCAPS_CTRLPOSITIONNOTIFY.
    EXPECT_EQ(b->QueryInterface(IID_IDirectSoundNotify, &notify), E_NOINTERFACE);

    // Affects creations from here on; the buffer above already exists. The fixture's manual_
    // clears it afterwards.
    platform::SetRefusedBufferFlags(DSBCAPS_CTRLFREQUENCY);
    const WAVEFORMATEX f = MakePcmFormat(1, 44100, 16);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = 200;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* refused = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &refused, nullptr), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(refused, nullptr);

    WAVEFORMATEX odd = f;
    odd.wFormatTag = 2;  // not PCM
    // The refused flag has to go, or creation would fail on it before the format is looked at.
    desc.dwFlags = DSBCAPS_STATIC;
    desc.lpwfxFormat = &odd;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &refused, nullptr), DSERR_BADFORMAT);
}

TEST_F(DirectSoundTest, NotificationsFireWhenTheCursorPassesTheirOffsetsAcrossTheWrap) {
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(1000, 0), 1, 44100,
                                 DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), S_OK);
    // Auto-reset events, initially unset: a successful wait clears the event.
    platform::Handle events[2] = {platform::CreateEvent(false, false), platform::CreateEvent(false, false)};
    DSBPOSITIONNOTIFY at[2] = {{999, events[0]}, {1999, events[1]}};  // ends of the two halves
    ASSERT_EQ(notify->SetNotificationPositions(2, at), DS_OK);
    // Polls without blocking. A true result consumes the signal, so asking again tells whether the
    // event was set anew.
    const auto fired = [&](int i) { return platform::WaitForSingleObject(events[i], 0) == platform::WAIT_OBJECT_0; };

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(notify->SetNotificationPositions(2, at), DSERR_INVALIDCALL);  // only while stopped
    // 499 frames end at byte 998, short of offset 999; one more frame takes the cursor to 1000 and
    // past it.
    Mix(499);
    EXPECT_FALSE(fired(0));
    Mix(1);
    EXPECT_TRUE(fired(0));
    EXPECT_FALSE(fired(1));
    // 1200 frames in all: the cursor passes 1999, wraps and stops at byte 400, before the first
    // offset.
    Mix(700);  // through the second offset and across the wrap
    EXPECT_FALSE(fired(0));
    EXPECT_TRUE(fired(1));
    Mix(400);  // 1600 frames: past the first offset again
    EXPECT_TRUE(fired(0));
    // Offset 999 was passed twice and 1999 once.
    EXPECT_EQ(platform::AudioNotificationsFired(), 3u);
    notify->Release();
    platform::CloseHandle(events[0]);
    platform::CloseHandle(events[1]);
}

TEST_F(DirectSoundTest, LockHandsOutTwoRegionsWhenTheRangeWraps) {
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(100, 0));
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    // The buffer has 200 bytes: 50 remain from offset 150, and the other 50 come from its start.
    ASSERT_EQ(b->Lock(150, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(n2, 50u);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // An offset equal to the size is refused, not wrapped to 0; below, a length one byte over the
    // size is refused too.
    EXPECT_EQ(b->Lock(200, 10, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 201, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // The first lock was given back and the next two failed, so nothing is locked to release.
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundTest, BuffersAreMutedWhileTheirWindowIsInTheBackground) {
    platform::HWND window = platform::GetDesktopWindow();
    ASSERT_EQ(device_->SetCooperativeLevel(window, DSSCL_PRIORITY), DS_OK);
    IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(4000, 10000));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    {
        platform::ScopedForegroundWindow elsewhere(nullptr);
        // Gives the gain ramp time to reach silence before a sample is checked.
        Mix(600);
        const auto out = Mix(10);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(PlayCursor(b), 2 * 610u);  // it plays on, unheard
    }
    // The level ramps up again once the override is gone, so it too needs time to settle.
    Mix(600);
    EXPECT_EQ(Mix(10)[0], 10000);
}

TEST(DirectSoundDeviceTest, DriversAndFailures) {
    platform::ScopedManualAudio manual;
    platform::SetAudioDriversForTesting({{"Card A", "mod_a"}, {"Card B", "mod_b"}});
    std::vector<std::string> seen;
    DirectSoundEnumerate(
        [](const GUID*, const char* description, const char* module, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(description) + "|" + module);
            return true;
        },
        &seen);
    // The primary driver comes first even with test drivers set, and its module name is empty.
    EXPECT_EQ(seen, (std::vector<std::string>{"Primary Sound Driver|", "Card A|mod_a", "Card B|mod_b"}));

    platform::SetAudioDeviceCreateFails(true);
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
}

TEST(DirectSoundDeviceTest, OpensTheRealOutputUnderTheDummyDriver) {
    // Set before the device is created, because that is when the output is attached.
    kr_testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC desc;
    // Size and format stay unset, since creating a primary buffer with either fails; its format is
    // set afterwards through SetFormat.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    const WAVEFORMATEX f = MakePcmFormat(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    primary->Release();
    device->Release();
}

}  // namespace
