#pragma once
// Image files in and out: the one place that knows image file formats.
//
// Every loader takes a full path, opens it through the program's file layer
// (so a file may be an entry of the packed archive) and returns a new image
// owned by the caller, or null.  Pixels are 0xAARRGGBB, rows top to bottom
// without padding; unless a format supplies alpha every pixel is opaque.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// A decoded picture: width x height 32-bit pixels it owns.
class Image {
public:
    // Adopts bits (width x height pixels) when given, else allocates them
    // with their contents unset.  Use CreateImage for sizes read from files.
    Image(std::int32_t width, std::int32_t height, std::unique_ptr<std::uint32_t[]> bits = nullptr);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    std::uint32_t* GetBits() { return bits_.get(); }
    const std::uint32_t* GetBits() const { return bits_.get(); }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::unique_ptr<std::uint32_t[]> bits_;
};

using ImagePtr = std::unique_ptr<Image>;

// Largest side and pixel count any loader accepts; larger sizes read from a
// file give no image instead of a huge allocation.
inline constexpr std::int32_t kMaxImageSide = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// True when width x height is a size loaders may allocate.
bool IsSaneImageSize(std::int64_t width, std::int64_t height);

// A new image of that size with every pixel 0, or null when the size is not
// sane or memory runs out.
ImagePtr CreateImage(std::int64_t width, std::int64_t height);

// Colour put under an alpha image found without its colour image (0xFFFFFF,
// white, at start).  Process-wide.
extern std::atomic<std::uint32_t> AlphaOnlyColor;

// The general entry point.  The path's extension (after the last '.' that
// follows every '/' and '\') picks one of ".tga", ".jpg", ".png", ".gif",
// ".bmp", ".j2k", ".jp2" (any case); without an extension they are tried in
// that order.  Each loader opens the base plus its own lower-case extension.
// With lookForAlpha, "_" + file name, then "_" + whole path, is loaded the
// same way and merged by MergeAlpha.
ImagePtr LoadImageFile(const std::string& path, bool lookForAlpha);

// A colour image (when colourPath is not empty) and a named alpha image
// (when alphaPath is not empty), both loaded without alpha search, merged.
// A named alpha image that does not load fails the whole load.
ImagePtr LoadImageAndAlpha(const std::string& colourPath, const std::string& alphaPath);

// Colour only: returned as is.  Both of one size: each colour pixel takes
// the alpha pixel's lowest byte as alpha.  Both of different sizes: colour
// returned unchanged.  Alpha only: each pixel becomes its lowest byte as
// alpha over AlphaOnlyColor.  Neither: null.
ImagePtr MergeAlpha(ImagePtr colour, ImagePtr alpha);

// Writes the image as an 8-bit RGBA PNG (through a temporary file beside the
// path, renamed over it).  False when the file cannot be written.
bool SavePngFile(const std::string& path, const Image& image);

// The format loaders, each given a full path with its extension.
ImagePtr LoadJpeg(const std::string& path);
ImagePtr LoadPng(const std::string& path);
ImagePtr LoadGif(const std::string& path);
ImagePtr LoadBmp(const std::string& path);
ImagePtr LoadJ2k(const std::string& path);
ImagePtr LoadTga(const std::string& path);  // always null

}  // namespace ImageLib
