// WAV files.

#include <vector>

#include "fuzz/fuzz_target.h"
#include "sound/testing/sound_fixtures.h"
#include "sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".wav");
    // A file that Open refuses ends the run as a normal outcome; the checks below apply only once
    // it has been opened.
    CWaveFile wav;
    if (FAILED(wav.Open(path.c_str()))) return 0;
    fuzz::Check(wav.GetFormat() != nullptr, "an open file has a format");
    fuzz::Check(wav.GetSize() <= size, "the data is never larger than the file");
    std::vector<std::uint8_t> buffer(4096);
    std::uint32_t total = 0, got = 0;
    // A successful read of zero bytes marks the end of the data, and a failed read leaves the loop
    // before got is counted.
    do {
        if (FAILED(wav.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got))) break;
        total += got;
    } while (got > 0);
    fuzz::Check(total <= wav.GetSize(), "reads stop at the end of the data");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace sound_testing;
    WavLayout stereo;
    stereo.channels = 2;
    // The length is given because the bytes hold zeros: a four-byte tag, the little-endian size 3,
    // "abc" and one pad byte make 12.
    stereo.chunks_before_data = std::string("LIST\x03\0\0\0abc\0", 12);
    WavLayout other;
    other.tag = 2;
    other.fmt_size = 20;
    other.fmt_extra = std::string("\x02\0xy", 4);
    WavLayout eight;
    eight.bits = 8;
    return {
        MakeWav(WavLayout{}, Pcm16({1, -2, 3, -4})),
        MakeWav(stereo, Pcm16({100, 200, 300, 400})),
        MakeWav(other, "abcd"),
        MakeWav(eight, "\x10\x80\xF0"),
    };
}
