#include "platform/j2k.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace platform {

struct J2kImage {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
};

namespace {

constexpr std::uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T bytes, void* user) {
    auto* image = static_cast<J2kImage*>(user);
    const std::size_t left = image->size - image->position;
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(bytes, left);
    std::memcpy(buffer, image->data + image->position, n);
    image->position += n;
    return n;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T bytes, void* user) {
    auto* image = static_cast<J2kImage*>(user);
    const auto target = static_cast<OPJ_OFF_T>(image->position) + bytes;
    image->position = static_cast<std::size_t>(std::clamp<OPJ_OFF_T>(target, 0, static_cast<OPJ_OFF_T>(image->size)));
    return bytes;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T offset, void* user) {
    auto* image = static_cast<J2kImage*>(user);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > image->size) return OPJ_FALSE;
    image->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// Sample of component c at picture pixel (x, y), scaled to 0..255.
std::uint32_t Sample(const opj_image_comp_t& c, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t dx = c.dx ? c.dx : 1, dy = c.dy ? c.dy : 1;
    std::uint32_t cx = x / dx, cy = y / dy;
    if (cx >= c.w) cx = c.w ? c.w - 1 : 0;
    if (cy >= c.h) cy = c.h ? c.h - 1 : 0;
    std::int64_t v = c.data[static_cast<std::size_t>(cy) * c.w + cx];
    if (c.sgnd) v += std::int64_t{1} << (c.prec - 1);
    const std::int64_t max = (std::int64_t{1} << c.prec) - 1;
    v = std::clamp<std::int64_t>(v, 0, max);
    return static_cast<std::uint32_t>(max == 255 ? v : (v * 255 + max / 2) / max);
}

}  // namespace

std::uint32_t J2K_GetVersion() { return 0x120000; }

J2kImage* J2K_OpenMemory(const std::uint8_t* data, std::size_t size) {
    if (!data) return nullptr;
    OPJ_CODEC_FORMAT format;
    if (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= sizeof kCodestreamStart && std::memcmp(data, kCodestreamStart, sizeof kCodestreamStart) == 0)
        format = OPJ_CODEC_J2K;
    else
        return nullptr;

    auto* image = new J2kImage;
    image->data = data;
    image->size = size;
    image->codec = opj_create_decompress(format);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    bool ok = image->codec != nullptr;
    if (ok) {
        opj_set_info_handler(image->codec, Quiet, nullptr);
        opj_set_warning_handler(image->codec, Quiet, nullptr);
        opj_set_error_handler(image->codec, Quiet, nullptr);
        ok = opj_setup_decoder(image->codec, &parameters);
    }
    if (ok) {
        image->stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        ok = image->stream != nullptr;
    }
    if (ok) {
        opj_stream_set_user_data(image->stream, image, nullptr);
        opj_stream_set_user_data_length(image->stream, size);
        opj_stream_set_read_function(image->stream, ReadMemory);
        opj_stream_set_skip_function(image->stream, SkipMemory);
        opj_stream_set_seek_function(image->stream, SeekMemory);
        ok = opj_read_header(image->stream, image->codec, &image->image) && image->image &&
             image->image->numcomps >= 1 && image->image->x1 > image->image->x0 &&
             image->image->y1 > image->image->y0;
    }
    if (!ok) {
        J2K_Close(image);
        return nullptr;
    }
    return image;
}

int J2K_GetInfo(J2kImage* image, int* width, int* height, int* components) {
    if (!image || !image->image) return 1;
    const opj_image_t& i = *image->image;
    const std::uint64_t w = i.x1 - i.x0, h = i.y1 - i.y0;
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 1;
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    if (components) *components = static_cast<int>(i.numcomps);
    return 0;
}

int J2K_Decode(J2kImage* image, std::uint8_t* buffer, std::size_t size, const char* options, int pitch) {
    if (!image || !image->image || !buffer || !options || std::strcmp(options, "bpp=4") != 0) return 1;
    int width = 0, height = 0, components = 0;
    if (J2K_GetInfo(image, &width, &height, &components) != 0) return 1;
    if (pitch < width * 4 || static_cast<std::uint64_t>(pitch) * static_cast<std::uint64_t>(height) > size) return 1;
    if (!opj_decode(image->codec, image->stream, image->image) || !opj_end_decompress(image->codec, image->stream))
        return 1;
    const opj_image_t& i = *image->image;
    const std::uint32_t used = std::min<std::uint32_t>(i.numcomps, 4);
    for (std::uint32_t c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = i.comps[c];
        if (!comp.data || comp.prec < 1 || comp.prec > 31) return 1;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
        for (int x = 0; x < width; ++x) {
            std::uint32_t r, g, b, a = 255;
            r = Sample(i.comps[0], static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (used >= 3) {
                g = Sample(i.comps[1], static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                b = Sample(i.comps[2], static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                if (used == 4) a = Sample(i.comps[3], static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            } else {
                g = b = r;
                if (used == 2) a = Sample(i.comps[1], static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            }
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return 0;
}

void J2K_Close(J2kImage* image) {
    if (!image) return;
    if (image->image) opj_image_destroy(image->image);
    if (image->stream) opj_stream_destroy(image->stream);
    if (image->codec) opj_destroy_codec(image->codec);
    delete image;
}

}  // namespace platform
