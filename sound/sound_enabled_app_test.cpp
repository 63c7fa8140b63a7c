/*
 * Exercises the application's sound layer from settings to playback. Each fixture test gets a
 * fresh temporary registry, a test sound folder, an application and two groups, one for music and
 * one for sounds. Settings flow from the registry through LoadSoundSettings into the groups, and
 * from the groups to the volume of their sounds. The remaining tests cover driver diagnostics, a
 * start without a device, path resolution and the static MIDI flags.
 */
#include "sound/sound_enabled_app.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/foreground.h"
#include "platform/testing/temp_registry.h"
#include "sound/midi_music.h"
#include "sound/sound_device.h"
#include "sound/testing/sound_fixtures.h"
#include "sound/testing/test_sound_app.h"
#include "sound/wave_group.h"

namespace {

using sound_testing::MakeWav;
using sound_testing::Pcm16;
using sound_testing::WavLayout;

// A sound application that keeps its debug-log lines.
class TracingSoundApp : public sound_testing::TestSoundApp {
public:
    using TestSoundApp::TestSoundApp;
    // The implicit this counts as argument 1, so the format is argument 2 and the variable
    // arguments start at 3.
    void DebugTrace(const char* format, ...) override KR_PRINTF_FORMAT(2, 3);
    std::vector<std::string> lines;
};

void TracingSoundApp::DebugTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    KrString::FormatV(text, format, args);
    va_end(args);
    lines.push_back(text);
}

class SoundAppTest : public ::testing::Test {
protected:
    SoundAppTest() : app_(bench_.Folder()) {
        // The file goes into the Sounds subfolder because relative names resolve there.
        bench_.Write("Sounds/ping.wav", MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(44100, 4000))));
        music_.SetDefaultVolume(50);  // as the game sets them before loading
        sound_.SetDefaultVolume(70);
    }
    // The odd start value makes a read that leaves v untouched show up as 12345, not as a
    // believable 0 or 1.
    std::uint32_t Dword(const char* name) {
        std::uint32_t v = 12345;
        EXPECT_TRUE(app_.ReadDword(name, v)) << name;
        return v;
    }
    // Device volumes are 0 or below, so the start value 1 can't match an expected volume if
    // GetVolume fails. The handle must hold a sound.
    static std::int32_t Volume(SoundHandle* h) {
        std::int32_t v = 1;
        h->GetSound()->GetVolume(&v);
        return v;
    }

    // Declaration order matters: app_ is built from bench_.Folder(), and the groups come after the
    // application, so they are destroyed before it.
    platform::testing::TempRegistry registry_;
    sound_testing::SoundBench bench_;
    TracingSoundApp app_;
    KrMusicGroup music_;
    KrSoundGroup sound_;
};

TEST_F(SoundAppTest, TheFirstStartWritesTheDefaults) {
    ASSERT_EQ(app_.Groups().size(), 2u);
    app_.LoadSoundSettings();
    EXPECT_EQ(Dword("EnableMusic"), 1u);
    EXPECT_EQ(Dword("MusicVolume"), 50u);
    EXPECT_EQ(Dword("EnableSound"), 1u);
    EXPECT_EQ(Dword("SoundVolume"), 70u);
    EXPECT_EQ(music_.Volume(), 50);
    EXPECT_EQ(sound_.Volume(), 70);
}

// 150 lies outside 0 to 100, so the default of 50 is used, and saving then replaces the bad stored
// value.
TEST_F(SoundAppTest, StoredValuesAreUsedAndBadVolumesFallBackToTheDefault) {
    app_.WriteDword(0, "EnableSound");
    app_.WriteDword(150, "MusicVolume");
    app_.WriteDword(20, "SoundVolume");
    app_.LoadSoundSettings();
    EXPECT_FALSE(sound_.IsEnabled());
    EXPECT_EQ(sound_.Volume(), 20);
    EXPECT_EQ(music_.Volume(), 50);  // not near silence
    app_.SaveSoundSettings();
    EXPECT_EQ(Dword("MusicVolume"), 50u);
    EXPECT_EQ(Dword("EnableSound"), 0u);

    app_.SetMusicVolume(101);  // ignored
    EXPECT_EQ(music_.Volume(), 50);
    // Zero is a legal volume, unlike 101, so it does replace the 50.
    app_.SetMusicVolume(0);
    EXPECT_EQ(music_.Volume(), 0);
}

TEST_F(SoundAppTest, GroupsSwitchAndSetTheVolumeOfTheirSounds) {
    app_.LoadSoundSettings();
    SoundHandle* ping = sound_.AddSound("ping", false, 1);
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(Volume(ping), PerceptualVolume(0.7));
    // Zero voices is refused outright, while a missing file below still yields a handle.
    EXPECT_EQ(sound_.AddSound("ping", false, 0), nullptr);
    SoundHandle* missing = sound_.AddSound("missing", false, 1);
    ASSERT_NE(missing, nullptr);  // kept, without a sound
    EXPECT_FALSE(missing->Play(1, 0, false));

    // Looped, so the sound can't end by itself and only the switch can explain the silence.
    ASSERT_TRUE(ping->Play(1, 0, true));
    app_.SetSoundEnabled(false);  // stops at once
    EXPECT_FALSE(ping->GetSound()->IsPlaying());
    app_.SetSoundEnabled(true);  // no restart
    EXPECT_FALSE(ping->GetSound()->IsPlaying());

    {
        // With no foreground window the application counts as being in the background until this
        // scope ends.
        platform::ScopedForegroundWindow elsewhere(nullptr);
        sound_.SetVolume(10);
        sound_.ApplyVolume();  // not in the background
        EXPECT_EQ(Volume(ping), PerceptualVolume(0.7));
    }
    // The group already holds 10 from the block above, yet the sound itself still has to move from
    // 0.7 to 0.1.
    app_.SetSoundVolume(10);
    EXPECT_EQ(Volume(ping), PerceptualVolume(0.1));

    app_.SilenceAll();
    EXPECT_FALSE(SoundOn);
    EXPECT_TRUE(ping->Play(1, 0, false));  // ignored
    EXPECT_FALSE(ping->GetSound()->IsPlaying());
    // Shutdown empties the group, so ping is not used after this.
    app_.Shutdown();
    EXPECT_TRUE(sound_.Members().empty());
    EXPECT_EQ(GetSoundDevice(), nullptr);
}

TEST_F(SoundAppTest, DiagnosticsNameTheDrivers) {
    const struct {
        std::vector<std::pair<std::string, std::string>> drivers;
        std::string text;
    } cases[] = {
        {{}, "No Audio Driver detected!!!\n\n"},
        {{{"Card", "snd"}}, "Audio driver: Card (snd)\n\n"},
        {{{"Card", "snd"}, {"Other", "usb"}}, "Detected audio drivers: \nCard (snd)\n\n"},
    };
    for (const auto& c : cases) {
        platform::SetAudioDriversForTesting(c.drivers);
        // An entry without a description has to be reported as no driver at all.
        if (c.drivers.empty()) platform::SetAudioDriversForTesting({{"", "nomodule"}});
        app_.EnumerateAudioDrivers();
        std::string text;
        app_.AppendDiagnostics(text);
        // Only a prefix is compared, so with two drivers just the heading and the first entry are
        // checked.
        EXPECT_EQ(text.substr(0, c.text.size()), c.text);
        EXPECT_GT(text.size(), c.text.size());  // the base lines follow
    }
}

TEST_F(SoundAppTest, WithoutADeviceTheGameRunsSilent) {
    TracingSoundApp& app = app_;
    platform::SetAudioDeviceCreateFails(true);
    // The start goes on without a device, and says so once.
    EXPECT_EQ(app.InitKrApp(), 1);
    EXPECT_EQ(GetSoundDevice(), nullptr);
    // A second failed attempt must not add another line to the log.
    EXPECT_FALSE(app.CreateSoundDeviceOnMainWindow());
    ASSERT_EQ(app.lines.size(), 1u);
    EXPECT_NE(app.lines[0].find("runs silent"), std::string::npos) << app.lines[0];
    SoundHandle* ping = sound_.AddSound("ping", false, 1);
    ASSERT_NE(ping, nullptr);
    // The handle exists, but CreateSound refuses to make a sound while there is no device.
    EXPECT_EQ(ping->GetSound(), nullptr);
    EXPECT_FALSE(ping->Play(1, 0, false));
    // Once creation works again, a repeated start must supply the device without logging anything
    // more.
    platform::SetAudioDeviceCreateFails(false);
    EXPECT_EQ(app.InitKrApp(), 1);
    EXPECT_NE(GetSoundDevice(), nullptr);
    EXPECT_EQ(app.lines.size(), 1u);
}

TEST_F(SoundAppTest, SoundNamesResolveUnderTheSoundFolder) {
    EXPECT_EQ(app_.ResolveSoundPath("a.wav"), bench_.Folder() + "Sounds\\a.wav");
    EXPECT_EQ(app_.ResolveSoundPath("/abs/a.wav"), "/abs/a.wav");
}

TEST(MidiMusicTest, TheEmptyListOnlyKeepsItsFlags) {
    EXPECT_EQ(MidiMusic::MasterVolume(50), -750);
    EXPECT_EQ(MidiMusic::MasterVolume(100), 500);
    MidiMusic::Enable(true);
    MidiMusic::PauseAll(true);
    EXPECT_TRUE(MidiMusic::IsEnabled());
    EXPECT_TRUE(MidiMusic::IsPaused());
    MidiMusic::PauseAll(false);
    // The flags are static and outlive the test, so both are switched off again.
    MidiMusic::Enable(false);
    EXPECT_TRUE(MidiMusic::List().empty());
}

}  // namespace
