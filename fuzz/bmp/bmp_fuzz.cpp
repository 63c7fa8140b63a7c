// BMP files.

#include "framework/assets/testing/image_test_files.h"
#include "fuzz/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DecodeImage(ImageLib::DecodeBmp, data, size);
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    // Pixel rows are padded to four bytes: the 24-bit seed stores three colour bytes and a zero
    // per row, and 0xA0 in the 1-bit seed gives pixels 1, 0, 1.
    return {
        fuzz::AsString(EncodeBmp(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0})),
        fuzz::AsString(EncodeBmp(2, 1, 8, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {1, 0, 0, 0})),
        fuzz::AsString(EncodeBmp(3, 2, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, 8)),
    };
}
