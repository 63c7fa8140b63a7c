/*
 * Checks the PCM sources on files written to a temporary folder: wave parsing, the float to 16-bit
 * conversion, whole and streamed Ogg decoding, and the factory's choice of reader. Inputs are
 * built in memory, some of them damaged on purpose. Expected PCM is either known beforehand or
 * comes from another read of the same audio, so the two Ogg readers also serve as checks on each
 * other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "sound/ogg_file.h"
#include "sound/sound_file_factory.h"
#include "sound/sound_handle.h"
#include "sound/testing/sound_fixtures.h"
#include "sound/wave_file.h"

namespace {

using sound_testing::MakeWav;
using sound_testing::Pcm16;
using sound_testing::WavLayout;

class SoundFileTest : public ::testing::Test {
protected:
    // Reads once from the current position, up to 4 MiB, and cuts the string to what came. A
    // second call at the end therefore gives an empty string. PCM longer than 4 MiB would come
    // back short.
    std::string ReadAll(CSoundFile& file) {
        std::string out(1 << 22, '\0');
        std::uint32_t got = 0;
        EXPECT_EQ(file.Read(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::uint32_t>(out.size()), &got),
                  S_OK);
        out.resize(got);
        return out;
    }
    kr_testing::TempDir dir_;
};

TEST_F(SoundFileTest, WaveFilesReadTheirFormatAndData) {
    const std::string pcm = Pcm16({1, -2, 3, -4, 5, -6});
    WavLayout stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    // The explicit length 12 is needed because the literal contains zero bytes: 4 for the id, 4
    // for the size, 3 of content and 1 of padding. A parser that steps over 3 bytes and not 4
    // would misread the next chunk.
    stereo.chunks_before_data = std::string("LIST\x03\0\0\0abc\0", 12);  // odd size, padded
    CWaveFile wav;
    ASSERT_EQ(wav.Open(dir_.Write("a.wav", MakeWav(stereo, pcm)).c_str()), S_OK);
    ASSERT_NE(wav.GetFormat(), nullptr);
    EXPECT_EQ(wav.GetFormat()->nChannels, 2);
    EXPECT_EQ(wav.GetFormat()->nSamplesPerSec, 22050u);
    EXPECT_EQ(wav.GetFormat()->nBlockAlign, 4);
    // Six samples of two bytes, which is three stereo frames of four bytes.
    EXPECT_EQ(wav.GetSize(), 12u);
    EXPECT_EQ(ReadAll(wav), pcm);
    EXPECT_EQ(ReadAll(wav), "");  // at the end
    ASSERT_EQ(wav.SeekToStart(), S_OK);
    EXPECT_EQ(ReadAll(wav), pcm);
}

TEST_F(SoundFileTest, ANonPcmFormatKeepsItsExtraBytes) {
    WavLayout adpcm;
    adpcm.tag = 2;
    adpcm.fmt_size = 22;
    // The 22-byte chunk is the 16-byte basic record, a two-byte count of 4, and then the four
    // bytes "wxyz".
    adpcm.fmt_extra = std::string("\x04\0wxyz", 6);
    CWaveFile wav;
    ASSERT_EQ(wav.Open(dir_.Write("b.wav", MakeWav(adpcm, "abcd")).c_str()), S_OK);
    EXPECT_EQ(wav.GetFormat()->wFormatTag, 2);
    EXPECT_EQ(wav.GetFormat()->cbSize, 4);
    EXPECT_EQ(std::string(wav.GetFormatExtra().begin(), wav.GetFormatExtra().end()), "wxyz");
}

TEST_F(SoundFileTest, DamagedWaveFilesFailOrAreCutToWhatIsThere) {
    const std::string pcm = Pcm16(std::vector<std::int16_t>(100, 7));
    WavLayout short_fmt;
    // Two bytes short of the 16 that a PCM format record takes.
    short_fmt.fmt_size = 14;
    WavLayout claims_more;
    claims_more.data_size = 1 << 30;
    WavLayout extra_too_long;
    extra_too_long.tag = 2;
    extra_too_long.fmt_size = 18;
    extra_too_long.fmt_extra = std::string("\x40\0", 2);  // 64 extra bytes in an 18-byte chunk
    const std::string good = MakeWav(WavLayout{}, pcm);

    // One reader is reused for every file here, so a failed Open must not spoil the next one.
    CWaveFile wav;
    EXPECT_EQ(wav.Open(dir_.Write("c.wav", MakeWav(short_fmt, pcm)).c_str()), E_FAIL);
    EXPECT_EQ(wav.Open(dir_.Write("d.wav", MakeWav(extra_too_long, pcm)).c_str()), E_FAIL);
    // The cuts fall in different places: nothing at all, inside the RIFF header (4 and 11), and
    // further along before any samples (20 and 40).
    for (std::size_t cut : {0u, 4u, 11u, 20u, 40u}) {
        EXPECT_EQ(wav.Open(dir_.Write("e.wav", good.substr(0, cut)).c_str()), E_FAIL) << cut;
    }
    std::string not_wave = good;
    // Bytes 8 to 11 hold the form type. The container stays well formed, so only the check for
    // "WAVE" can refuse it.
    not_wave.replace(8, 4, "AVI ");
    EXPECT_EQ(wav.Open(dir_.Write("f.wav", not_wave).c_str()), E_FAIL);
    EXPECT_EQ(wav.Open((dir_.Path() + std::string(300, 'x') + ".wav").c_str()), E_FAIL);  // too long: no cut
    EXPECT_EQ(wav.Open(dir_.Write("missing/../g.wav", "").c_str()), E_FAIL);

    ASSERT_EQ(wav.Open(dir_.Write("h.wav", MakeWav(claims_more, pcm)).c_str()), S_OK);
    // 100 samples of two bytes, although the header claims 1 GiB.
    EXPECT_EQ(wav.GetSize(), 200u);  // what the file holds
    EXPECT_EQ(ReadAll(wav), pcm);
}

// The scale is 32767 and the fraction is dropped towards zero: 0.5 gives 16383.5 and so 16383, and
// -0.5 gives -16383. That is why -1.0 gives -32767, and -32768 comes only from clipping. NaN needs
// its own result because converting it to an integer is undefined in C++.
TEST(OggConversionTest, SamplesAreScaledTruncatedAndClipped) {
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {{1.2f, 32767},
                 {-1.5f, -32768},
                 {0.5f, 16383},
                 {-0.5f, -16383},
                 {0.0f, 0},
                 {1.0f, 32767},
                 {-1.0f, -32767},
                 {std::numeric_limits<float>::infinity(), 32767},
                 {-std::numeric_limits<float>::infinity(), -32768},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(OggSampleToPcm16(c.in), c.out) << c.in;
}

// The block conversion (vectorised where it can be) gives, for any channel
// count, frame count and starting frame, the interleaved little-endian
// samples that the one-sample conversion gives.
TEST(OggConversionTest, BlocksConvertAsEachSampleDoes) {
    // Values where a block conversion could part from the single one: just beside full scale, less
    // than one step (3e-5 * 32767 is about 0.98 and gives 0), a subnormal, numbers too large for
    // an integer, and the non-finite ones.
    const float edge[] = {1.2f,      -1.5f,   0.5f,      -0.5f,        0.0f,      -0.0f,       1.0f,
                          -1.0f,     1.0001f, -1.0001f,  0.99999f,     -0.99999f, 3e-5f,       -3e-5f,
                          1e30f,     -1e30f,  0.123456f, -0.654321f,   7e-39f,    -32767.5f,   32768.0f,
                          std::numeric_limits<float>::infinity(),     -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
    constexpr std::size_t kFrames = 61;  // not a whole number of vector steps
    std::vector<std::vector<float>> planes(2, std::vector<float>(kFrames));
    for (std::size_t i = 0; i < kFrames; ++i) {
        planes[0][i] = edge[i % std::size(edge)];
        // The table has 24 entries and 7 shares no factor with 24, so this channel also meets
        // every value. The two channels never hold the same entry in one frame, which helps to
        // expose swapped channels.
        planes[1][i] = edge[(i * 7 + 3) % std::size(edge)];
    }
    const float* pcm[2] = {planes[0].data(), planes[1].data()};
    for (int channels : {1, 2}) {
        for (std::size_t first : {0u, 1u, 5u}) {
            // The counts lie on and around multiples of eight. The largest start plus the largest
            // count is 5 + 56 = 61, exactly kFrames, so larger values here need longer planes.
            for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 16u, 31u, 56u}) {
                // The extra last byte is a guard: it must still be 0xAB after the conversion.
                std::vector<std::uint8_t> out(count * channels * 2 + 1, 0xAB);
                ConvertOggPcm(pcm, channels, first, count, out.data());
                for (std::size_t i = 0; i < count; ++i) {
                    for (int c = 0; c < channels; ++c) {
                        const std::size_t at = (i * channels + c) * 2;
                        // The low byte comes first: 0xFF then 0x7F gives 0x7FFF, which is 32767.
                        const auto got = static_cast<std::int16_t>(out[at] | out[at + 1] << 8);
                        ASSERT_EQ(got, OggSampleToPcm16(pcm[c][first + i]))
                            << "channels " << channels << " first " << first << " frame " << i << " channel " << c;
                    }
                }
                EXPECT_EQ(out.back(), 0xAB) << "wrote past the end";
            }
        }
    }
}

TEST_F(SoundFileTest, OggFilesDecodeTheSameWholeOrStreamed) {
    const std::string path =
        dir_.Write("music.OgG", sound_testing::EncodeOgg(sound_testing::SineFloat(30000, 2, 44100, 440, 0.5), 2, 44100));
    COggFile whole;
    ASSERT_EQ(whole.Open(path.c_str()), S_OK) << whole.LastError();
    EXPECT_EQ(whole.GetFormat()->nChannels, 2);
    EXPECT_EQ(whole.GetFormat()->nAvgBytesPerSec, 44100u * 4);
    // Exactly the encoded frame count, with no padding from the codec left at the end.
    EXPECT_EQ(whole.GetSize(), 30000u * 4);

    CStreamingOggFile streamed;
    ASSERT_EQ(streamed.Open(path.c_str()), S_OK);
    // Opening decodes one step: at most 2048 frames of stereo.
    EXPECT_GT(streamed.GetSize(), 0u);
    EXPECT_LE(streamed.GetSize(), 2048u * 4);
    std::uint8_t one = 0;
    std::uint32_t got = 0;
    // One byte is less than a frame, so the next read has to go on from the middle of a sample.
    ASSERT_EQ(streamed.Read(&one, 1, &got), S_OK);
    EXPECT_LE(streamed.GetSize(), 2048u * 4);
    std::string rest = ReadAll(streamed);
    ASSERT_EQ(whole.SeekToStart(), S_OK);
    // Compared inside EXPECT_TRUE so that a failure does not print some 120000 bytes.
    EXPECT_TRUE(std::string(1, static_cast<char>(one)) + rest == ReadAll(whole));
    // The streamed size grows as decoding proceeds and matches the whole file's size only once
    // everything has been read.
    EXPECT_EQ(streamed.GetSize(), whole.GetSize());
    ASSERT_EQ(streamed.SeekToStart(), S_OK);
    EXPECT_LE(streamed.GetSize(), 2048u * 4);  // one step again

    // The factory picks the kind by extension in any letter case.
    EXPECT_NE(dynamic_cast<CStreamingOggFile*>(CreateSoundFile(path.c_str(), true).get()), nullptr);
    EXPECT_NE(dynamic_cast<COggFile*>(CreateSoundFile(path.c_str(), false).get()), nullptr);
    EXPECT_EQ(CreateSoundFile((dir_.Path() + "none.ogg").c_str(), false), nullptr);
}

// The header pages of an Ogg file (those whose granule position is 0).
std::string OggHeaderPages(const std::string& ogg) {
    std::size_t at = 0;
    // A page header has 27 fixed bytes, and all of them must be present before the fields up to
    // offset 26 are read.
    while (at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0) {
        std::uint64_t granule = 0;
        // The granule position is eight little-endian bytes at offset 6, so they are taken from
        // the highest down.
        for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<std::uint8_t>(ogg[at + 6 + i]);
        if (granule != 0) break;
        const std::size_t segments = static_cast<std::uint8_t>(ogg[at + 26]);
        // A page is its 27 fixed bytes, the segment table and the segments: one segment of 30
        // bytes makes 27 + 1 + 30 = 58.
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += static_cast<std::uint8_t>(ogg[at + 27 + i]);
        at += size;
    }
    // If the last page is cut short, at may lie past the end, and substr then stops at the end of
    // the data.
    return ogg.substr(0, at);
}

TEST_F(SoundFileTest, ChainedOggFilesAreReadFromTheirFirstSample) {
    using sound_testing::EncodeOgg;
    using sound_testing::SineFloat;
    // A short first stream, whose audio fits in one page, then a longer one.
    const std::string first = EncodeOgg(SineFloat(1000, 1, 22050, 440, 0.5), 1, 22050, 0.4f, 1);
    const std::string same = EncodeOgg(SineFloat(30000, 1, 22050, 300, 0.5), 1, 22050, 0.4f, 2);
    const std::string other = EncodeOgg(SineFloat(30000, 2, 44100, 300, 0.5), 2, 44100, 0.4f, 3);
    COggFile alone;
    ASSERT_EQ(alone.Open(dir_.Write("first.ogg", first).c_str()), S_OK);
    // Each stream is first decoded alone, which gives the expected PCM for the chained files.
    const std::string first_pcm = ReadAll(alone);
    ASSERT_EQ(first_pcm.size(), 1000u * 2);
    ASSERT_EQ(alone.Open(dir_.Write("same.ogg", same).c_str()), S_OK);
    const std::string same_pcm = ReadAll(alone);
    const struct {
        const char* name;
        std::string bytes;
        std::string pcm;  // what both readers give
    } cases[] = {
        {"same format", first + same, first_pcm + same_pcm},
        {"another format ends the data", first + other, first_pcm},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.Write("chained.ogg", c.bytes);
        COggFile whole;
        ASSERT_EQ(whole.Open(path.c_str()), S_OK) << c.name;
        // The format comes from the first stream, even when the second one is stereo.
        EXPECT_EQ(whole.GetFormat()->nChannels, 1) << c.name;
        EXPECT_EQ(whole.GetSize(), c.pcm.size()) << c.name;
        EXPECT_TRUE(ReadAll(whole) == c.pcm) << c.name;
        CStreamingOggFile streamed;
        ASSERT_EQ(streamed.Open(path.c_str()), S_OK) << c.name;
        // The second pass shows that rewinding returns to the first stream of the chain and not
        // just to the start of the latest one.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(ReadAll(streamed) == c.pcm) << c.name << " pass " << pass;
            EXPECT_EQ(streamed.GetSize(), c.pcm.size()) << c.name << " pass " << pass;
            ASSERT_EQ(streamed.SeekToStart(), S_OK) << c.name;
        }
    }
}

TEST_F(SoundFileTest, AnOggFileWithoutAudioIsEmptyInBothReaders) {
    const std::string headers =
        OggHeaderPages(sound_testing::EncodeOgg(sound_testing::SineFloat(20000, 1, 22050, 300, 0.5), 1, 22050));
    // Guards the test itself: with no header pages found, the file would merely be empty.
    ASSERT_GT(headers.size(), 0u);
    const std::string path = dir_.Write("silent.ogg", headers);
    std::uint8_t buffer[64];
    for (const bool streaming : {false, true}) {
        std::unique_ptr<CSoundFile> file = CreateSoundFile(path.c_str(), streaming);
        ASSERT_NE(file, nullptr) << streaming;
        EXPECT_EQ(file->GetSize(), 0u) << streaming;
        // The 99 shows whether Read really sets the count to 0.
        std::uint32_t got = 99;
        EXPECT_EQ(file->Read(buffer, sizeof buffer, &got), S_OK) << streaming;
        EXPECT_EQ(got, 0u) << streaming;
        ASSERT_EQ(file->SeekToStart(), S_OK) << streaming;
        EXPECT_EQ(file->GetSize(), 0u) << streaming;
    }
    // So neither makes a sound.
    sound_testing::SoundBench bench;
    for (const bool streaming : {false, true}) {
        SoundHandle handle;
        EXPECT_FALSE(handle.Load(path.c_str(), streaming, 1)) << streaming;
        EXPECT_EQ(handle.GetSound(), nullptr) << streaming;
    }
}

TEST_F(SoundFileTest, DamagedOggFilesFailWithAReason) {
    const std::string good =
        sound_testing::EncodeOgg(sound_testing::SineFloat(20000, 1, 22050, 300, 0.5), 1, 22050);
    std::string garbage_pages = good;
    // Every seventh byte from 200 on is overwritten by a fixed rule, so the damage does not vary
    // at random between runs.
    for (std::size_t i = 200; i < garbage_pages.size(); i += 7) garbage_pages[i] = static_cast<char>(i * 31);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", std::string(5000, 'x')},
        {"cut header", good.substr(0, 60)},
        {"cut setup", good.substr(0, 3000 < good.size() ? 3000 : good.size() / 2)},
    };
    for (const auto& c : cases) {
        // A new reader for each case, so the error text can only come from this Open.
        COggFile whole;
        EXPECT_EQ(whole.Open(dir_.Write("bad.ogg", c.bytes).c_str()), E_FAIL) << c.name;
        EXPECT_FALSE(whole.LastError().empty()) << c.name;
    }
    // Garbage in the audio pages: whatever decodes is kept, and nothing crashes.
    COggFile damaged;
    // Either outcome of Open is accepted. If it succeeds, the size may exceed the 40000 bytes of
    // the undamaged audio by at most 8192.
    if (damaged.Open(dir_.Write("damaged.ogg", garbage_pages).c_str()) == S_OK) {
        EXPECT_LE(damaged.GetSize(), 20000u * 2 + 8192);
    }
    CStreamingOggFile streamed;
    // ReadAll expects S_OK, so damage met while streaming has to end the data and not fail the
    // read.
    if (streamed.Open(dir_.Write("damaged2.ogg", garbage_pages).c_str()) == S_OK) ReadAll(streamed);
}

}  // namespace
