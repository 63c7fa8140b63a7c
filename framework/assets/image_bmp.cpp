// Uncompressed 1-, 8- and 24-bit BMP files.
//
// The palette is read just after the info header, whatever its size, and
// the rows of every depth from the header's data offset: files with the
// larger headers of later versions, or with a gap before the pixels, are
// read as they were written.

#include <algorithm>
#include <cstring>

#include "framework/assets/image_file_access.h"
#include "framework/assets/image_lib.h"

namespace ImageLib {
namespace {

constexpr std::uint32_t kHeaderBytes = 54;
constexpr std::uint32_t kNoCompression = 0;

std::uint32_t Read16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rows of `stride` bytes stored bottom-up from `dataOffset`; each must
// hold `rowBytes` bytes inside the file.
bool RowsFit(std::uint64_t fileSize, std::uint64_t dataOffset, std::uint64_t stride, std::uint64_t rowBytes,
             std::int64_t height) {
    return stride >= rowBytes && dataOffset + stride * static_cast<std::uint64_t>(height - 1) + rowBytes <= fileSize;
}

}  // namespace

ImagePtr DecodeBmp(const std::uint8_t* data, std::size_t fileSize, LoadError* why) {
    if (!data || fileSize < kHeaderBytes) return Fail(why, LoadError::kDamaged);
    const std::uint64_t size = fileSize;
    if (Read16(data) != 0x4D42 || Read16(data + 6) != 0 || Read16(data + 8) != 0) return Fail(why, LoadError::kDamaged);
    const std::uint32_t dataOffset = Read32(data + 10);
    if (dataOffset < kHeaderBytes) return Fail(why, LoadError::kDamaged);
    const std::int64_t width = static_cast<std::int32_t>(Read32(data + 18));
    const std::int64_t height = static_cast<std::int32_t>(Read32(data + 22));
    const std::uint32_t bitsPerPixel = Read16(data + 28);
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return Fail(why, LoadError::kDamaged);
    // Run-length and other compressed rows are not raw rows: refused rather
    // than drawn as garbage.
    if (Read32(data + 30) != kNoCompression) return Fail(why, LoadError::kDamaged);
    if (width <= 0 || height <= 0) return Fail(why, LoadError::kDamaged);
    if (!IsSaneImageSize(width, height)) return Fail(why, LoadError::kTooLarge);

    // The palette follows the info header, whatever its version.
    std::uint64_t infoSize = Read32(data + 14);
    if (infoSize < 40) infoSize = 40;
    const std::uint64_t paletteOffset = 14 + infoSize;
    // Entries the file gives (all 256 when it does not say), as far as they
    // lie before the pixel data; an index beyond them is black.
    std::uint64_t paletteEntries = Read32(data + 46);
    if (paletteEntries == 0 || paletteEntries > 256) paletteEntries = 256;
    const std::uint64_t paletteEnd = std::min<std::uint64_t>(dataOffset, size);
    paletteEntries = std::min(paletteEntries, paletteEnd > paletteOffset ? (paletteEnd - paletteOffset) / 4 : 0);

    std::uint64_t stride = 0;
    std::uint64_t rowBytes = 0;
    if (bitsPerPixel == 1) {
        stride = Read32(data + 34) / static_cast<std::uint64_t>(height);
        if (stride == 0) stride = static_cast<std::uint64_t>((width + 31) / 32) * 4;
        rowBytes = static_cast<std::uint64_t>((width + 7) / 8);
    } else if (bitsPerPixel == 8) {
        stride = static_cast<std::uint64_t>((width + 3) & ~std::int64_t{3});
        rowBytes = static_cast<std::uint64_t>(width);
    } else {
        stride = static_cast<std::uint64_t>((3 * width + 3) & ~std::int64_t{3});
        rowBytes = static_cast<std::uint64_t>(3 * width);
    }
    if (!RowsFit(size, dataOffset, stride, rowBytes, height)) return Fail(why, LoadError::kDamaged);

    ImagePtr image = CreateImage(width, height);
    if (!image) return Fail(why, LoadError::kTooLarge);
    std::uint32_t* out = image->GetBits();
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = data + dataOffset + static_cast<std::uint64_t>(height - 1 - y) * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0xFF000000;
            if (bitsPerPixel == 1) {
                if (row[x / 8] & (0x80 >> (x % 8))) pixel = 0xFFFFFFFF;
            } else if (bitsPerPixel == 8) {
                if (row[x] < paletteEntries) {
                    const std::uint8_t* entry = data + paletteOffset + 4u * row[x];
                    pixel |= entry[0] | (entry[1] << 8) | (entry[2] << 16);
                }
            } else {
                const std::uint8_t* p = row + 3 * x;
                pixel |= p[0] | (p[1] << 8) | (p[2] << 16);
            }
            *out++ = pixel;
        }
    }
    return image;
}

}  // namespace ImageLib
