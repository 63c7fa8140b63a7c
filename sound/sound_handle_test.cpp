/*
 * Drives SoundHandle through the public calls game code uses, against a fake program folder, clock
 * and mixer, and reads the results back from the sound object. The first tests cover loading,
 * switches, rates and volume with the window in front. The later ones put another window in the
 * foreground, count what gets queued, then call OnFocusChange by hand, because moving the
 * foreground window alone replays nothing here.
 */
#include "sound/sound_handle.h"

#include <gtest/gtest.h>

#include "platform/foreground.h"
#include "sound/sound_state.h"
#include "sound/streaming_sound.h"
#include "sound/testing/sound_fixtures.h"
#include "sound/testing/test_sound_app.h"

namespace {

using sound_testing::MakeWav;
using sound_testing::Pcm16;
using sound_testing::WavLayout;

class SoundHandleTest : public ::testing::Test {
protected:
    // The ping has 44100 samples of constant level, and the song is four seconds of mono sine.
    SoundHandleTest() : app_(bench_.Folder()) {
        bench_.Write("Sounds/ping.WAV", MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(44100, 4000))));
        bench_.Write("Sounds/song.ogg",
                     sound_testing::EncodeOgg(sound_testing::SineFloat(44100 * 4, 1, 44100, 440, 0.5), 1, 44100));
    }
    static bool Playing(SoundHandle& h) { return h.GetSound() != nullptr && h.GetSound()->IsPlaying(); }

    // Declared before app_, whose constructor needs its folder, and so also destroyed after it.
    sound_testing::SoundBench bench_;
    sound_testing::TestSoundApp app_;
};

TEST_F(SoundHandleTest, NamesWithoutADotAreWavFilesInTheSoundFolder) {
    SoundHandle h;
    ASSERT_TRUE(h.Load("ping", false, 2));
    EXPECT_EQ(h.GetSound()->name, "PING");
    EXPECT_EQ(h.GetSound()->VoiceCount(), 2u);
    // A failed Load also drops the sound already held, so the handle is empty and Play has nothing
    // to act on.
    EXPECT_FALSE(h.Load("missing", false, 1));
    EXPECT_EQ(h.GetSound(), nullptr);
    EXPECT_FALSE(h.Play(1, 0, false));  // no sound
    EXPECT_FALSE(h.Load("ping", false, 0));
    EXPECT_FALSE(h.Load("", false, 1));
}

TEST_F(SoundHandleTest, WithSoundOffEveryCommandSucceedsAndNothingSounds) {
    SoundHandle h;
    ASSERT_TRUE(h.Load("ping", false, 1));
    // Commands return true while sound is off, so only Playing tells whether anything was started.
    SoundOn = false;
    EXPECT_TRUE(h.Play(0, 0, true));
    EXPECT_TRUE(h.Stop());
    EXPECT_TRUE(h.FadeIn(100));
    EXPECT_FALSE(Playing(h));
    SoundOn = true;
    h.SetEnabled(false);
    EXPECT_TRUE(h.Play(0, 0, true));
    EXPECT_FALSE(Playing(h));
}

TEST_F(SoundHandleTest, FrequenciesOutsideTheRangeFail) {
    SoundHandle h;
    ASSERT_TRUE(h.Load("ping", false, 1));
    const struct {
        std::uint32_t hz;
        bool ok;
    } cases[] = {{50, false}, {200000, false}, {99, false}, {100, true}, {100000, true}, {0, true}};
    for (const auto& c : cases) EXPECT_EQ(h.SetFrequency(c.hz), c.ok) << c.hz;
    // Moves the rate off 44100 first, so that the reset has something to undo.
    ASSERT_TRUE(h.SetFrequency(30000));
    std::int32_t rate = 0;
    ASSERT_TRUE(h.ResetFrequency(&rate));
    EXPECT_EQ(rate, 44100);
}

TEST_F(SoundHandleTest, TheGlobalPercentScalesThePlayVolume) {
    SoundHandle h;
    ASSERT_TRUE(h.Load("ping", false, 1));
    SoundPercent = 50;
    ASSERT_TRUE(h.Play(-1000, 0, false));
    std::int32_t volume = 0;
    h.GetSound()->GetVolume(&volume);
    // Half volume takes 1610 off -1000 here, while SetVolume(0.5) gives -1899 from full, so the
    // percent is no fixed offset in decibels. The stored volume stays unscaled.
    EXPECT_EQ(volume, -2610);
    EXPECT_EQ(h.StoredVolume(), -1000);
}

TEST_F(SoundHandleTest, InTheBackgroundOneShotsAreDroppedAndLoopsWaitForTheWindow) {
    SoundHandle effect, ambience;
    ASSERT_TRUE(effect.Load("ping", false, 1));
    ASSERT_TRUE(ambience.Load("ping", false, 1));
    {
        // A null foreground window never equals the application's main window, which makes
        // IsSoundInBackground true until the scope closes.
        platform::ScopedForegroundWindow elsewhere(nullptr);
        EXPECT_TRUE(effect.Play(0, 0, false));
        EXPECT_TRUE(ambience.Play(0, 0, true));
        EXPECT_TRUE(ambience.SetVolume(0.5));
        EXPECT_FALSE(Playing(effect));
        EXPECT_FALSE(Playing(ambience));
        // The looping play and the volume change; the one-shot reported success but left no entry.
        EXPECT_EQ(SoundHandle::QueuedCount(), 2);
    }
    const std::uint32_t before = bench_.Clock().Now();
    SoundHandle::OnFocusChange(true);
    // The delay is waited once for the whole queue, not once per command.
    EXPECT_EQ(bench_.Clock().Now() - before, SoundHandle::kReplayDelayMs);
    EXPECT_TRUE(Playing(ambience));
    EXPECT_FALSE(Playing(effect));
    std::int32_t volume = 0;
    ambience.GetSound()->GetVolume(&volume);
    // The play asked for full volume and the later SetVolume for half, so -1899 shows that the
    // replay kept their order.
    EXPECT_EQ(volume, -1899);
    EXPECT_EQ(SoundHandle::QueuedCount(), 0);
    SoundHandle::OnFocusChange(true);  // nothing queued: no wait
    EXPECT_EQ(bench_.Clock().Now() - before, SoundHandle::kReplayDelayMs);
}

TEST_F(SoundHandleTest, QueuedFadesKeepOnlyTheLastFadeInAndAFadeOutCancelsIt) {
    SoundHandle a, b;
    ASSERT_TRUE(a.Load("song.ogg", true, 1));
    ASSERT_TRUE(b.Load("song.ogg", true, 1));
    platform::ScopedForegroundWindow elsewhere(nullptr);
    EXPECT_TRUE(a.FadeIn(500));
    EXPECT_TRUE(b.FadeIn(700));
    // One fade-in may wait across all handles: b's request removes a's.
    EXPECT_EQ(SoundHandle::QueuedCount(&a), 0);
    EXPECT_EQ(SoundHandle::QueuedCount(&b), 1);
    EXPECT_TRUE(b.FadeOut(300));
    EXPECT_EQ(SoundHandle::QueuedCount(), 0);
    EXPECT_TRUE(a.FadeOut(300));  // nothing to cancel: a stop is queued
    EXPECT_EQ(SoundHandle::QueuedCount(&a), 1);
}

TEST_F(SoundHandleTest, LosingTheWindowStopsFadingStreamsAndQueuesALoopingFadeInAgain) {
    SoundHandle song;
    ASSERT_TRUE(song.Load("song.ogg", true, 1));
    ASSERT_TRUE(song.FadeIn(2000));
    {
        platform::ScopedForegroundWindow elsewhere(nullptr);
        SoundHandle::OnFocusChange(false);
        EXPECT_FALSE(Playing(song));
        EXPECT_EQ(SoundHandle::QueuedCount(&song), 1);
    }
    SoundHandle::OnFocusChange(true);
    EXPECT_TRUE(Playing(song));
    // Direction 1 shows that the replay was a fade-in and not a plain looping play.
    EXPECT_EQ(song.GetSound()->AsStream()->ReadFade().direction, 1);
}

TEST_F(SoundHandleTest, AHandleThatGoesTakesItsQueuedCommandsWithIt) {
    SoundHandle keeper;
    ASSERT_TRUE(keeper.Load("ping", false, 1));
    {
        platform::ScopedForegroundWindow elsewhere(nullptr);
        auto doomed = std::make_unique<SoundHandle>();
        ASSERT_TRUE(doomed->Load("ping", false, 1));
        doomed->Play(0, 0, true);
        doomed->SetVolume(0.2);
        keeper.Play(0, 0, true);
        // Two commands belong to doomed and one to keeper, which also keeps the shared queue alive
        // after doomed is destroyed.
        EXPECT_EQ(SoundHandle::QueuedCount(), 3);
        doomed.reset();
        EXPECT_EQ(SoundHandle::QueuedCount(), 1);
    }
    SoundHandle::OnFocusChange(true);  // replays only what is still there
    EXPECT_TRUE(Playing(keeper));
}

TEST_F(SoundHandleTest, RestartLoopPlaysFromTheStartWithTheSameVolume) {
    SoundHandle song;
    ASSERT_TRUE(song.Load("song.ogg", true, 1));
    ASSERT_TRUE(song.SetVolume(0.5));
    // The 1 is kKeepVolume, so the half volume set just before stays in force.
    ASSERT_TRUE(song.Play(1, 0, true));
    // Moves the play cursor off zero; without this a restart that did not rewind would pass as
    // well.
    bench_.MixChunk(*song.GetSound()->AsStream());
    ASSERT_TRUE(song.RestartLoop());
    std::uint32_t play = 1;
    song.GetSound()->Voice(0)->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    std::int32_t volume = 0;
    song.GetSound()->GetVolume(&volume);
    EXPECT_EQ(volume, -1899);
    EXPECT_TRUE(Playing(song));
}

}  // namespace
