// GIF files: the first image, its tables and the LZW data.

#include "framework/assets/testing/image_test_files.h"
#include "fuzz/image_decode.h"

// Runs each input through the GIF decoder and the checks DecodeImage makes on its result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DecodeImage(ImageLib::DecodeGif, data, size);
}

// The pixel data matches the descriptors: 12 colour indexes for 4 by 3, and 10 for 2 by 5.
std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(Cat({GifStart(), GifGraphicControl(true, 2), GifDescriptor(4, 3, false),
                            GifLzwCompress(4, {1, 2, 3, 4, 1, 2, 3, 4, 5, 5, 5, 5}), {';'}})),
        fuzz::AsString(Cat({GifStart(), GifDescriptor(2, 5, true), GifLzwCompress(4, Bytes(10, 7)), {';'}})),
    };
}
