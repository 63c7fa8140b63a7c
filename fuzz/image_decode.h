#pragma once
// Shared by the image format targets: one decode and the promises every
// decoder keeps.

#include <cstddef>
#include <cstdint>

#include "framework/assets/image_lib.h"
#include "fuzz/fuzz_target.h"

namespace fuzz {

using ImageDecoder = ImageLib::ImagePtr (*)(const std::uint8_t* data, std::size_t size, ImageLib::LoadError* why);

inline int DecodeImage(ImageDecoder decode, const std::uint8_t* data, std::size_t size) {
    ImageLib::LoadError why = ImageLib::LoadError::kNone;
    const ImageLib::ImagePtr image = decode(data, size, &why);
    Check(!image || ImageLib::IsSaneImageSize(image->GetWidth(), image->GetHeight()),
          "a decoded image has a size the loaders accept");
    Check(image || why != ImageLib::LoadError::kNone, "a failed decode says why");
    return 0;
}

}  // namespace fuzz
