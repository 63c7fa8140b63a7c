// JPEG reading through libjpeg.

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

#include "framework/assets/image_file_access.h"
#include "framework/assets/image_lib.h"

namespace ImageLib {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

[[noreturn]] void ReturnToLoader(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->resume, 1);
}

struct JpegReader {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool tooLarge = false;
    ImagePtr image;
};

// The libjpeg work; a libjpeg error jumps back here and gives false.  Only
// the reader (owned by the caller) holds resources, so nothing is skipped.
bool DecodeRows(JpegReader& r, const std::uint8_t* data, std::size_t size) {
    if (setjmp(r.errors.resume)) return false;
    jpeg_mem_src(&r.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r.info, TRUE);
    // Greyscale comes out as RGB; four-channel files are refused rather
    // than read as three bytes a pixel.
    if (r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK) return false;
    r.info.out_color_space = JCS_RGB;
    if (!IsSaneImageSize(r.info.image_width, r.info.image_height)) {
        r.tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&r.info);
    if (r.info.output_components != 3) return false;
    r.image = CreateImage(r.info.output_width, r.info.output_height);
    if (!r.image) return false;
    JSAMPARRAY row = (*r.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r.info), JPOOL_IMAGE,
                                                  r.info.output_width * 3, 1);
    while (r.info.output_scanline < r.info.output_height) {
        const JDIMENSION y = r.info.output_scanline;
        if (jpeg_read_scanlines(&r.info, row, 1) != 1) return false;
        std::uint32_t* out = r.image->GetBits() + static_cast<std::size_t>(y) * r.info.output_width;
        const JSAMPLE* in = row[0];
        for (JDIMENSION x = 0; x < r.info.output_width; ++x, in += 3)
            out[x] = 0xFF000000u | (static_cast<std::uint32_t>(in[0]) << 16) | (in[1] << 8) | in[2];
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

}  // namespace

ImagePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, LoadError* why) {
    // The library refuses an empty source; a file larger than its length
    // type cannot be a picture the loaders accept.
    if (!data || size == 0) return Fail(why, LoadError::kDamaged);
    if (size > kMaxImageFileBytes) return Fail(why, LoadError::kTooLarge);
    JpegReader reader;
    reader.info.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = ReturnToLoader;
    jpeg_create_decompress(&reader.info);
    const bool ok = DecodeRows(reader, data, size);
    jpeg_destroy_decompress(&reader.info);
    if (!ok) return Fail(why, reader.tooLarge ? LoadError::kTooLarge : LoadError::kDamaged);
    return std::move(reader.image);
}

}  // namespace ImageLib
