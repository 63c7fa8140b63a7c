/*
 * Turns a path or a block of bytes into an image by picking a decoder from a table of extensions,
 * and joins colour pictures with separate alpha pictures. Both path entry points go through
 * LoadColourImage, which splits off the extension and runs the matching decoders, and then through
 * MergeAlpha. The reason for a failure travels back through LoadError pointers, and Report passes
 * the final one to the debug log and the caller. AlphaOnlyColor is the only changeable state
 * shared between calls.
 */
#include "framework/assets/image_lib.h"

#include <cstddef>
#include <new>
#include <utility>

#include "foundation/app/kr_win_app.h"
#include "framework/assets/image_file_access.h"

namespace ImageLib {

std::atomic<std::uint32_t> AlphaOnlyColor{0xFFFFFF};

// Negative sides count as 0, so they give an empty block instead of a huge count after the cast.
// Plain new throws when memory runs out, unlike CreateImage.
Image::Image(std::int32_t width, std::int32_t height, std::unique_ptr<std::uint32_t[]> bits)
    : width_(width), height_(height), bits_(std::move(bits)) {
    if (!bits_) {
        const std::size_t count =
            static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0);
        bits_.reset(new std::uint32_t[count]);
    }
}

Image::~Image() = default;

// The sides are checked before the product, which is then at most 2^30. A 32768 x 2048 picture has
// exactly 2^26 pixels and just passes.
bool IsSaneImageSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

ImagePtr CreateImage(std::int64_t width, std::int64_t height) {
    if (!IsSaneImageSize(width, height)) return nullptr;
    const auto count = static_cast<std::size_t>(width * height);
    // With nothrow, a failed allocation (up to 256 MB at the pixel limit) reaches the caller as
    // null, not as an exception.
    std::unique_ptr<std::uint32_t[]> bits(new (std::nothrow) std::uint32_t[count]());
    if (!bits) return nullptr;
    return std::make_unique<Image>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                   std::move(bits));
}

const char* LoadErrorText(LoadError error) {
    switch (error) {
        case LoadError::kNone: return "loaded";
        case LoadError::kMissing: return "missing";
        case LoadError::kTooLarge: return "too large";
        case LoadError::kDamaged: return "damaged";
    }
    return "damaged";
}

namespace {

// Keeps .tga a known extension: a search without extension goes on past it to the next loader.
ImagePtr DecodeTga(const std::uint8_t*, std::size_t, LoadError* why) { return Fail(why, LoadError::kDamaged); }

struct Loader {
    const char* extension;
    MemoryDecoder decode;
};

// Extensions must stay lower case, because LoadColourImage appends them to the base name as they
// stand.
constexpr Loader kLoaders[] = {
    {".tga", DecodeTga}, {".jpg", DecodeJpeg}, {".png", DecodePng}, {".gif", DecodeGif},
    {".bmp", DecodeBmp}, {".j2k", DecodeJ2k},  {".jp2", DecodeJ2k},
};

// Folds only A to Z, so the locale has no influence. The final test refuses prefixes: ".jp"
// against ".jpg" leaves the loop at i = 3, where b still has 'g'.
bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Position just after the last '/' or '\' (0 when there is none).
std::size_t FileNameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The first loader's image; otherwise why receives the first reason that is
// not kMissing (kMissing when every loader found nothing).
ImagePtr LoadColourImage(const std::string& path, LoadError* why) {
    std::string base = path;
    std::string extension;
    const std::size_t dot = path.rfind('.');
    // In "dir.old/pic" the last dot is at 3 but the name starts at 8, so the dot belongs to the
    // folder and the extension stays empty.
    if (dot != std::string::npos && dot >= FileNameStart(path)) {
        base = path.substr(0, dot);
        extension = path.substr(dot);
    }
    LoadError reason = LoadError::kMissing;
    for (const Loader& loader : kLoaders) {
        if (!extension.empty() && !EqualsNoCase(extension, loader.extension)) continue;
        LoadError error = LoadError::kNone;
        if (ImagePtr image = LoadWithDecoder(base + loader.extension, loader.decode, &error)) return image;
        if (reason == LoadError::kMissing) reason = error;
    }
    return Fail(why, reason);
}

// Tells the caller and the debug log why path gave no image.
ImagePtr Report(const std::string& path, LoadError error, LoadError* why) {
    // Without an application object the failure still reaches the caller, only with no log line.
    if (KrWinApp* app = KrWinApp::Instance())
        app->DebugTrace("Image load failed (%s): %s\n", LoadErrorText(error), path.c_str());
    return Fail(why, error);
}

}  // namespace

ImagePtr DecodeImage(const std::string& extension, const std::uint8_t* data, std::size_t size, LoadError* why) {
    for (const Loader& loader : kLoaders)
        if (EqualsNoCase(extension, loader.extension)) return loader.decode(data, size, why);
    return Fail(why, LoadError::kMissing);
}

ImagePtr LoadImageFile(const std::string& path, bool lookForAlpha, LoadError* why) {
    LoadError error = LoadError::kNone;
    // A colour failure is not final here: an alpha image alone can still give a picture, so error
    // is reported only after the merge.
    ImagePtr colour = LoadColourImage(path, &error);
    if (lookForAlpha) {
        const std::size_t nameStart = FileNameStart(path);
        ImagePtr alpha = LoadColourImage(path.substr(0, nameStart) + "_" + path.substr(nameStart), nullptr);
        if (!alpha) alpha = LoadColourImage("_" + path, nullptr);
        colour = MergeAlpha(std::move(colour), std::move(alpha));
    }
    if (!colour) return Report(path, error, why);
    return colour;
}

ImagePtr LoadImageAndAlpha(const std::string& colourPath, const std::string& alphaPath, LoadError* why) {
    ImagePtr colour;
    LoadError error = LoadError::kNone;
    if (!colourPath.empty()) {
        colour = LoadColourImage(colourPath, &error);
        if (!colour) return Report(colourPath, error, why);
    }
    if (alphaPath.empty()) return colour;
    ImagePtr alpha = LoadColourImage(alphaPath, &error);
    if (!alpha) return Report(alphaPath, error, why);
    return MergeAlpha(std::move(colour), std::move(alpha));
}

ImagePtr MergeAlpha(ImagePtr colour, ImagePtr alpha) {
    if (!alpha) return colour;
    const std::size_t count = static_cast<std::size_t>(alpha->GetWidth()) * static_cast<std::size_t>(alpha->GetHeight());
    if (colour) {
        // Equal sides also guarantee that count, taken from alpha, fits the colour pixels written
        // below.
        if (colour->GetWidth() != alpha->GetWidth() || colour->GetHeight() != alpha->GetHeight()) return colour;
        std::uint32_t* out = colour->GetBits();
        const std::uint32_t* mask = alpha->GetBits();
        for (std::size_t i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFF) | ((mask[i] & 0xFF) << 24);
        return colour;
    }
    // Read once before the loop, so a change from another thread cannot give one picture two fill
    // colours.
    const std::uint32_t fill = AlphaOnlyColor.load() & 0x00FFFFFF;
    std::uint32_t* bits = alpha->GetBits();
    for (std::size_t i = 0; i < count; ++i) bits[i] = ((bits[i] & 0xFF) << 24) | fill;
    return alpha;
}

// These loaders use the path as given: no extension matching, no alpha search and no call to
// Report.
ImagePtr LoadJpeg(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodeJpeg, why); }
ImagePtr LoadPng(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodePng, why); }
ImagePtr LoadGif(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodeGif, why); }
ImagePtr LoadBmp(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodeBmp, why); }
ImagePtr LoadJ2k(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodeJ2k, why); }
ImagePtr LoadTga(const std::string& path, LoadError* why) { return LoadWithDecoder(path, DecodeTga, why); }

}  // namespace ImageLib
