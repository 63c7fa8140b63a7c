#pragma once
// Fixtures for the image loader tests: image files made with the codec
// libraries themselves.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ImageLib::testing {

// PNG bytes written with libpng: colourType and bitDepth as in the PNG
// header; samples holds the raw row bytes (no filter byte), rows top first.
std::vector<std::uint8_t> EncodePng(int width, int height, int colourType, int bitDepth,
                                    const std::vector<std::uint8_t>& samples, bool interlaced = false,
                                    const std::vector<std::uint8_t>& palette = {},
                                    const std::vector<std::uint8_t>& transparency = {});

using Bytes = std::vector<std::uint8_t>;

// The parts joined in order.
Bytes Cat(std::initializer_list<Bytes> parts);

// --- GIF ---------------------------------------------------------------
// Header and screen with a global table of 16 entries: entry i is (i, 2i, 3i).
Bytes GifStart();
// A graphic control extension (transparency flag and index).
Bytes GifGraphicControl(bool transparentFlag, std::uint8_t index);
// An image descriptor without a local table.
Bytes GifDescriptor(int w, int h, bool interlaced);
// Packs (code, bit size) pairs least significant bit first and cuts them
// into data sub-blocks after the minimum code size byte s.
Bytes GifPackCodes(int s, const std::vector<std::pair<int, int>>& codes);
// Real LZW compression of the indices (minimum code size s).  With
// clearWhenFull a clear code follows whenever the table fills (as most
// encoders do); without, coding goes on with the full table.
Bytes GifLzwCompress(int s, const Bytes& indices, bool clearWhenFull = true);

// --- BMP ---------------------------------------------------------------
// A BMP header (40-byte info header) followed by palette and pixel bytes;
// the data offset points just past the palette.
Bytes EncodeBmp(int w, int h, int bpp, const Bytes& palette, const Bytes& pixels, std::uint32_t imageSize = 0,
                std::uint32_t compression = 0);

// --- JPEG --------------------------------------------------------------
// A quality-100 JPEG of w x h solid pixels; components 1 (grey) or 3 (RGB).
Bytes EncodeSolidJpeg(int w, int h, int components, std::initializer_list<std::uint8_t> pixel);

// --- JPEG 2000 ---------------------------------------------------------
struct J2kComponent {
    int dx = 1, dy = 1;
    bool alpha = false;
};
struct J2kPicture {
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1;   // the image area on the reference grid
    int colourSpace = 1;                  // openjpeg's colour space: 1 sRGB, 2 grey, 3 sYCC
    bool jp2 = false;                     // a JP2 file rather than a raw codestream
    int tileWidth = 0, tileHeight = 0;    // 0: one tile
    std::vector<J2kComponent> components;
    // Sample of component c at component coordinates (cx, cy), the
    // component's own origin included.
    int (*sample)(int c, int cx, int cy) = nullptr;
};
// A lossless 8-bit file of the picture.
Bytes EncodeJ2k(const J2kPicture& picture);

}  // namespace ImageLib::testing
