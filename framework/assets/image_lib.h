#pragma once
// Image files in and out: the one place that knows image file formats.
//
// Every loader takes a full path, opens it through the program's file layer
// (so a file may be an entry of the packed archive) and returns a new image
// owned by the caller, or null.  Pixels are 0xAARRGGBB, rows top to bottom
// without padding; unless a format supplies alpha every pixel is opaque.

#include <atomic>
#include <cstddef>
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

// Why a load gave no image.
enum class LoadError {
    kNone,      // the image loaded
    kMissing,   // no such file, or no loader for its extension
    kTooLarge,  // the file, or the picture it declares, is beyond the limits above
    kDamaged,   // the file is no picture its loader can read
};
// "loaded", "missing", "too large", "damaged".
const char* LoadErrorText(LoadError error);

// The general entry point.  The path's extension (after the last '.' that
// follows every '/' and '\') picks one of ".tga", ".jpg", ".png", ".gif",
// ".bmp", ".j2k", ".jp2" (any case); without an extension they are tried in
// that order.  Each loader opens the base plus its own lower-case extension,
// through the file layer, which finds it whatever the letter case on disk.
// With lookForAlpha, "_" + file name, then "_" + whole path, is loaded the
// same way and merged by MergeAlpha.  When no image results, why (when
// given) receives the colour image's reason (the first one that is not
// kMissing when several loaders ran), which also goes to the debug log.
ImagePtr LoadImageFile(const std::string& path, bool lookForAlpha, LoadError* why = nullptr);
// A colour image (when colourPath is not empty) and a named alpha image
// (when alphaPath is not empty), both loaded without alpha search, merged.
// A named alpha image that does not load fails the whole load.
ImagePtr LoadImageAndAlpha(const std::string& colourPath, const std::string& alphaPath, LoadError* why = nullptr);
// Colour only: returned as is.  Both of one size: each colour pixel takes
// the alpha pixel's lowest byte as alpha.  Both of different sizes: colour
// returned unchanged.  Alpha only: each pixel becomes its lowest byte as
// alpha over AlphaOnlyColor.  Neither: null.
ImagePtr MergeAlpha(ImagePtr colour, ImagePtr alpha);
// Writes the image as an 8-bit RGBA PNG (through a temporary file beside the
// path, renamed over it, the folder synced).  False when the file cannot be
// written.
bool SavePngFile(const std::string& path, const Image& image);

// Decoders of a whole file held in memory (an archive entry, a download):
// the pictures the loaders below give, with no file involved.  why (when
// given) receives the reason for a null result.
ImagePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, LoadError* why = nullptr);
ImagePtr DecodePng(const std::uint8_t* data, std::size_t size, LoadError* why = nullptr);
ImagePtr DecodeGif(const std::uint8_t* data, std::size_t size, LoadError* why = nullptr);
ImagePtr DecodeBmp(const std::uint8_t* data, std::size_t size, LoadError* why = nullptr);
ImagePtr DecodeJ2k(const std::uint8_t* data, std::size_t size, LoadError* why = nullptr);
// The decoder LoadImageFile picks for the extension (".png", any case);
// kMissing when no decoder has that extension (".tga" decodes nothing:
// kDamaged).
ImagePtr DecodeImage(const std::string& extension, const std::uint8_t* data, std::size_t size,
                     LoadError* why = nullptr);

// The format loaders, each given a full path with its extension.
ImagePtr LoadJpeg(const std::string& path, LoadError* why = nullptr);
ImagePtr LoadPng(const std::string& path, LoadError* why = nullptr);
ImagePtr LoadGif(const std::string& path, LoadError* why = nullptr);
ImagePtr LoadBmp(const std::string& path, LoadError* why = nullptr);
ImagePtr LoadJ2k(const std::string& path, LoadError* why = nullptr);
ImagePtr LoadTga(const std::string& path, LoadError* why = nullptr);  // always null

}  // namespace ImageLib
