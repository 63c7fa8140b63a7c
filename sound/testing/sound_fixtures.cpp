/*
 * Builds sound files in memory and reads back what the sound device mixes. Samples from Sine pass
 * through Pcm16 into MakeWav, while samples from SineFloat go straight to EncodeOgg; both builders
 * return a whole file as a byte string that SoundBench::Write can store. SoundBench creates the
 * device in its constructor and releases it in its destructor, so mixing belongs within its
 * lifetime. Peak then measures one channel of the mixed stereo output.
 */
#include "sound/testing/sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/dialog.h"
#include "sound/sound_device.h"
#include "sound/streaming_sound.h"

namespace sound_testing {
namespace {

// Shifting writes the low byte first whatever the host's byte order: 16 becomes 10 00 00 00 in
// hex.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

}  // namespace

std::string MakeWav(const WavLayout& layout, const std::string& pcm) {
    std::string fmt;
    Put16(fmt, layout.tag);
    Put16(fmt, layout.channels);
    Put32(fmt, layout.rate);
    // Bytes per frame, multiplied before dividing: stereo at 16 bits gives 2 * 16 / 8 = 4, and at
    // 44100 Hz the byte rate below is 176400.
    const std::uint16_t align = static_cast<std::uint16_t>(layout.channels * layout.bits / 8);
    Put32(fmt, layout.rate * align);
    Put16(fmt, align);
    Put16(fmt, layout.bits);
    fmt += layout.fmt_extra;
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, layout.fmt_size);
    // The format bytes are cut or zero-filled to the declared size, so the next chunk starts where
    // that size says. With fmt_size 18 and no extra bytes, the two added zeros read as an extra
    // count of 0.
    body += fmt.substr(0, layout.fmt_size);
    if (layout.fmt_size > fmt.size()) body.append(layout.fmt_size - fmt.size(), '\0');
    // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's own size.
    if (body.size() % 2) body += '\0';
    body += layout.chunks_before_data;
    body += "data";
    // Only the size field follows data_size; the PCM bytes are appended whole either way.
    Put32(body, layout.data_size < 0 ? static_cast<std::uint32_t>(pcm.size()) : static_cast<std::uint32_t>(layout.data_size));
    body += pcm;
    std::string file = "RIFF";
    // The RIFF size counts everything after itself. A default layout with 4 PCM bytes gives 4 + 24
    // + 8 + 4 = 40, in a file of 48 bytes.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string Pcm16(const std::vector<std::int16_t>& samples) {
    std::string s;
    s.reserve(samples.size() * 2);
    for (std::int16_t v : samples) Put16(s, static_cast<std::uint16_t>(v));
    return s;
}

std::vector<std::int16_t> Sine(std::uint32_t frames, std::uint16_t channels, std::uint32_t rate, double hz,
                               double amplitude) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Amplitude 1 peaks at 32767, the largest 16-bit sample; a larger amplitude would not fit
        // the cast below.
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i) * channels + c] = static_cast<std::int16_t>(std::lrint(v));
    }
    return out;
}

std::vector<float> SineFloat(std::uint32_t frames, int channels, long rate, double hz, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i) * channels + c] = v;
    }
    return out;
}

std::string EncodeOgg(const std::vector<float>& interleaved, int channels, long rate, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // An empty string tells the caller that the encoder refused this mix of channels, rate and
    // quality.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) return {};
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    // Unforced, a page comes out only once libogg has gathered enough packets for it; forced,
    // whatever waits is written. The page points into the stream's own storage, so its bytes are
    // copied before the next call.
    const auto flush_pages = [&](bool force) {
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), page.header_len);
            out.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Vorbis wants the audio to begin on a fresh page, so the headers are forced out before any
    // audio packet goes in.
    flush_pages(true);

    const std::size_t frames = interleaved.size() / channels;
    const std::size_t step = 1024;
    std::size_t at = 0;
    ogg_packet packet;
    for (;;) {
        // 2500 frames go in as 1024, 1024 and 452, then a last pass gets 0.
        const std::size_t n = std::min(step, frames - at);
        if (n == 0) {
            // Writing zero frames marks the end of the stream. The encoder then releases the
            // blocks it held back, which is why the loop breaks only after draining them.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // libvorbis takes one array per channel, so the interleaved input is split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(at + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush_pages(false);
            }
        }
        if (n == 0) break;
    }
    flush_pages(true);
    // The block and the encoder state refer to the info, so the info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

SoundBench::SoundBench() { CreateSoundDevice(platform::GetDesktopWindow()); }

SoundBench::~SoundBench() { ReleaseSoundDevice(); }

std::vector<std::int16_t> SoundBench::Mix(std::uint32_t frames) {
    std::vector<std::int16_t> out;
    platform::MixAudio(out, frames);
    return out;
}

std::vector<std::int16_t> SoundBench::MixChunk(CStreamingSound& stream, std::uint32_t chunks) {
    // Read before mixing, so that a refill made while Mix is still running counts. Read
    // afterwards, it could already include that refill, and the wait would run to its limit.
    const std::uint64_t before = stream.RefillCount();
    // Bytes per chunk over bytes per frame: a chunk of 16384 bytes with 4-byte frames is 4096
    // frames.
    const std::uint32_t frames = chunks * (stream.ChunkSize() / stream.File()->GetFormat()->nBlockAlign);
    // Taken before mixing, which may itself bring the stream to its end. A stream that was not
    // playing has no refill to wait for.
    const bool running = stream.WorkerRunning() && stream.IsPlaying();
    std::vector<std::int16_t> out = Mix(frames);
    if (!running) return out;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // One change of the count is enough, however many chunks were mixed. After ten seconds the
    // output is returned anyway, without an error.
    while (stream.RefillCount() == before && stream.WorkerRunning() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return out;
}

int Peak(const std::vector<std::int16_t>& out, int channel, std::size_t first, std::size_t count) {
    int peak = 0;
    const std::size_t frames = out.size() / 2;
    // Comparing i - first with count keeps the default count of SIZE_MAX from overflowing, as
    // first + count would. Widening to int lets -32768 give 32768. An empty range gives 0.
    for (std::size_t i = first; i < frames && i - first < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(out[2 * i + channel])));
    return peak;
}

}  // namespace sound_testing
