// BMP files.

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLib::LoadError why = ImageLib::LoadError::kNone;
    ImageLib::ImagePtr image = ImageLib::DecodeBmp(data, size, &why);
    fuzz::Check(!image || ImageLib::IsSaneImageSize(image->GetWidth(), image->GetHeight()),
                "a decoded image has a size the loaders accept");
    fuzz::Check(image || why != ImageLib::LoadError::kNone, "a failed decode says why");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(EncodeBmp(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0})),
        fuzz::AsString(EncodeBmp(2, 1, 8, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {1, 0, 0, 0})),
        fuzz::AsString(EncodeBmp(3, 2, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, 8)),
    };
}
