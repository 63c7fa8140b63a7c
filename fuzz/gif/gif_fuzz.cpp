// GIF files: the first image, its tables and the LZW data.

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLib::LoadError why = ImageLib::LoadError::kNone;
    ImageLib::ImagePtr image = ImageLib::DecodeGif(data, size, &why);
    fuzz::Check(!image || ImageLib::IsSaneImageSize(image->GetWidth(), image->GetHeight()),
                "a decoded image has a size the loaders accept");
    fuzz::Check(image || why != ImageLib::LoadError::kNone, "a failed decode says why");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(Cat({GifStart(), GifGraphicControl(true, 2), GifDescriptor(4, 3, false),
                            GifLzwCompress(4, {1, 2, 3, 4, 1, 2, 3, 4, 5, 5, 5, 5}), {';'}})),
        fuzz::AsString(Cat({GifStart(), GifDescriptor(2, 5, true), GifLzwCompress(4, Bytes(10, 7)), {';'}})),
    };
}
