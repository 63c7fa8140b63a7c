// D3DInterface: texture data of images: tile layout, format choice, upload
// and read-back.

#include <algorithm>
#include <cstring>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/memory_image.h"

namespace Pyxa {
namespace {

// Smallest power of two not below n: 100 gives 128, and anything up to 1 gives 1. The loop stops
// at 1 << 30, so the shift can't overflow a signed int.
int NextPowerOfTwo(int n) {
    int b = 1;
    while (b < n && b < (1 << 30)) b <<= 1;
    return b;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Sizes both the texel steps inside a row and the textureMemory count. The default branch covers
// the two 16-bit formats, R5G6B5 and A4R4G4B4.
int BytesPerTexel(int format) {
    switch (format) {
        case kFormatA8R8G8B8: return 4;
        case kFormatPalette8: return 1;
        default: return 2;
    }
}

DDPIXELFORMAT PixelFormatOf(int format) {
    // The format codes are the software device's own.
    return platform::d3d::TexturePixelFormat(static_cast<std::uint32_t>(format));
}

// Packs by keeping the high bits of each channel and dropping the rest. 0x88FF4400 becomes 0x8F40
// in A4R4G4B4. R5G6B5 has no room for alpha, which is why ChooseFormat picks it only for opaque
// images.
std::uint32_t ToTexel(std::uint32_t argb, int format) {
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
        case kFormatA4R4G4B4: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        case kFormatR5G6B5: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        default: return argb;
    }
}

// Channels are shifted back to their place with zeros in the low bits, so a 16-bit round trip is
// lossy: white stored as R5G6B5 returns as 0xFFF8FCF8. Palette texels don't pass through here;
// ReadBitsFromTextures looks them up itself.
std::uint32_t FromTexel(std::uint32_t texel, int format) {
    switch (format) {
        case kFormatA4R4G4B4:
            return 0xFF000000u | ((texel >> 8) & 0xF) << 20 | ((texel >> 4) & 0xF) << 12 | (texel & 0xF) << 4;
        case kFormatR5G6B5:
            return 0xFF000000u | ((texel >> 11) & 31) << 19 | ((texel >> 5) & 63) << 10 | (texel & 31) << 3;
        default: return texel;
    }
}

// memcpy is used because a locked row is raw bytes, and writing through a cast pointer would
// assume alignment and break aliasing rules. Values are cut to the texel size, so they must
// already be packed by ToTexel or be a palette index.
void StoreTexel(std::uint8_t* at, std::uint32_t value, int bytes) {
    if (bytes == 4) {
        std::memcpy(at, &value, 4);
    } else if (bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, 2);
    } else {
        *at = static_cast<std::uint8_t>(value);
    }
}

std::uint32_t LoadTexel(const std::uint8_t* at, int bytes) {
    if (bytes == 4) {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    if (bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    return *at;
}

// Leaves the tiles vector and textureMemory untouched; CreateOrRefresh resets both afterwards. It
// also counts on the palette pointer being null after this, or it would release the palette a
// second time.
void ReleaseTiles(TextureData* data) {
    for (TextureTile& tile : data->tiles) platform::ReleaseAndClear(tile.texture);
    platform::ReleaseAndClear(data->palette);
}

}  // namespace

// Picks a tile side that wastes little texture space. If rounding up wastes at most 64 texels, one
// larger tile is used: 200 gives 256. Otherwise the image is split by a smaller power of two whose
// remainder is itself cheap to cover: 300 gives 256, leaving 44.
int D3DInterface::GoodTileSize(int n) {
    static const auto table = [] {
        std::vector<int> sizes(1024);
        for (int i = 0; i < 1024; ++i) {
            const int b = NextPowerOfTwo(std::max(i, 1));
            if (b - i <= 64) {
                sizes[static_cast<size_t>(i)] = b;
                continue;
            }
            // Halve until the remainder is under 64 or a power of two. For 600, the sides 512, 256
            // and 128 each leave 88, and 64 leaves 24, so 64 is taken. For 640, 512 leaves 128 and
            // is accepted at once. The search can't go below 64, since a remainder of 64 is always
            // under 64.
            int c = b / 2;
            while (c > 1 && !(i % c < 64 || IsPowerOfTwo(i % c))) c /= 2;
            sizes[static_cast<size_t>(i)] = c;
        }
        return sizes;
    }();
    // Lengths beyond the table use its last entry, 1024; negative ones use the entry for 0, which
    // is 1.
    return table[static_cast<size_t>(std::clamp(n, 0, 1023))];
}

// Replaces a wanted size with the tile size to use, in place. An edge piece is rounded up to a
// power of two and never split further, because it must cover the whole remainder in one tile. The
// 64-texel hint returns before the device limits are looked at.
void D3DInterface::GetBestTextureDimensions(int* width, int* height, bool edge, int flags) {
    if ((flags & kHintTiles64) != 0) {
        *width = *height = 64;
        return;
    }
    const bool powerOfTwo = edge || (flags & kHintPowerOfTwoTiles) != 0;
    const auto side = [&](int n, int maximum) {
        // A side at or over the device maximum gets the maximum, and LayOutTiles then covers the
        // image with several tiles.
        if (n >= maximum) return maximum;
        return powerOfTwo ? NextPowerOfTwo(std::max(n, 1)) : GoodTileSize(n);
    };
    *width = std::max(side(*width, maxTextureWidth), minTextureWidth);
    *height = std::max(side(*height, maxTextureHeight), minTextureHeight);
    // The shorter side is doubled until the ratio fits. With an aspect limit of 2, 256 x 64
    // becomes 256 x 128. The product is computed in 64 bits because a limit of 65536 times a side
    // of 32768 no longer fits an int.
    const long long aspect = maxTextureAspect;
    while (*width > aspect * *height) *height *= 2;
    while (*height > aspect * *width) *width *= 2;
}

// Up to four tile sizes are used: inner, last column, last row and corner. At 800 x 600 with an
// aspect limit of 8, inner tiles are 256 x 64, giving 4 columns and 10 rows. The remainders of 32
// and 24 make the last column 32 x 64, the last row 256 x 32 and the corner 32 x 32.
void D3DInterface::LayOutTiles(TextureData* data, int W, int H, int flags) {
    int tileW = W, tileH = H;
    GetBestTextureDimensions(&tileW, &tileH, false, flags);
    int rightW = tileW, rightH = tileH;
    // Without a remainder the last column consists of full tiles, so the inner size stays. The
    // same goes for the last row below.
    if (W % tileW > 0) {
        rightW = W % tileW;
        GetBestTextureDimensions(&rightW, &rightH, true, flags);
    }
    int bottomW = tileW, bottomH = tileH;
    if (H % tileH > 0) {
        bottomH = H % tileH;
        GetBestTextureDimensions(&bottomW, &bottomH, true, flags);
    }
    // The corner takes the width of the last column and the height of the last row, then goes
    // through the limits again, since that pair may break the aspect limit.
    int cornerW = rightW, cornerH = bottomH;
    GetBestTextureDimensions(&cornerW, &cornerH, true, flags);

    data->tileWidth = tileW;
    data->tileHeight = tileH;
    data->columns = (W + tileW - 1) / tileW;
    data->rows = (H + tileH - 1) / tileH;
    // Old entries are overwritten without releasing their textures, so ReleaseTiles has to run
    // first on data already in use.
    data->tiles.assign(static_cast<size_t>(data->columns) * static_cast<size_t>(data->rows), TextureTile{});
    for (int row = 0; row < data->rows; ++row) {
        for (int column = 0; column < data->columns; ++column) {
            TextureTile& tile = data->tiles[static_cast<size_t>(row * data->columns + column)];
            const bool lastColumn = column == data->columns - 1, lastRow = row == data->rows - 1;
            tile.width = lastColumn && lastRow ? cornerW : (lastColumn ? rightW : (lastRow ? bottomW : tileW));
            tile.height = lastColumn && lastRow ? cornerH : (lastColumn ? rightH : (lastRow ? bottomH : tileH));
        }
    }
    // Measured in tiles, not in the range 0 to 1: 800 pixels over tiles of 256 give 3.125.
    data->maxU = static_cast<float>(W) / static_cast<float>(tileW);
    data->maxV = static_cast<float>(H) / static_cast<float>(tileH);
}

// Opaque images get R5G6B5 if allowed, a palettised image overrides that with an 8-bit format, and
// whatever is still A8R8G8B8 may fall back to A4R4G4B4. The transparency flags must be up to date.
// A palette handed out belongs to the caller and is non-null only when the result is
// kFormatPalette8.
int D3DInterface::ChooseFormat(MemoryImage* image, IDirectDrawPalette** palette) {
    *palette = nullptr;
    int format = kFormatA8R8G8B8;
    const int hints = image->textureFormatHint;
    if (!image->hasTransparency && !image->hasTranslucency && (textureFormats & kFormatR5G6B5) != 0 &&
        (hints & kHintNever565) == 0) {
        format = kFormatR5G6B5;
    }
    if (image->IsPalettised() && (textureFormats & kFormatPalette8) != 0 && directDraw7 != nullptr) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = image->palette[static_cast<size_t>(i)];
            // Colours are held as ARGB, so the shifts pick red, green and blue in turn. Alpha
            // travels in the flags byte, which DDPCAPS_ALPHA makes meaningful;
            // ReadBitsFromTextures reverses this.
            entries[i] = PALETTEENTRY{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                      static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
        }
        if (SUCCEEDED(directDraw7->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, palette,
                                                 nullptr))) {
            format = kFormatPalette8;
        } else {
            *palette = nullptr;
            // Clearing the bit in the shared mask keeps later images from trying palettes again.
            textureFormats &= ~kFormatPalette8;
        }
    }
    if (format == kFormatA8R8G8B8) {
        const bool have8888 = (textureFormats & kFormatA8R8G8B8) != 0;
        const bool have4444 = (textureFormats & kFormatA4R4G4B4) != 0;
        // Without the 4444 hint, A4R4G4B4 is used only if A8R8G8B8 is missing. With the hint it
        // wins whenever the device has it.
        if ((hints & kHintPrefer4444) == 0 ? !have8888 : (have4444 || !have8888)) format = kFormatA4R4G4B4;
    }
    return format;
}

// The device's stage 0 is unbound before creating a surface, and a failure there counts as a
// failure here. On success the caller owns the reference in *out.
bool D3DInterface::MakeTexture(int width, int height, int format, IDirectDrawSurface7** out) {
    *out = nullptr;
    if (device == nullptr || directDraw7 == nullptr || FAILED(device->SetTexture(0, nullptr))) return false;
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.caps.caps = DDSCAPS_TEXTURE;
    // Managed textures let Direct3D keep a system memory copy and move it into video memory when
    // needed.
    desc.caps.caps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    desc.pixelFormat = PixelFormatOf(format);
    return SUCCEEDED(directDraw7->CreateSurface(&desc, out, nullptr)) && *out != nullptr;
}

// Copies the part of the image that starts at pixel (x, y) into one tile. A tile may be larger
// than the part it covers; one repeated column and row then border the pixels, and the texels
// beyond are not written.
void D3DInterface::UploadTile(MemoryImage* image, const TextureTile& tile, int x, int y, int format) {
    DDSURFACEDESC2 lock;
    // Check3D returns true for a failed call, so this leaves when there is no locked memory to
    // write to.
    if (Check3D("Lock Texture", tile.texture->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return;
    const int w = std::min(tile.width, image->width - x), h = std::min(tile.height, image->height - y);
    const int bytes = BytesPerTexel(format);
    const bool indices = format == kFormatPalette8;
    const std::uint32_t* bits = indices ? nullptr : image->GetBits();
    auto* first = static_cast<std::uint8_t*>(lock.surface);
    for (int j = 0; j < h; ++j) {
        // Rows are stepped by the surface's pitch, which can be larger than width times texel
        // size.
        std::uint8_t* row = first + static_cast<std::ptrdiff_t>(j) * lock.pitch;
        const size_t from = static_cast<size_t>(y + j) * static_cast<size_t>(image->width) + static_cast<size_t>(x);
        for (int i = 0; i < w; ++i) {
            const std::uint32_t value = indices ? image->paletteIndices[from + static_cast<size_t>(i)]
                                                : ToTexel(bits[from + static_cast<size_t>(i)], format);
            StoreTexel(row + i * bytes, value, bytes);
        }
        // The last texel once more, for filtering at the piece's edge.
        if (tile.width > w && w > 0) std::memcpy(row + w * bytes, row + (w - 1) * bytes, static_cast<size_t>(bytes));
    }
    if (tile.height > h && h > 0) {
        // One texel more than the image part is copied, so the repeated column reaches the
        // repeated row and the corner is filled too. The tile's own width limits this when no
        // column was added.
        const int copy = std::min(tile.width, w + 1) * bytes;
        std::memcpy(first + static_cast<std::ptrdiff_t>(h) * lock.pitch,
                    first + static_cast<std::ptrdiff_t>(h - 1) * lock.pitch, static_cast<size_t>(copy));
    }
    Check3D("Texture Unlock", tile.texture->Unlock(nullptr));
}

// Tiles are rebuilt only when size, format or hint differ; otherwise the pixels go into the
// existing ones. RescanTransparency has to come before ChooseFormat, which reads the flags it
// updates.
bool D3DInterface::CreateOrRefresh(MemoryImage* image, TextureData* data) {
    image->DropSoftwareBuffers();
    image->RescanTransparency();
    IDirectDrawPalette* palette = nullptr;
    const int format = ChooseFormat(image, &palette);
    const bool creating = data->width != image->width || data->height != image->height ||
                          data->pixelFormat != format || data->textureFlags != image->textureFormatHint ||
                          data->tiles.empty();
    if (creating) {
        ReleaseTiles(data);
        data->textureMemory = 0;
        data->pixelFormat = format;
        data->textureFlags = image->textureFormatHint;
        LayOutTiles(data, image->width, image->height, image->textureFormatHint);
    }
    // A new palette replaces the old one on every tile and is counted once.
    if (data->palette != nullptr) {
        // Reached only on a refresh, since ReleaseTiles has already cleared the palette when
        // creating. The tiles hold their own references to the old palette until SetPalette below
        // swaps it.
        data->palette->Release();
        data->textureMemory -= 1024;
    }
    data->palette = palette;
    if (palette != nullptr) data->textureMemory += 1024;

    const int bytes = BytesPerTexel(format);
    for (int row = 0; row < data->rows; ++row) {
        for (int column = 0; column < data->columns; ++column) {
            TextureTile& tile = data->tiles[static_cast<size_t>(row * data->columns + column)];
            if (creating) {
                if (!MakeTexture(tile.width, tile.height, format, &tile.texture)) {
                    // Format 0 marks the data as unusable. It also differs from any chosen format,
                    // so the next PrepareImage starts over and releases the tiles made so far.
                    data->pixelFormat = 0;
                    return false;
                }
                data->textureMemory += tile.width * tile.height * bytes;
            }
            if (palette != nullptr) tile.texture->SetPalette(palette);
            UploadTile(image, tile, column * data->tileWidth, row * data->tileHeight, format);
        }
    }
    data->width = image->width;
    data->height = image->height;
    // Recorded once the loop is through; from here TexturesHoldPixels compares this count with the
    // image's to notice later changes.
    data->bitsChangedCount = image->bitsChangedCount;
    data->pixelFormat = format;
    return true;
}

// Makes textures on first use, refreshes them when stale and otherwise does no upload. The result
// tells whether the image can be drawn from its tiles.
bool D3DInterface::PrepareImage(MemoryImage* image) {
    if (image == nullptr || image->width <= 0 || image->height <= 0 || device == nullptr) return false;
    bool made = false;
    bool dropWanted = false;
    if (image->textureData == nullptr) {
        image->textureData = new TextureData();
        // Read before CreateOrRefresh touches the image, and only for new texture data, so a wish
        // to drop the pixels is acted on just after the first upload.
        dropWanted = image->dropBitsWanted;
        made = true;
        if (display != nullptr) {
            CriticalSectionGuard guard(&display->GetLock());
            texturedImages.insert(image);
        } else {
            texturedImages.insert(image);
        }
    }
    TextureData* data = image->textureData;
    // TexturesHoldPixels doesn't look at the format hint, so a changed hint is tested here.
    if (!TexturesHoldPixels(image) || data->textureFlags != image->textureFormatHint) CreateOrRefresh(image, data);
    // The textures become the only copy only when they hold the pixels.
    if (made && dropWanted && data->pixelFormat != 0) image->DropBits();
    return data->pixelFormat != 0;
}

bool D3DInterface::TexturesHoldPixels(const MemoryImage* image) {
    const TextureData* data = image->textureData;
    return data != nullptr && data->pixelFormat != 0 && data->bitsChangedCount == image->bitsChangedCount &&
           data->width == image->width && data->height == image->height;
}

// Finds the tile holding image pixel (x, y) and cuts the wanted size to it; the caller continues
// with the next tile for the rest. In a 300-wide image with tiles of 256 and 64, x = 280 and width
// 20 give column 1, uLeft 24/64 and uRight 44/64. No reference is added to the returned texture.
IDirectDrawSurface7* D3DInterface::GetTile(TextureData* data, int x, int y, int* width, int* height, float* uLeft,
                                          float* vTop, float* uRight, float* vBottom) {
    // Positions outside the grid are mapped to the nearest tile.
    const int column = std::clamp(x / data->tileWidth, 0, data->columns - 1);
    const int row = std::clamp(y / data->tileHeight, 0, data->rows - 1);
    const TextureTile& tile = data->tiles[static_cast<size_t>(row * data->columns + column)];
    const int tx = x - column * data->tileWidth, ty = y - row * data->tileHeight;
    const int right = std::min(tx + *width, tile.width), bottom = std::min(ty + *height, tile.height);
    *width = right - tx;
    *height = bottom - ty;
    *uLeft = static_cast<float>(tx) / static_cast<float>(tile.width);
    *vTop = static_cast<float>(ty) / static_cast<float>(tile.height);
    *uRight = static_cast<float>(right) / static_cast<float>(tile.width);
    *vBottom = static_cast<float>(bottom) / static_cast<float>(tile.height);
    return tile.texture;
}

// Fills image->bits, which must already be allocated, from the tiles. Stale textures are refused,
// as they would overwrite newer pixels. If a later tile can't be locked, the pixels of earlier
// tiles have already been written.
bool D3DInterface::ReadBitsFromTextures(MemoryImage* image) {
    if (!TexturesHoldPixels(image) || !image->bits) return false;
    const TextureData* data = image->textureData;
    const int format = data->pixelFormat, bytes = BytesPerTexel(format);
    PALETTEENTRY entries[256] = {};
    if (format == kFormatPalette8 && (data->palette == nullptr || FAILED(data->palette->GetEntries(0, 0, 256, entries))))
        return false;
    for (int row = 0; row < data->rows; ++row) {
        for (int column = 0; column < data->columns; ++column) {
            const TextureTile& tile = data->tiles[static_cast<size_t>(row * data->columns + column)];
            DDSURFACEDESC2 lock;
            if (tile.texture == nullptr ||
                Check3D("Lock Texture", tile.texture->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
                return false;
            const int x = column * data->tileWidth, y = row * data->tileHeight;
            // Clipping to the image leaves out the repeated column and row that UploadTile adds.
            const int w = std::min(tile.width, image->width - x), h = std::min(tile.height, image->height - y);
            for (int j = 0; j < h; ++j) {
                const auto* in = static_cast<const std::uint8_t*>(lock.surface) + static_cast<std::ptrdiff_t>(j) * lock.pitch;
                std::uint32_t* out = image->bits.get() + static_cast<size_t>(y + j) * static_cast<size_t>(image->width) + x;
                for (int i = 0; i < w; ++i) {
                    const std::uint32_t texel = LoadTexel(in + i * bytes, bytes);
                    if (format == kFormatPalette8) {
                        const PALETTEENTRY& e = entries[texel & 0xFF];
                        out[i] = static_cast<std::uint32_t>(e.flags) << 24 | static_cast<std::uint32_t>(e.red) << 16 |
                                 static_cast<std::uint32_t>(e.green) << 8 | e.blue;
                    } else {
                        out[i] = FromTexel(texel, format);
                    }
                }
            }
            Check3D("Texture Unlock", tile.texture->Unlock(nullptr));
        }
    }
    return true;
}

// Frees the data but leaves the image in texturedImages; RemoveImageTextures also takes it out of
// that set, under the display's lock if there is a display.
void D3DInterface::DeleteTextureData(MemoryImage* image) {
    if (image->textureData == nullptr) return;
    ReleaseTiles(image->textureData);
    delete image->textureData;
    image->textureData = nullptr;
}

void D3DInterface::RemoveImageTextures(MemoryImage* image) {
    if (image == nullptr || image->textureData == nullptr) return;
    DeleteTextureData(image);
    if (display != nullptr) {
        CriticalSectionGuard guard(&display->GetLock());
        texturedImages.erase(image);
    } else {
        texturedImages.erase(image);
    }
}

}  // namespace Pyxa
