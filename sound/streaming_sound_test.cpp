#include "sound/streaming_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "sound/sound_device.h"
#include "sound/sound_file_factory.h"
#include "sound/sound_handle.h"
#include "sound/testing/sound_fixtures.h"

namespace {

using sound_testing::Peak;

TEST(StreamChunkTest, ChunksAreThreeSixteenthsOfASecondInWholeFrames) {
    const struct {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint32_t bytes;
    } cases[] = {{2, 44100, 33072}, {1, 22050, 8268}, {1, 44100, 16536}, {2, 48000, 36000}};
    for (const auto& c : cases) {
        WAVEFORMATEX f;
        f.nChannels = c.channels;
        f.nSamplesPerSec = c.rate;
        f.nBlockAlign = static_cast<std::uint16_t>(2 * c.channels);
        EXPECT_EQ(StreamChunkSize(f), c.bytes) << c.channels << " " << c.rate;
    }
}

class StreamingSoundTest : public ::testing::Test {
protected:
    // A streamed mono sine of `seconds` at 44.1 kHz.
    CStreamingSound& Load(double seconds) {
        const auto frames = static_cast<std::uint32_t>(seconds * 44100);
        const std::string path = bench_.Write(
            "song.ogg", sound_testing::EncodeOgg(sound_testing::SineFloat(frames, 1, 44100, 440, 0.5), 1, 44100));
        EXPECT_TRUE(handle_.Load(path.c_str(), true, 1));
        CStreamingSound* stream = handle_.GetSound() ? handle_.GetSound()->AsStream() : nullptr;
        EXPECT_NE(stream, nullptr);
        return *stream;
    }
    std::int32_t VoiceVolume(CStreamingSound& stream) {
        std::int32_t v = 0;
        stream.Voice(0)->GetVolume(&v);
        return v;
    }

    sound_testing::SoundBench bench_;
    SoundHandle handle_;
};

TEST_F(StreamingSoundTest, AOneSecondStreamEndsWithSilenceAndStops) {
    CStreamingSound& stream = Load(1.0);
    EXPECT_EQ(stream.BufferSize(), 16u * 16536);
    EXPECT_FALSE(handle_.SetFrequency(22050));  // streams have no rate control
    ASSERT_TRUE(handle_.Play(0, 0, false));
    std::vector<std::int16_t> all;
    int chunks = 0;
    while (stream.IsPlaying() && chunks < 20) {
        const auto out = bench_.MixChunk(stream);
        all.insert(all.end(), out.begin(), out.end());
        ++chunks;
    }
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(chunks, 6);  // 6 x 8268 frames is the first count past one second
    EXPECT_GT(Peak(all, 0, 1000, 40000), 15000);
    EXPECT_LT(Peak(all, 0, 45000), 300);  // only silence after the sound
}

TEST_F(StreamingSoundTest, AShortLoopRefillsEachChunkFromTheStart) {
    CStreamingSound& stream = Load(0.05);  // 2205 frames, a quarter of a chunk
    ASSERT_TRUE(handle_.Play(0, 0, true));
    std::vector<std::int16_t> out;
    for (int i = 0; i < 40; ++i) out = bench_.MixChunk(stream);  // past the whole ring twice
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_GT(Peak(out, 0), 15000);
    ASSERT_TRUE(handle_.Stop());
    EXPECT_FALSE(stream.WorkerRunning());
}

TEST_F(StreamingSoundTest, AWorkerWokenOnceForSeveralChunksRefillsThemAll) {
    // A mono sine whose level rises all through, so a chunk played again
    // from an earlier pass of the ring shows as a drop.
    constexpr std::uint32_t kFrames = 44100 * 8;
    std::vector<float> rising(kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        rising[i] = static_cast<float>((0.05 + 0.1 * t) * std::sin(2 * 3.14159265358979 * 440 * t));
    }
    ASSERT_TRUE(handle_.Load(bench_.Write("rising.ogg", sound_testing::EncodeOgg(rising, 1, 44100)).c_str(), true, 1));
    CStreamingSound& stream = *handle_.GetSound()->AsStream();
    ASSERT_TRUE(handle_.Play(0, 0, false));
    std::vector<std::int16_t> all;
    // Eight mixes of four chunks each take the play cursor twice round the
    // ring; each wakes the worker at most twice, as the mix sets the notify
    // event four times while the worker waits for the mixer; then one chunk
    // at a time.
    for (int i = 0; i < 8 + 8; ++i) {
        const auto out = bench_.MixChunk(stream, i < 8 ? 4 : 1);
        all.insert(all.end(), out.begin(), out.end());
    }
    ASSERT_TRUE(stream.IsPlaying());
    const std::size_t chunk = stream.ChunkSize() / 2;
    int previous = 0;
    for (std::size_t at = 0; at + chunk <= all.size() / 2; at += chunk) {
        const int peak = Peak(all, 0, at, chunk);
        EXPECT_GT(peak, previous - 300) << "chunk " << at / chunk;
        previous = std::max(previous, peak);
    }
    EXPECT_GT(previous, 0.05 * 32768 + 0.1 * 32768 * all.size() / 2 / 44100 - 1000);
}

TEST_F(StreamingSoundTest, FadeInRisesFromTheStartVolumeToTheStreamVolume) {
    CStreamingSound& stream = Load(10.0);
    ASSERT_TRUE(handle_.FadeIn(1000));
    EXPECT_EQ(VoiceVolume(stream), CStreamingSound::kFadeInStartVolume);
    bench_.Clock().Advance(500);
    bench_.MixChunk(stream);
    EXPECT_EQ(VoiceVolume(stream), PerceptualVolume(0.5));
    bench_.Clock().Advance(600);
    bench_.MixChunk(stream);
    EXPECT_EQ(VoiceVolume(stream), 0);
    EXPECT_EQ(stream.ReadFade().direction, 0);
    EXPECT_FALSE(handle_.FadeIn(1000));  // playing without a fade
}

TEST_F(StreamingSoundTest, FadeOutHalfWayThroughAFadeInTurnsRound) {
    CStreamingSound& stream = Load(10.0);
    ASSERT_TRUE(handle_.SetVolume(0.5));  // the fade's target
    ASSERT_TRUE(handle_.FadeIn(2000));
    bench_.Clock().Advance(1000);
    ASSERT_TRUE(handle_.FadeOut(1000));
    bench_.MixChunk(stream);
    EXPECT_EQ(VoiceVolume(stream), PerceptualVolume(0.5 * 0.5));  // from half the level
    bench_.Clock().Advance(250);
    bench_.MixChunk(stream);
    EXPECT_EQ(VoiceVolume(stream), PerceptualVolume(0.5 * 0.25));
    bench_.Clock().Advance(250);
    bench_.MixChunk(stream);  // silent 500 ms after the turn: stopped
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.StreamVolume(), PerceptualVolume(0.5));
    EXPECT_FALSE(handle_.FadeOut(100));  // not playing
}

TEST_F(StreamingSoundTest, StopEndsAFadeAndTheNextFadeInStartsFromSilence) {
    CStreamingSound& stream = Load(10.0);
    ASSERT_TRUE(handle_.FadeIn(1000));
    bench_.Clock().Advance(800);
    bench_.MixChunk(stream);
    ASSERT_TRUE(handle_.Stop());
    EXPECT_EQ(stream.ReadFade().direction, 0);
    EXPECT_FALSE(stream.WorkerRunning());
    ASSERT_TRUE(handle_.FadeIn(1000));
    EXPECT_EQ(VoiceVolume(stream), CStreamingSound::kFadeInStartVolume);
    std::uint32_t play = 1;
    stream.Voice(0)->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST_F(StreamingSoundTest, PlayingAgainWhileTheWorkerLeavesStartsANewWorker) {
    // The worker of a non-looping stream leaves once the sound has played;
    // a restart that comes while it is leaving must not be left without one.
    CStreamingSound& stream = Load(1.0);
    std::promise<void> leaving;
    std::promise<void> go;
    std::shared_future<void> go_future = go.get_future().share();
    stream.SetWorkerLeavingHookForTest([&leaving, go_future] {
        leaving.set_value();
        // Long enough for the restart below to run meanwhile; a Play that
        // waits for this worker waits this long.
        go_future.wait_for(std::chrono::milliseconds(100));
    });
    ASSERT_TRUE(handle_.Play(0, 0, false));
    for (int chunks = 0; stream.IsPlaying() && chunks < 20; ++chunks) bench_.MixChunk(stream);
    ASSERT_FALSE(stream.IsPlaying());
    ASSERT_EQ(leaving.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    stream.SetWorkerLeavingHookForTest(nullptr);
    ASSERT_TRUE(handle_.Play(0, 0, false));  // while the old worker is still on its way out
    go.set_value();
    EXPECT_TRUE(stream.IsPlaying());
    const std::uint64_t before = stream.RefillCount();
    bench_.MixChunk(stream);
    EXPECT_GT(stream.RefillCount(), before) << "no worker refills the restarted stream";
    EXPECT_TRUE(stream.WorkerRunning());
    ASSERT_TRUE(handle_.Stop());
}

TEST_F(StreamingSoundTest, DestroyingAPlayingStreamJoinsItsWorker) {
    CStreamingSound& stream = Load(5.0);
    ASSERT_TRUE(handle_.Play(0, 0, true));
    bench_.MixChunk(stream);
    ASSERT_TRUE(stream.WorkerRunning());
    handle_.SetSound(nullptr);  // stops, joins, then closes
    EXPECT_EQ(platform::AudioVoicesPlaying(), 0);
}

// PCM held in memory as given, which may end in a part frame (no file
// kind the program streams gives one, but a loop must not be put out of
// step by it).
class PcmInMemory : public CMemoryFile {
public:
    PcmInMemory(const std::string& bytes, std::uint16_t channels, std::uint16_t bits) {
        data_.assign(bytes.begin(), bytes.end());
        has_data_ = true;
        SetPcmFormat(channels, 44100, bits);
    }
};

// A looping stream of a file that ends in a part frame starts every pass on
// a whole frame: the left channel stays above zero and the right one below
// (or above, for mono), which one byte out of step would turn round.
TEST_F(StreamingSoundTest, ALoopEndingInAPartFrameStartsEachPassOnAWholeFrame) {
    const std::string mono16 = sound_testing::Pcm16(std::vector<std::int16_t>(500, 1000));
    std::string stereo16;
    for (int i = 0; i < 250; ++i) stereo16 += sound_testing::Pcm16({1000, -1000});
    std::string stereo8;
    for (int i = 0; i < 500; ++i) stereo8 += "\xc0\x40";
    const struct {
        const char* what;
        std::string pcm;
        std::uint16_t channels;
        std::uint16_t bits;
    } cases[] = {
        {"16-bit mono and one byte", mono16 + "\x01", 1, 16},
        {"16-bit stereo and two bytes", stereo16 + "\x01\x02", 2, 16},
        {"16-bit stereo and three bytes", stereo16 + "\x01\x02\x03", 2, 16},
        {"8-bit stereo and one byte", stereo8 + "\x10", 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CSoundFile> file = std::make_unique<PcmInMemory>(c.pcm, c.channels, c.bits);
        const std::uint32_t chunk = StreamChunkSize(*file->GetFormat());
        ASSERT_EQ(CreateStreamingSound(&handle_, file, GetSoundDevice(), chunk), S_OK);
        CStreamingSound& stream = *handle_.GetSound()->AsStream();
        ASSERT_TRUE(handle_.Play(0, 0, true));
        const bool rightBelow = c.channels == 2;
        for (int i = 0; i < 20; ++i) {  // past the whole ring once
            const std::vector<std::int16_t> out = bench_.MixChunk(stream);
            int leftLow = INT_MAX, rightFar = INT_MIN;
            for (std::size_t f = 0; f < out.size() / 2; ++f) {
                leftLow = std::min<int>(leftLow, out[2 * f]);
                rightFar = std::max<int>(rightFar, rightBelow ? out[2 * f + 1] : -out[2 * f + 1]);
            }
            ASSERT_GT(leftLow, 0) << "chunk " << i;
            ASSERT_LT(rightFar, 0) << "chunk " << i;
        }
        ASSERT_TRUE(handle_.Stop());
        handle_.SetSound(nullptr);
        bench_.Mix(4410);  // the stopped stream's fade out, before the next
    }
}

}  // namespace
