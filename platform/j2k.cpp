#include "platform/j2k.h"

#include <openjpeg.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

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

// The decoder allocates a few megabytes of work buffers for every picture and
// frees them at its end.  By default the C library maps such blocks from the
// system afresh and hands them back (or trims them off the heap's top) once
// freed, so every picture pays for faulting in zeroed pages again: about a
// third of a background's decoding time.  Blocks below 32 MB are served from
// the heap instead, and up to 64 MB of freed space is kept at its top for the
// next picture.  Threads that decode share that one heap: a heap of their
// own would keep its freed buffers (and the gaps left by pictures freed on
// another thread) for the rest of the run.
void KeepWorkBuffersInHeap() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_ARENA_MAX, 1);
    });
#endif
}

std::uint32_t Big32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The codestream inside a JP2 file (the contents of its "jp2c" box); null
// when there is none.
const std::uint8_t* FindCodestream(const std::uint8_t* data, std::size_t size, std::size_t* length) {
    std::size_t at = 0;
    while (size - at >= 8) {
        std::uint64_t boxLength = Big32(data + at);
        std::size_t header = 8;
        if (boxLength == 1) {
            if (size - at < 16) return nullptr;
            boxLength = static_cast<std::uint64_t>(Big32(data + at + 8)) << 32 | Big32(data + at + 12);
            header = 16;
        } else if (boxLength == 0) {
            boxLength = size - at;  // the last box runs to the end
        }
        if (boxLength < header || boxLength > size - at) return nullptr;
        if (std::memcmp(data + at + 4, "jp2c", 4) == 0) {
            *length = static_cast<std::size_t>(boxLength) - header;
            return data + at + header;
        }
        at += static_cast<std::size_t>(boxLength);
    }
    return nullptr;
}

enum class HeaderSize { kWithinLimits, kBeyondLimits, kUnreadable };

// Reads the size marker at the start of a codestream and checks the picture
// and its tiling against the limits before the decoder allocates for them.
HeaderSize CheckHeaderSize(const std::uint8_t* codestream, std::size_t size) {
    // SOC, SIZ marker and length, capabilities, then nine 32-bit fields and
    // the component count.
    constexpr std::size_t kFixedBytes = 4 + 2 + 2 + 4 * 8 + 2;
    if (!codestream || size < kFixedBytes || std::memcmp(codestream, kCodestreamStart, sizeof kCodestreamStart) != 0)
        return HeaderSize::kUnreadable;
    const std::uint8_t* f = codestream + 8;
    const std::uint64_t x1 = Big32(f), y1 = Big32(f + 4), x0 = Big32(f + 8), y0 = Big32(f + 12);
    const std::uint64_t tileWidth = Big32(f + 16), tileHeight = Big32(f + 20);
    const std::uint64_t tileX0 = Big32(f + 24), tileY0 = Big32(f + 28);
    const std::uint32_t components = static_cast<std::uint32_t>(f[32]) << 8 | f[33];
    if (x1 <= x0 || y1 <= y0 || tileWidth == 0 || tileHeight == 0 || tileX0 > x0 || tileY0 > y0 || components < 1)
        return HeaderSize::kUnreadable;
    const std::uint64_t width = x1 - x0, height = y1 - y0;
    const std::uint64_t across = (x1 - tileX0 + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (y1 - tileY0 + tileHeight - 1) / tileHeight;
    const bool fits = width <= kJ2kMaxSide && height <= kJ2kMaxSide && width * height <= kJ2kMaxPixels &&
                      components <= kJ2kMaxComponents && across * down <= kJ2kMaxTiles;
    return fits ? HeaderSize::kWithinLimits : HeaderSize::kBeyondLimits;
}

// The header check of the picture at data, a codestream or a JP2 file.
HeaderSize CheckPicture(const std::uint8_t* data, std::size_t size, bool jp2) {
    std::size_t length = size;
    const std::uint8_t* codestream = jp2 ? FindCodestream(data, size, &length) : data;
    return CheckHeaderSize(codestream, length);
}

bool IsJp2(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0;
}

// One component's samples as the picture's pixels see them.  A subsampled
// component's sample k covers the reference grid from k * dx; its own origin
// is counted in samples; pixels beyond its last sample take the last one.
// The sample column of every picture column is worked out once per picture.
class ComponentReader {
public:
    ComponentReader(const opj_image_comp_t& c, std::uint32_t x0, std::uint32_t y0, std::uint32_t width)
        : c_(c), y0_(y0), columns_(width) {
        for (std::uint32_t x = 0; x < width; ++x) columns_[x] = static_cast<std::uint32_t>(Index(x0, x, c.dx, c.x0, c.w));
        offset_ = c.sgnd ? std::int64_t{1} << (c.prec - 1) : 0;
        max_ = (std::int64_t{1} << c.prec) - 1;
    }

    // Points the reader at picture row y.
    void SetRow(std::uint32_t y) {
        row_ = c_.data + static_cast<std::size_t>(Index(y0_, y, c_.dy, c_.y0, c_.h)) * c_.w;
    }

    // The sample at picture column x of the current row, scaled to 0..255.
    std::uint32_t At(std::uint32_t x) const {
        const std::int64_t v = std::clamp<std::int64_t>(std::int64_t{row_[columns_[x]]} + offset_, 0, max_);
        return static_cast<std::uint32_t>(max_ == 255 ? v : (v * 255 + max_ / 2) / max_);
    }

private:
    // The sample index along one axis for picture position p (the picture's
    // origin at origin on the grid).
    static std::uint64_t Index(std::uint32_t origin, std::uint32_t p, std::uint32_t step, std::uint32_t start,
                               std::uint32_t count) {
        const std::uint64_t d = step ? step : 1;
        std::uint64_t k = (std::uint64_t{origin} + p) / d;
        k = k > start ? k - start : 0;
        if (k >= count) k = count ? count - 1 : 0;
        return k;
    }

    const opj_image_comp_t& c_;
    std::uint32_t y0_;
    std::vector<std::uint32_t> columns_;
    const OPJ_INT32* row_ = nullptr;
    std::int64_t offset_ = 0;
    std::int64_t max_ = 255;
};

// True when three colour components hold luma and chroma rather than red,
// green and blue: the file says so, or a codestream of no stated colour space
// carries its second and third components at a lower resolution than the first.
bool IsLumaChroma(const opj_image_t& i) {
    if (i.numcomps < 3) return false;
    if (i.color_space == OPJ_CLRSPC_SYCC) return true;
    if (i.color_space != OPJ_CLRSPC_UNKNOWN && i.color_space != OPJ_CLRSPC_UNSPECIFIED) return false;
    const opj_image_comp_t* c = i.comps;
    return (c[1].dx > c[0].dx || c[1].dy > c[0].dy) && c[1].dx == c[2].dx && c[1].dy == c[2].dy;
}

std::uint32_t ToByte(double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Full-range luma and chroma (0..255, chroma centred on 128) to red, green, blue.
void LumaChromaToRgb(std::uint32_t y, std::uint32_t cb, std::uint32_t cr, std::uint32_t* r, std::uint32_t* g,
                     std::uint32_t* b) {
    const double u = static_cast<double>(cb) - 128.0, v = static_cast<double>(cr) - 128.0;
    *r = ToByte(y + 1.402 * v);
    *g = ToByte(y - 0.344136 * u - 0.714136 * v);
    *b = ToByte(y + 1.772 * u);
}

}  // namespace

std::uint32_t J2K_GetVersion() { return 0x120000; }

bool J2K_ExceedsLimits(const std::uint8_t* data, std::size_t size) {
    return data && CheckPicture(data, size, IsJp2(data, size)) == HeaderSize::kBeyondLimits;
}

J2kImage* J2K_OpenMemory(const std::uint8_t* data, std::size_t size) {
    if (!data) return nullptr;
    OPJ_CODEC_FORMAT format;
    if (IsJp2(data, size))
        format = OPJ_CODEC_JP2;
    else if (size >= sizeof kCodestreamStart && std::memcmp(data, kCodestreamStart, sizeof kCodestreamStart) == 0)
        format = OPJ_CODEC_J2K;
    else
        return nullptr;

    if (CheckPicture(data, size, format == OPJ_CODEC_JP2) != HeaderSize::kWithinLimits) return nullptr;
    KeepWorkBuffersInHeap();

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
    const bool lumaChroma = IsLumaChroma(i);
    std::vector<ComponentReader> readers;
    readers.reserve(used);
    for (std::uint32_t c = 0; c < used; ++c) readers.emplace_back(i.comps[c], i.x0, i.y0, static_cast<std::uint32_t>(width));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
        for (ComponentReader& reader : readers) reader.SetRow(static_cast<std::uint32_t>(y));
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
            std::uint32_t r = readers[0].At(x), g, b, a = 255;
            if (used >= 3) {
                g = readers[1].At(x);
                b = readers[2].At(x);
                if (lumaChroma) LumaChromaToRgb(r, g, b, &r, &g, &b);
                if (used == 4) a = readers[3].At(x);
            } else {
                g = b = r;
                if (used == 2) a = readers[1].At(x);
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

void J2K_PrepareDecodingThreads() { KeepWorkBuffersInHeap(); }

void J2K_ReleaseWorkBuffers() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
