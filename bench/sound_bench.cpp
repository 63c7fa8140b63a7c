// The sound layer's costs, each against a reference in the same run:
//   - Mixing: 32 looping voices of 44.1 kHz stereo, a third of them
//     resampled, with volume and pan.  "pct_of_core" is the processor time
//     of the mix as a percentage of the audio time it produces (goal: under 1).
//   - Streaming: a 60-second Ogg song decoded through the streaming sound
//     (play's first fill, the worker thread's refills and notifications,
//     with the mixer pulling it) against a plain libvorbisfile decode loop
//     of the same file to the same 16-bit stereo PCM.  Each iteration runs
//     both, one after the other, so that a change in the machine's load
//     falls on both alike.  "x_plain" is the median over the iterations of
//     the streamed side's processor time over the plain loop's (goal: within
//     1.1); the streamed side counts every thread but the time the mixing
//     thread spends mixing and waiting for the next refill.
//     "x_plain_with_mixing" counts the mixing thread too, which plays the
//     song and which the plain loop does not do.  BM_StreamingFileDecode
//     measures the file's decoding alone, as the worker reads it, against
//     the plain loop the same way.
// Processor time, not wall time, so that a busy machine does not skew the
// figures.  The worker sleeps between refills and wakes once a chunk (about
// 320 times for the song); on a heavily loaded virtual machine each wake on
// another processor can be charged tens of microseconds, which shows in
// "x_plain".  Running the program on one processor (taskset -c N) leaves
// that out and measures the work itself.

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/dsound_config.h"
#include "platform/perf_counter.h"
#include "sound/sound_device.h"
#include "sound/ogg_file.h"
#include "sound/sound_handle.h"
#include "sound/streaming_sound.h"
#include "sound/testing/sound_fixtures.h"

namespace {

constexpr std::uint32_t kBlock = 512;

double CpuSeconds() { return platform::ProcessCpuSeconds(); }

const kr_testing::TempDir& Folder() {
    static kr_testing::TempDir dir;
    return dir;
}

const std::string& SongPath() {
    static const std::string path = Folder().Write(
        "song.ogg", sound_testing::EncodeOgg(sound_testing::SineFloat(44100 * 60, 2, 44100, 440, 0.4), 2, 44100));
    return path;
}

void BM_Mix32Voices(benchmark::State& state) {
    platform::ScopedManualAudio manual;
    CreateSoundDevice(platform::GetDesktopWindow());
    std::vector<std::unique_ptr<SoundHandle>> voices;
    sound_testing::WavLayout stereo;
    stereo.channels = 2;
    const std::string wav = Folder().Write(
        "loop.wav", sound_testing::MakeWav(stereo, sound_testing::Pcm16(sound_testing::Sine(88200, 2, 44100, 330, 0.05))));
    for (int i = 0; i < 32; ++i) {
        auto h = std::make_unique<SoundHandle>();
        h->Load(wav.c_str(), false, 1);
        if (i % 3 == 0) h->SetFrequency(22050 + 1000 * i);
        h->Play(-100 * (i % 10), (i % 5 - 2) * 1500, true);
        voices.push_back(std::move(h));
    }
    std::vector<std::int16_t> out(kBlock * 2);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        platform::MixAudio(out.data(), kBlock);
        seconds += CpuSeconds() - start;
        benchmark::DoNotOptimize(out.data());
    }
    const double audio = static_cast<double>(state.iterations()) * kBlock / 44100.0;
    state.counters["pct_of_core"] = 100.0 * seconds / audio;
    voices.clear();
    ReleaseSoundDevice();
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);

// Processor seconds of one plain libvorbisfile decode of the file to 16-bit
// signed little-endian PCM; negative when the file cannot be opened.
double PlainDecodeSeconds(const std::string& path) {
    static std::vector<char> buffer(4096);
    const double start = CpuSeconds();
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return -1.0;
    long total = 0, got = 0;
    int link = 0;
    while ((got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &link)) > 0) total += got;
    ov_clear(&file);
    benchmark::DoNotOptimize(total);
    return CpuSeconds() - start;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

void BM_PlainVorbisfileDecode(benchmark::State& state) {
    const std::string& path = SongPath();
    for (auto _ : state) {
        if (PlainDecodeSeconds(path) < 0.0) {
            state.SkipWithError("cannot open the song");
            return;
        }
    }
}
BENCHMARK(BM_PlainVorbisfileDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StreamingSoundDecode(benchmark::State& state) {
    const std::string& path = SongPath();
    platform::ScopedManualAudio manual;
    CreateSoundDevice(platform::GetDesktopWindow());
    SoundHandle song;
    song.Load(path.c_str(), true, 1);
    CStreamingSound* stream = song.GetSound() ? song.GetSound()->AsStream() : nullptr;
    if (stream == nullptr) {
        state.SkipWithError("cannot stream the song");
        return;
    }
    const std::uint32_t chunk_frames = stream->ChunkSize() / 4;
    std::vector<std::int16_t> out(static_cast<std::size_t>(chunk_frames) * 2);
    std::vector<double> ratios, with_mixing;
    for (auto _ : state) {
        const double plain = PlainDecodeSeconds(path);
        const double start = CpuSeconds();
        song.Play(0, 0, false);  // fills the buffer from the start of the file
        const double mix_start = platform::ThreadCpuSeconds();
        while (stream->IsPlaying()) {
            const std::uint64_t before = stream->RefillCount();
            platform::MixAudio(out.data(), chunk_frames);
            while (stream->RefillCount() == before && stream->WorkerRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // without spinning
        }
        const double mixing = platform::ThreadCpuSeconds() - mix_start;
        const double all = CpuSeconds() - start;
        if (plain <= 0.0) continue;
        ratios.push_back((all - mixing) / plain);
        with_mixing.push_back(all / plain);
    }
    state.counters["x_plain"] = Median(ratios);
    state.counters["x_plain_with_mixing"] = Median(with_mixing);
    song.SetSound(nullptr);
    ReleaseSoundDevice();
}
BENCHMARK(BM_StreamingSoundDecode)->Unit(benchmark::kMillisecond)->Iterations(9);

// The streamed file alone: what the worker's refills read, chunk by chunk.
void BM_StreamingFileDecode(benchmark::State& state) {
    const std::string& path = SongPath();
    std::vector<std::uint8_t> chunk(33072);
    std::vector<double> ratios;
    for (auto _ : state) {
        const double plain = PlainDecodeSeconds(path);
        const double start = CpuSeconds();
        CStreamingOggFile file;
        if (FAILED(file.Open(path.c_str()))) {
            state.SkipWithError("cannot open the song");
            return;
        }
        std::uint32_t got = 0;
        do {
            file.Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()), &got);
        } while (got == chunk.size());
        const double seconds = CpuSeconds() - start;
        if (plain > 0.0) ratios.push_back(seconds / plain);
    }
    state.counters["x_plain"] = Median(ratios);
}
BENCHMARK(BM_StreamingFileDecode)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
