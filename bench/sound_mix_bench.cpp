// The sound mix of a busy game: the sound layer in manual mode, the real
// generated content (the first level song, streamed from its Ogg file, and
// fourteen of the play screen's effects decoded into sound handles from
// the build's game folder), the song playing and every effect playing at
// once, looping so that all of them overlap for the whole second, at mixed
// volumes and pans, a third of them at a shifted pitch (resampled), as the
// game's merges, pops and chamber sounds are.
//
// One iteration mixes one second of audio (44,100 stereo frames) in blocks
// of 512 frames, the output's own period.  The figure is the mixing
// thread's processor time; "pct_of_core" is that time over the second of
// audio it produces.  Goal: under 1 % of one core.  The song's decoding
// runs on the stream's worker thread and is not part of the mix: between
// blocks the benchmark waits (outside the timing) for the worker to refill
// each chunk of the song the mix has played, as it does in real time.
//
// References in the same run: the same device mixing silence (no voice
// playing) and mixing the song alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/dsound_config.h"
#include "platform/perf_counter.h"
#include "sound/direct_sound.h"
#include "sound/sound_device.h"
#include "sound/sound_handle.h"
#include "sound/streaming_sound.h"

namespace {

constexpr std::uint32_t kSecondFrames = 44100;
constexpr std::uint32_t kBlock = 512;

const char* const kSong = "music/song_01.ogg";
const char* const kEffects[] = {
    "states/playing/tuzzle/merge.ogg",   "states/playing/tuzzle/merge2.ogg",  "states/playing/tuzzle/merge3.ogg",
    "states/playing/tuzzle/merge4.ogg",  "states/playing/tuzzle/bigmerge.ogg", "states/playing/tuzzle/popsmall.ogg",
    "states/playing/tuzzle/popmed.ogg",  "states/playing/tuzzle/popbig.ogg",  "states/playing/tuzzle/rainbow.ogg",
    "sfx/ball_hits_container.ogg",       "sfx/ball_shoots_in.ogg",            "sfx/splat.ogg",
    "states/playing/progress.ogg",       "states/playing/drain.ogg",
};

std::string SoundPath(const char* name) { return std::string(KR_GAME_DIR) + "/Sounds/" + name; }

// The device, the song and the effects; what plays is the caller's choice.
struct Mix {
    platform::ScopedManualAudio manual;
    SoundHandle song;
    std::vector<std::unique_ptr<SoundHandle>> effects;
    CStreamingSound* stream = nullptr;
    bool ready = false;

    Mix() {
        CreateSoundDevice(platform::GetDesktopWindow());
        ready = song.Load(SoundPath(kSong).c_str(), true, 1) && song.GetSound() != nullptr;
        stream = ready ? song.GetSound()->AsStream() : nullptr;
        ready = ready && stream != nullptr;
        for (const char* name : kEffects) {
            auto h = std::make_unique<SoundHandle>();
            ready = ready && h->Load(SoundPath(name).c_str(), false, 1);
            effects.push_back(std::move(h));
        }
    }
    ~Mix() {
        song.SetSound(nullptr);
        effects.clear();
        ReleaseSoundDevice();
    }
    void PlaySong() {
        song.Play(-300, 0, true);
        played = 0;
        refillsAtStart = refillsSeen = stream->RefillCount();
    }
    std::uint64_t refillsAtStart = 0;
    void PlayEffects() {
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const int n = static_cast<int>(i);
            if (n % 3 == 0) effects[i]->SetFrequency(static_cast<std::uint32_t>(44100 + 2205 * (n % 5 - 2) + 1000));
            effects[i]->Play(-150 * (n % 6), (n % 5 - 2) * 2000, true);
        }
    }
    // After a block is mixed: each time the song's play cursor passes into
    // a new chunk, wait (at most 50 ms) for the worker's refill, as the
    // worker keeps up in real time.
    void AfterBlock(std::uint32_t frames) {
        if (stream == nullptr || !stream->IsPlaying() || stream->ChunkSize() == 0) return;
        played += frames * 4ull;
        const std::uint64_t chunk = played / stream->ChunkSize();
        if (chunk == chunksPassed) return;
        chunksPassed = chunk;
        for (int i = 0; i < 50 && stream->RefillCount() == refillsSeen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        refillsSeen = stream->RefillCount();
    }
    std::uint64_t played = 0;
    std::uint64_t chunksPassed = 0;
    std::uint64_t refillsSeen = 0;
};

// Mixes one second per iteration; the mixing thread's time is the figure.
void MixSeconds(benchmark::State& state, Mix& mix) {
    std::vector<std::int16_t> out(kBlock * 2);
    double seconds = 0.0;
    for (auto _ : state) {
        double mixing = 0.0;
        for (std::uint32_t done = 0; done < kSecondFrames; done += kBlock) {
            const std::uint32_t frames = std::min(kBlock, kSecondFrames - done);
            const double start = platform::ThreadCpuSeconds();
            platform::MixAudio(out.data(), frames);
            mixing += platform::ThreadCpuSeconds() - start;
            benchmark::DoNotOptimize(out.data());
            mix.AfterBlock(frames);
        }
        state.SetIterationTime(mixing);
        seconds += mixing;
    }
    const double audio = static_cast<double>(state.iterations());
    state.counters["pct_of_core"] = audio > 0 ? 100.0 * seconds / audio : 0.0;
    state.counters["voices"] = platform::AudioVoicesPlaying();
    state.counters["goal_pct"] = 1.0;
}

void BusyGameMix(benchmark::State& state) {
    Mix mix;
    if (!mix.ready) {
        state.SkipWithError("the song or an effect could not be loaded from " KR_GAME_DIR "/Sounds");
        return;
    }
    mix.PlaySong();
    mix.PlayEffects();
    MixSeconds(state, mix);
    state.counters["song_playing"] = mix.stream->IsPlaying() ? 1 : 0;
    state.counters["song_refills"] = static_cast<double>(mix.stream->RefillCount() - mix.refillsAtStart);
}
BENCHMARK(BusyGameMix)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void ReferenceSongAlone(benchmark::State& state) {
    Mix mix;
    if (!mix.ready) {
        state.SkipWithError("the song could not be loaded from " KR_GAME_DIR "/Sounds");
        return;
    }
    mix.PlaySong();
    MixSeconds(state, mix);
}
BENCHMARK(ReferenceSongAlone)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void ReferenceSilence(benchmark::State& state) {
    Mix mix;
    MixSeconds(state, mix);
}
BENCHMARK(ReferenceSilence)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
