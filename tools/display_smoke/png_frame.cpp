/*
 * Converts frames between packed 0xAARRGGBB pixels and the R, G, B, A byte order of an 8-bit PNG,
 * one row at a time through libpng. WritePng handles the temporary file and the rename, and leaves
 * the encoding to WriteTo. ReadPng accepts just the pixel format that WriteTo produces, so a
 * written frame reads back with the same values.
 */
#include "tools/display_smoke/png_frame.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace smoke {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WriteTo(std::FILE* file, const Frame& frame) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports a later error by jumping back to this setjmp, which then returns non-zero and
    // leads to the clean-up branch.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 4);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t p = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)];
            // Shifts the channels into PNG order: pixel 0xA0102060 becomes the bytes 10 20 60 A0.
            // The casts keep the low 8 bits of each shifted value.
            row[static_cast<size_t>(x) * 4 + 0] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 4 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 4 + 2] = static_cast<png_byte>(p);
            row[static_cast<size_t>(x) * 4 + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Frame& frame) {
    // Refused before anything is opened, so an empty frame creates no temporary file.
    if (frame.width <= 0 || frame.height <= 0) return false;
    const std::string temporary = path + ".tmp";
    bool ok = false;
    {
        // The block closes the file before it is renamed or removed below.
        File file(std::fopen(temporary.c_str(), "wb"));
        if (!file) return false;
        ok = WriteTo(file.get(), frame);
        // Buffered data may fail to reach the disk only now, so the flush counts towards success.
        // It stands before && ok so that it runs even when WriteTo failed.
        ok = (std::fflush(file.get()) == 0) && ok;
    }
    // The target is replaced only after a complete write; a failure before this leaves an earlier
    // file at that path as it was.
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool ReadPng(const std::string& path, Frame* frame) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const auto width = png_get_image_width(png, info);
    const auto height = png_get_image_height(png, info);
    // Checked before any memory is taken. At the limit of 16384 x 16384 the pixels need 1 GiB.
    // Refusing a file here leaves the caller's frame unchanged.
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA ||
        width == 0 || height == 0 || width > 16384 || height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    frame->width = static_cast<int>(width);
    frame->height = static_cast<int>(height);
    frame->pixels.assign(static_cast<size_t>(width) * height, 0);
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_byte* p = &row[static_cast<size_t>(x) * 4];
            // The reverse of the packing in WriteTo: bytes 10 20 60 A0 become 0xA0102060.
            frame->pixels[static_cast<size_t>(y) * width + x] = static_cast<std::uint32_t>(p[3]) << 24 |
                                                              static_cast<std::uint32_t>(p[0]) << 16 |
                                                              static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace smoke
