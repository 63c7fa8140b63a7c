// Strings, counts and values read from a save stream.

#include "foundation/files/file_object.h"
#include "foundation/text/kr_string.h"
#include "foundation/files/save_stream.h"
#include "fuzz/fuzz_target.h"

// Reads the input as a save stream, taking two kinds of string, a count and two plain values in
// turn. It stops after a round in which every read fails, or after 256 rounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".sav");
    FileHandle file = OpenFileObject(kOpenReadOnly, KrString(path));
    const SaveStream stream(file, true);
    for (int n = 0; n < 256; ++n) {
        std::string text;
        std::int32_t count = 0;
        double real = 0;
        std::uint16_t small = 0;
        // Taken before the read, which moves the position and so lowers the number left.
        const std::uint32_t left = Kr::SaveStreamBytesLeft(stream);
        bool ok = Kr::SerializeString(text, stream);
        fuzz::Check(text.size() <= left, "a string read is no longer than the stream");
        // The call stands left of the ||, so it runs even when ok is already true; the other way
        // round it would be skipped.
        ok = KrString::Serialize(text, stream) || ok;
        ok = Kr::SerializeCount(count, 3, stream) || ok;
        fuzz::Check(count >= 0, "a count read is not negative");
        ok = Kr::SerializeValue(real, stream) || ok;
        ok = Kr::SerializeValue(small, stream) || ok;
        if (!ok) break;
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace std::string_literals;
    // The second seed is the length 2147483647 with no text behind it.
    return {
        "\x05\x00\x00\x00" "hello\x00\x00\x00\x00\x02\x00\x00\x00" "abcdef"s,
        "\xff\xff\xff\x7f"s,
        "\x03\x00\x00\x00ab"s,
    };
}
