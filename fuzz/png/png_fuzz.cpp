// PNG files through libpng.

#include "framework/assets/testing/image_test_files.h"
#include "fuzz/image_decode.h"

// Hands each input to the PNG decoder through the shared image helper, and seeds it with three
// encoded pictures of different colour types and depths.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DecodeImage(ImageLib::DecodePng, data, size);
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    // Pixel bytes match each header: 2 x 2 x 4 = 16, two rows of 12 bits padded to 2 bytes = 4,
    // and 4 x 4 x 2 = 32.
    return {
        fuzz::AsString(EncodePng(2, 2, 6, 8, Bytes(16, 0x80))),
        fuzz::AsString(EncodePng(3, 2, 3, 4, Bytes{0x01, 0x20, 0x12, 0x00}, false, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                 Bytes{0, 128, 255})),
        fuzz::AsString(EncodePng(4, 4, 0, 16, Bytes(32, 0x7F), true)),
    };
}
