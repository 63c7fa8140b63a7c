// PNG files through libpng.

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLib::LoadError why = ImageLib::LoadError::kNone;
    ImageLib::ImagePtr image = ImageLib::DecodePng(data, size, &why);
    fuzz::Check(!image || ImageLib::IsSaneImageSize(image->GetWidth(), image->GetHeight()),
                "a decoded image has a size the loaders accept");
    fuzz::Check(image || why != ImageLib::LoadError::kNone, "a failed decode says why");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(EncodePng(2, 2, 6, 8, Bytes(16, 0x80))),
        fuzz::AsString(EncodePng(3, 2, 3, 4, Bytes{0x01, 0x20, 0x12, 0x00}, false, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                 Bytes{0, 128, 255})),
        fuzz::AsString(EncodePng(4, 4, 0, 16, Bytes(32, 0x7F), true)),
    };
}
