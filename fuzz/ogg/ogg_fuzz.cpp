// Ogg Vorbis files, decoded whole and streamed.

#include <vector>

#include "fuzz/fuzz_target.h"
#include "sound/ogg_file.h"
#include "sound/testing/sound_fixtures.h"

// Writes the input to a scratch file and opens it twice, once decoded whole and once streamed. The
// two are independent: a failed whole decode still goes on to the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".ogg");
    COggFile whole;
    if (FAILED(whole.Open(path.c_str()))) {
        fuzz::Check(!whole.LastError().empty(), "a failed open says why");
    } else {
        fuzz::Check(whole.GetSize() <= kMaxDecodedOggBytes, "whole decodes stay bounded");
    }
    CStreamingOggFile streamed;
    if (FAILED(streamed.Open(path.c_str()))) return 0;
    std::vector<std::uint8_t> buffer(8192);
    std::uint32_t got = 0;
    // Stops after 64 reads of 8192 bytes, 524288 bytes at most, so a long stream cannot hold the
    // run up.
    for (int step = 0; step < 64; ++step) {
        if (FAILED(streamed.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got))) break;
        fuzz::Check(got <= buffer.size(), "a read never overruns its buffer");
        // A short read is taken as the end.
        if (got < buffer.size()) break;
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace sound_testing;
    return {
        EncodeOgg(SineFloat(2000, 1, 22050, 440, 0.5), 1, 22050),
        EncodeOgg(SineFloat(3000, 2, 44100, 300, 0.5), 2, 44100),
    };
}
