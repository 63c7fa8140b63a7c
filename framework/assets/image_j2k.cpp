// JPEG 2000 (".j2k", ".jp2") through the platform's decoding kit.

#include <new>

#include "framework/assets/image_file_access.h"
#include "framework/assets/image_lib.h"
#include "platform/j2k.h"

namespace ImageLib {

// Opens the bytes with the platform's J2K kit, checks the size before allocating, and decodes into
// a buffer of width * height pixels that the returned Image takes over. Once opened, the handle is
// closed on each path out.
ImagePtr DecodeJ2k(const std::uint8_t* data, std::size_t size, LoadError* why) {
    if (platform::J2K_GetVersion() <= 0x11FFFF) return Fail(why, LoadError::kDamaged);
    platform::J2kImage* handle = platform::J2K_OpenMemory(data, size);
    if (!handle) return Fail(why, platform::J2K_ExceedsLimits(data, size) ? LoadError::kTooLarge : LoadError::kDamaged);
    int width = 0, height = 0, components = 0;
    if (platform::J2K_GetInfo(handle, &width, &height, &components) != 0 || !IsSaneImageSize(width, height)) {
        platform::J2K_Close(handle);
        return Fail(why, LoadError::kTooLarge);
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A failed allocation gives null here instead of throwing, so result becomes 1, the handle is
    // still closed, and the null bits then select kTooLarge over kDamaged.
    std::unique_ptr<std::uint32_t[]> bits(new (std::nothrow) std::uint32_t[pixels]);
    const int result = bits ? platform::J2K_Decode(handle, reinterpret_cast<std::uint8_t*>(bits.get()), pixels * 4,
                                                   "bpp=4", width * 4)
                            : 1;
    platform::J2K_Close(handle);
    if (result != 0) return Fail(why, bits ? LoadError::kDamaged : LoadError::kTooLarge);
    return std::make_unique<Image>(width, height, std::move(bits));
}

}  // namespace ImageLib
