#pragma once
// Sound files made in tests, and the manual sound device the tests drive.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dsound_config.h"
#include "platform/testing/temp_dir.h"

class CStreamingSound;

namespace sound_testing {

// A RIFF WAVE file of the given PCM bytes.  fmt_size (16 by default) and
// data_size (the bytes' length by default) may lie; extra chunks go before
// the data chunk.
struct WavLayout {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint32_t fmt_size = 16;
    std::string fmt_extra;  // bytes after the 16 format bytes
    std::string chunks_before_data;
    std::int64_t data_size = -1;
};
std::string MakeWav(const WavLayout& layout, const std::string& pcm);
// 16-bit little-endian bytes of the samples.
std::string Pcm16(const std::vector<std::int16_t>& samples);
// frames of a sine (interleaved when stereo) at amplitude 0..1.
std::vector<std::int16_t> Sine(std::uint32_t frames, std::uint16_t channels, std::uint32_t rate, double hz,
                               double amplitude);

// An Ogg Vorbis file of interleaved float samples, encoded with libvorbisenc
// as one logical stream of the given serial number.
std::string EncodeOgg(const std::vector<float>& interleaved, int channels, long rate, float quality = 0.4f,
                      int serial = 12345);
std::vector<float> SineFloat(std::uint32_t frames, int channels, long rate, double hz, double amplitude);

// A sound device in manual mode on the desktop window and a manual clock,
// for one test; files go in a private folder.
class SoundBench {
public:
    SoundBench();
    ~SoundBench();
    SoundBench(const SoundBench&) = delete;
    SoundBench& operator=(const SoundBench&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
    const std::string& Folder() const { return dir_.Path(); }
    platform::ManualClock& Clock() { return *clock_; }

    // Mixes frames of output.
    std::vector<std::int16_t> Mix(std::uint32_t frames);
    // Mixes `chunks` chunks of the stream's buffer (a stream at the mix rate)
    // at once and waits until its worker has woken for their notifications
    // and handled them (or has ended).  Several chunks mixed at once stand
    // for a worker that was late: their notifications wake it only once.
    std::vector<std::int16_t> MixChunk(CStreamingSound& stream, std::uint32_t chunks = 1);

private:
    platform::ScopedManualAudio manual_;
    platform::ScopedManualClock clock_;
    kr_testing::TempDir dir_;
};

// Peak of the absolute samples of one channel (0 left, 1 right) in a range of frames.
int Peak(const std::vector<std::int16_t>& out, int channel, std::size_t first = 0, std::size_t count = SIZE_MAX);

}  // namespace sound_testing
