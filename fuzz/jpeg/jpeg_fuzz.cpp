// JPEG files through libjpeg.

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLib::LoadError why = ImageLib::LoadError::kNone;
    ImageLib::ImagePtr image = ImageLib::DecodeJpeg(data, size, &why);
    fuzz::Check(!image || ImageLib::IsSaneImageSize(image->GetWidth(), image->GetHeight()),
                "a decoded image has a size the loaders accept");
    fuzz::Check(image || why != ImageLib::LoadError::kNone, "a failed decode says why");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(EncodeSolidJpeg(16, 8, 3, {200, 100, 50})),
        fuzz::AsString(EncodeSolidJpeg(9, 9, 1, {0x80})),
    };
}
