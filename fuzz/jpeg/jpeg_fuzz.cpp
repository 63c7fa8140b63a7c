// JPEG files through libjpeg.

#include "framework/assets/testing/image_test_files.h"
#include "fuzz/image_decode.h"

// Runs each input through the JPEG decoder and DecodeImage's checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DecodeImage(ImageLib::DecodeJpeg, data, size);
}

// Three components and one; 9 is no multiple of the 8-pixel block, so edge blocks are partly
// filled.
std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(EncodeSolidJpeg(16, 8, 3, {200, 100, 50})),
        fuzz::AsString(EncodeSolidJpeg(9, 9, 1, {0x80})),
    };
}
