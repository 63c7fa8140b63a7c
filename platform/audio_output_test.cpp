#include "platform/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/dsound.h"
#include "platform/dsound_config.h"
#include "platform/testing/scripted_audio_output.h"

namespace {

using platform::testing::ScriptedAudioOutput;
using Counts = ScriptedAudioOutput::Counts;

constexpr std::int16_t kLevel = 10000;

// A sound device on the scripted output with one looping voice of a steady
// level, long enough never to wrap while a test runs.
class OutputFixture {
public:
    OutputFixture() {
        EXPECT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
        if (device_ == nullptr) return;
        const WAVEFORMATEX f = MakePcmFormat(1, platform::audio::kMixRate, 16);
        DSBUFFERDESC desc;
        desc.dwBufferBytes = platform::audio::kMixRate * 2 * 120;
        desc.lpwfxFormat = &f;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &voice_, nullptr), DS_OK);
        if (voice_ == nullptr) return;
        void* p1 = nullptr;
        std::uint32_t n1 = 0;
        EXPECT_EQ(voice_->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* samples = static_cast<std::int16_t*>(p1);
        for (std::uint32_t i = 0; i < n1 / 2; ++i) samples[i] = kLevel;
        EXPECT_EQ(voice_->Unlock(p1, n1, nullptr, 0), DS_OK);
        EXPECT_EQ(voice_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    ~OutputFixture() { Release(); }
    OutputFixture(const OutputFixture&) = delete;
    OutputFixture& operator=(const OutputFixture&) = delete;

    void Release() {
        if (voice_ != nullptr) voice_->Release();
        if (device_ != nullptr) device_->Release();
        voice_ = nullptr;
        device_ = nullptr;
    }
    IDirectSound* Device() const { return device_; }
    std::uint32_t PlayCursor() const {
        std::uint32_t play = 0, write = 0;
        EXPECT_EQ(voice_->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

private:
    IDirectSound* device_ = nullptr;
    IDirectSoundBuffer* voice_ = nullptr;
};

// Whether the voice is heard through the output (past the start's ramp).
bool Heard(ScriptedAudioOutput& output) {
    std::vector<std::int16_t> out;
    if (!output.Pull(out, 1024)) return false;
    return out[out.size() - 2] == kLevel && out.back() == kLevel;
}

// Waits until the device has mixed past `frames` (in silence or heard).
bool MixedPast(std::uint64_t frames) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::AudioFramesMixed() <= frames) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The server events the output goes through, one table: where the output is
// had again after each, the same voice sounds again from where it went on
// to, and while none can be had the mix runs on in silence and the keeper
// keeps trying.
TEST(AudioOutputTest, TheVoicesComeBackAfterEveryServerEvent) {
    struct Case {
        const char* name;
        bool output_at_start;
        int losses;  // outputs lost (and had again) after the start
    } cases[] = {
        {"no output at start, one later", false, 0},
        {"the output lost and had again", true, 1},
        {"the output lost three times over", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAudioOutput output;
        output.SetAvailable(c.output_at_start);
        OutputFixture fixture;
        int opens = 0;
        if (!c.output_at_start) {
            ASSERT_TRUE(output.WaitFor([](const Counts& n) { return n.attempts >= 3; }));
            EXPECT_FALSE(output.Now().open);
            ASSERT_TRUE(MixedPast(platform::AudioFramesMixed()));  // on in silence
            output.SetAvailable(true);
        }
        ASSERT_TRUE(output.WaitFor([&](const Counts& n) { return n.opens == opens + 1; }));
        ++opens;
        EXPECT_TRUE(Heard(output));
        for (int loss = 0; loss < c.losses; ++loss) {
            const std::uint32_t cursor = fixture.PlayCursor();
            const int attempts = output.Now().attempts;
            output.Lose();
            ASSERT_TRUE(output.WaitFor([&](const Counts& n) { return n.closes == opens && n.attempts >= attempts + 2; }));
            const std::uint64_t mixed = platform::AudioFramesMixed();
            ASSERT_TRUE(MixedPast(mixed));  // on in silence
            output.SetAvailable(true);
            ASSERT_TRUE(output.WaitFor([&](const Counts& n) { return n.opens == opens + 1; }));
            ++opens;
            EXPECT_TRUE(Heard(output));
            EXPECT_GT(fixture.PlayCursor(), cursor);  // the same voice, gone on
        }
        fixture.Release();
        ASSERT_TRUE(output.WaitFor([&](const Counts& n) { return !n.open && n.closes == opens; }));
    }
}

// An output that hangs in its open or close (a server that does not answer)
// holds neither the device's start, nor the look at the drivers, nor its
// release; the keeper goes on once the output answers.
TEST(AudioOutputTest, AHungOutputHoldsNothing) {
    for (const bool hang_in_open : {true, false}) {
        SCOPED_TRACE(hang_in_open ? "hung in the open" : "hung in the close");
        ScriptedAudioOutput output;
        output.SetAvailable(!hang_in_open);
        if (hang_in_open) output.Hang(true);
        OutputFixture fixture;
        if (!hang_in_open) {
            ASSERT_TRUE(output.WaitFor([](const Counts& n) { return n.opens == 1; }));
            output.Hang(true);
        } else {
            ASSERT_TRUE(output.WaitFor([](const Counts& n) { return n.hanging == 1; }));
            std::vector<std::string> seen;
            EXPECT_EQ(DirectSoundEnumerate(
                          [](const GUID*, const char* description, const char*, void* context) {
                              static_cast<std::vector<std::string>*>(context)->push_back(description);
                              return true;
                          },
                          &seen),
                      DS_OK);
            EXPECT_EQ(seen, std::vector<std::string>{"Primary Sound Driver"});
        }
        fixture.Release();  // returns while the output hangs
        if (!hang_in_open) {
            ASSERT_TRUE(output.WaitFor([](const Counts& n) { return n.hanging == 1; }));
        }
        EXPECT_EQ(output.Now().hanging, 1);
        output.Hang(false);
        ASSERT_TRUE(output.WaitFor([](const Counts& n) { return n.hanging == 0 && !n.open; }));
    }
}

// A look at the drivers reports the outputs on offer.
TEST(AudioOutputTest, TheDriversAreTheOutputsOnOffer) {
    ScriptedAudioOutput output;
    output.SetAvailable(true);
    std::vector<std::string> seen;
    DirectSoundEnumerate(
        [](const GUID*, const char* description, const char* module, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(description) + "|" + module);
            return true;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"Primary Sound Driver|", "Scripted output|scripted"}));
}

}  // namespace
