#include "framework/assets/image_lib.h"

#include <cstddef>
#include <new>
#include <utility>

namespace ImageLib {

std::atomic<std::uint32_t> AlphaOnlyColor{0xFFFFFF};

Image::Image(std::int32_t width, std::int32_t height, std::unique_ptr<std::uint32_t[]> bits)
    : width_(width), height_(height), bits_(std::move(bits)) {
    if (!bits_) {
        const std::size_t count =
            static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0);
        bits_.reset(new std::uint32_t[count]);
    }
}

Image::~Image() = default;

bool IsSaneImageSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

ImagePtr CreateImage(std::int64_t width, std::int64_t height) {
    if (!IsSaneImageSize(width, height)) return nullptr;
    const auto count = static_cast<std::size_t>(width * height);
    std::unique_ptr<std::uint32_t[]> bits(new (std::nothrow) std::uint32_t[count]());
    if (!bits) return nullptr;
    return std::make_unique<Image>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                   std::move(bits));
}

namespace {

struct Loader {
    const char* extension;
    ImagePtr (*load)(const std::string& path);
};

constexpr Loader kLoaders[] = {
    {".tga", LoadTga}, {".jpg", LoadJpeg}, {".png", LoadPng}, {".gif", LoadGif},
    {".bmp", LoadBmp}, {".j2k", LoadJ2k},  {".jp2", LoadJ2k},
};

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

ImagePtr LoadColourImage(const std::string& path) {
    std::string base = path;
    std::string extension;
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= FileNameStart(path)) {
        base = path.substr(0, dot);
        extension = path.substr(dot);
    }
    for (const Loader& loader : kLoaders) {
        if (!extension.empty() && !EqualsNoCase(extension, loader.extension)) continue;
        if (ImagePtr image = loader.load(base + loader.extension)) return image;
    }
    return nullptr;
}

}  // namespace

ImagePtr LoadImageFile(const std::string& path, bool lookForAlpha) {
    ImagePtr colour = LoadColourImage(path);
    if (!lookForAlpha) return colour;
    const std::size_t nameStart = FileNameStart(path);
    ImagePtr alpha = LoadColourImage(path.substr(0, nameStart) + "_" + path.substr(nameStart));
    if (!alpha) alpha = LoadColourImage("_" + path);
    return MergeAlpha(std::move(colour), std::move(alpha));
}

ImagePtr LoadImageAndAlpha(const std::string& colourPath, const std::string& alphaPath) {
    ImagePtr colour;
    if (!colourPath.empty()) {
        colour = LoadImageFile(colourPath, false);
        if (!colour) return nullptr;
    }
    if (alphaPath.empty()) return colour;
    ImagePtr alpha = LoadImageFile(alphaPath, false);
    if (!alpha) return nullptr;
    return MergeAlpha(std::move(colour), std::move(alpha));
}

ImagePtr MergeAlpha(ImagePtr colour, ImagePtr alpha) {
    if (!alpha) return colour;
    const std::size_t count = static_cast<std::size_t>(alpha->GetWidth()) * static_cast<std::size_t>(alpha->GetHeight());
    if (colour) {
        if (colour->GetWidth() != alpha->GetWidth() || colour->GetHeight() != alpha->GetHeight()) return colour;
        std::uint32_t* out = colour->GetBits();
        const std::uint32_t* mask = alpha->GetBits();
        for (std::size_t i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFF) | ((mask[i] & 0xFF) << 24);
        return colour;
    }
    const std::uint32_t fill = AlphaOnlyColor.load() & 0x00FFFFFF;
    std::uint32_t* bits = alpha->GetBits();
    for (std::size_t i = 0; i < count; ++i) bits[i] = ((bits[i] & 0xFF) << 24) | fill;
    return alpha;
}

ImagePtr LoadTga(const std::string&) { return nullptr; }

}  // namespace ImageLib
