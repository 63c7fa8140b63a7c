/*
 * Builds complete image files, or parts of them, in memory as byte vectors for tests of image
 * decoding. PNG, JPEG and JPEG 2000 go through their libraries, with callbacks or a memory
 * destination in place of a file, while BMP and GIF are laid out byte by byte. A GIF is made of
 * pieces joined with Cat: the start, an optional graphic control, a descriptor, then the data from
 * GifLzwCompress, which picks the codes and their widths and leaves the packing to GifPackCodes.
 * Sample data must match the given dimensions, as the encoders do not check it.
 */
#include "framework/assets/testing/image_test_files.h"

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace ImageLib::testing {

namespace {

// libpng calls this with pieces of any length; the io pointer is the vector given to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Without a flush function libpng falls back on its default, which treats the io pointer as a
// FILE*.
void NoFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, int colourType, int bitDepth,
                                    const std::vector<std::uint8_t>& samples, bool interlaced,
                                    const std::vector<std::uint8_t>& palette,
                                    const std::vector<std::uint8_t>& transparency) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The row length comes from the data, not from width and depth, so samples must hold height
    // equal rows of whole bytes: 12 bytes at height 3 make rows of 4. Height must not be 0.
    const std::size_t rowBytes = samples.size() / static_cast<std::size_t>(height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(samples.data()) + rowBytes * static_cast<std::size_t>(y);
    std::vector<png_color> colours;
    // An incomplete triple at the end is dropped: 7 bytes give 2 colours.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    // libpng reports an error by jumping back to this point. The vectors are built before it, so
    // no constructor is jumped over and the exception destroys them normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed to write a fixture");
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // These are alpha values for palette entries; the null means that no single transparent colour
    // is set for grey or RGB images.
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes GifStart() {
    // 0x83 announces a global table of 2^(3 + 1) = 16 colours, so the loop must write exactly 16
    // triples. Entry i is (i, 2i, 3i), which lets a decoded colour be traced to its index: 5 gives
    // (5, 10, 15).
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x83, 0, 0};
    for (int i = 0; i < 16; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(3 * i)});
    return b;
}

Bytes GifGraphicControl(bool transparentFlag, std::uint8_t index) {
    return {0x21, 0xF9, 4, static_cast<std::uint8_t>(transparentFlag ? 1 : 0), 0, 0, index, 0};
}

Bytes GifDescriptor(int w, int h, bool interlaced) {
    // Sizes are little-endian 16-bit values, so 300 is stored as 44, 1. The position is 0, 0 and
    // no local colour table is announced.
    return {',', 0, 0, 0, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
            static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(interlaced ? 0x40 : 0)};
}

// Codes are packed from the lowest bit up. The 3-bit codes 4, 1, 5 add up to 4 + 8 + 320 = 0x14C,
// written as 0x4C and then 0x01 for the one bit left over.
Bytes GifPackCodes(int s, const std::vector<std::pair<int, int>>& codes) {
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (auto [code, bitsize] : codes) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += bitsize;
        // At most 7 bits stay pending, so another code of up to 12 bits fits easily into bits.
        while (count >= 8) {
            packed.push_back(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(bits & 0xFF);
    // The data starts with the minimum code size, followed by sub-blocks whose length must fit one
    // byte: 300 packed bytes become blocks of 255 and 45. A length of 0 ends the chain.
    Bytes blocks{static_cast<std::uint8_t>(s)};
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                      packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// indices must not be empty, and each must be below 1 << s. The table maps a known string plus one
// more index to its code. With s = 2 the indices 1, 1, 1 give the codes 4 (clear), 1, 6 (the new
// string 1, 1) and 5 (end).
Bytes GifLzwCompress(int s, const Bytes& indices, bool clearWhenFull) {
    const int clear = 1 << s;
    std::vector<std::pair<int, int>> codes;  // (code, size)
    std::map<std::pair<int, int>, int> table;
    // The encoder gains an entry one code earlier than the decoder, so each side has its own
    // counter; code widths must follow the decoder's.
    int size = s + 1, encoderNext = clear + 2, decoderNext = clear + 2, emitted = 0;
    auto emit = [&](int code) {
        // Recorded before any change of size, so a clear code still has the width in force when it
        // is sent.
        codes.push_back({code, size});
        if (code == clear) {
            table.clear();
            size = s + 1;
            encoderNext = decoderNext = clear + 2;
            emitted = 0;
            return;
        }
        // Follow the decoder: it adds an entry for every code after the first.
        if (++emitted >= 2 && decoderNext < 4096) {
            ++decoderNext;
            // With s = 2 decoderNext starts at 6 and reaches 8 on the third data code, so the
            // fourth is the first with 4 bits. Codes never grow beyond 12 bits.
            if (decoderNext == (1 << size) && size < 12) ++size;
        }
    };
    emit(clear);
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const auto key = std::make_pair(prefix, static_cast<int>(indices[i]));
        if (auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (encoderNext < 4096) table[key] = encoderNext++;
        // Otherwise the full table stays in use unchanged and the codes remain 12 bits wide.
        if (clearWhenFull && encoderNext == 4096) emit(clear);
        prefix = indices[i];
    }
    // The loop always leaves one string pending, even for a single index.
    emit(prefix);
    emit(clear + 1);
    return GifPackCodes(s, codes);
}

namespace {

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

}  // namespace

Bytes EncodeBmp(int w, int h, int bpp, const Bytes& palette, const Bytes& pixels, std::uint32_t imageSize,
                std::uint32_t compression) {
    // 54 is the 14-byte file header plus the 40-byte info header. The vector starts zeroed, which
    // leaves the reserved, resolution and colour count fields at 0.
    Bytes b(54 + palette.size() + pixels.size());
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(54 + palette.size() + pixels.size()));
    Put32(b, 10, static_cast<std::uint32_t>(54 + palette.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(h));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bpp));
    Put32(b, 30, compression);
    // Written as given, not computed, so it may differ from the real size of pixels. The pixels
    // are copied unchanged too, so row padding and row order are up to the caller.
    Put32(b, 34, imageSize);
    const auto after = std::copy(palette.begin(), palette.end(), b.begin() + 54);
    std::copy(pixels.begin(), pixels.end(), after);
    return b;
}

Bytes EncodeSolidJpeg(int w, int h, int components, std::initializer_list<std::uint8_t> pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // This handler ends the process on a fatal error, so no failure is returned from here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself, and the caller has to release it
    // with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    // jpeg_set_defaults derives its settings from the input colour space, so this must be set
    // first.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    // One row is enough, as every scanline is the same; pixel must hold exactly components values.
    for (int x = 0; x < w; ++x) row.insert(row.end(), pixel);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {

// A growable file in memory. The position may move back, so a write can replace earlier bytes as
// well as append.
struct MemoryOut {
    Bytes bytes;
    std::size_t position = 0;
};

OPJ_SIZE_T WriteOut(void* data, OPJ_SIZE_T n, void* user) {
    auto* out = static_cast<MemoryOut*>(user);
    // Grows only past the end: 3 bytes written at position 4 of 10 replace bytes 4 to 6.
    if (out->bytes.size() < out->position + n) out->bytes.resize(out->position + n);
    std::memcpy(out->bytes.data() + out->position, data, n);
    out->position += n;
    return n;
}

OPJ_OFF_T SkipOut(OPJ_OFF_T n, void* user) {
    auto* out = static_cast<MemoryOut*>(user);
    out->position += static_cast<std::size_t>(n);
    // Skipped space beyond the end is filled with zeros, so position never lies past the size.
    if (out->bytes.size() < out->position) out->bytes.resize(out->position);
    return n;
}

OPJ_BOOL SeekOut(OPJ_OFF_T to, void* user) {
    auto* out = static_cast<MemoryOut*>(user);
    out->position = static_cast<std::size_t>(to);
    if (out->bytes.size() < out->position) out->bytes.resize(out->position);
    return OPJ_TRUE;
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

Bytes EncodeJ2k(const J2kPicture& picture) {
    const auto count = static_cast<OPJ_UINT32>(picture.components.size());
    std::vector<opj_image_cmptparm_t> parts(count);
    for (OPJ_UINT32 c = 0; c < count; ++c) {
        const J2kComponent& k = picture.components[c];
        opj_image_cmptparm_t& p = parts[c];
        std::memset(&p, 0, sizeof p);
        p.dx = static_cast<OPJ_UINT32>(k.dx);
        p.dy = static_cast<OPJ_UINT32>(k.dy);
        // A component covers the samples from ceil(x0 / dx) up to but excluding ceil(x1 / dx): x0
        // = 1, x1 = 6, dx = 2 gives 1 to 3, a width of 2.
        p.x0 = static_cast<OPJ_UINT32>(CeilDiv(picture.x0, k.dx));
        p.y0 = static_cast<OPJ_UINT32>(CeilDiv(picture.y0, k.dy));
        p.w = static_cast<OPJ_UINT32>(CeilDiv(picture.x1, k.dx)) - p.x0;
        p.h = static_cast<OPJ_UINT32>(CeilDiv(picture.y1, k.dy)) - p.y0;
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(count, parts.data(), static_cast<OPJ_COLOR_SPACE>(picture.colourSpace));
    if (!image) throw std::runtime_error("openjpeg could not create a fixture image");
    // opj_image_create sets up the components only; the picture's area on the reference grid is
    // filled in here.
    image->x0 = static_cast<OPJ_UINT32>(picture.x0);
    image->y0 = static_cast<OPJ_UINT32>(picture.y0);
    image->x1 = static_cast<OPJ_UINT32>(picture.x1);
    image->y1 = static_cast<OPJ_UINT32>(picture.y1);
    for (OPJ_UINT32 c = 0; c < count; ++c) {
        opj_image_comp_t& comp = image->comps[c];
        comp.alpha = picture.components[c].alpha ? 1 : 0;
        // sample receives coordinates on the component's own grid, starting at its x0, y0; the
        // mask keeps the values within the 8 bits declared above.
        for (OPJ_UINT32 y = 0; y < comp.h; ++y)
            for (OPJ_UINT32 x = 0; x < comp.w; ++x)
                comp.data[y * comp.w + x] =
                    picture.sample(static_cast<int>(c), static_cast<int>(comp.x0 + x), static_cast<int>(comp.y0 + y)) & 0xFF;
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Rate 0 on the single layer asks for lossless coding, so decoded samples can be compared
    // exactly.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    // One resolution means no wavelet decomposition, which suits very small pictures.
    parameters.numresolution = 1;
    parameters.image_offset_x0 = picture.x0;
    parameters.image_offset_y0 = picture.y0;
    if (picture.tileWidth > 0) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tdx = picture.tileWidth;
        parameters.cp_tdy = picture.tileHeight;
    }
    opj_codec_t* codec = opj_create_compress(picture.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    MemoryOut out;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // The null stands for the release function: out is a local and must not be freed by the
    // stream.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, WriteOut);
    opj_stream_set_skip_function(stream, SkipOut);
    opj_stream_set_seek_function(stream, SeekOut);
    // The steps must run in this order and stop at the first failure. The result is kept so that
    // stream, codec and image are released before anything is thrown.
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) throw std::runtime_error("openjpeg could not encode a fixture");
    return out.bytes;
}

}  // namespace ImageLib::testing
