// PNG reading and writing through libpng.

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/assets/image_file_access.h"
#include "framework/assets/image_lib.h"
#include "platform/files.h"

namespace ImageLib {
namespace {

// What libpng itself may hold while it reads one file, beside the picture:
// its structures, row buffers, inflate state and the ancillary chunks it
// keeps.  A chunk's declared length is not trusted: libpng sizes its chunk
// buffer from it (and clears it) before the read finds the file shorter,
// and its own length limit only warns on reading, so its allocations are
// counted here and refused beyond this budget.
constexpr std::size_t kPngLibraryBytes = 8u << 20;
// Largest ancillary chunk libpng keeps or inflates (text, profiles):
// larger ones are skipped and the picture still loads.
constexpr png_alloc_size_t kPngChunkBytes = 1u << 20;
// Most ancillary chunks of the kinds libpng keeps in a list (text, palettes).
constexpr png_uint_32 kPngCachedChunks = 128;

// libpng's allocations for one read, counted against kPngLibraryBytes.  Each
// block carries its size in front of it.
struct PngMemory {
    std::size_t held = 0;
    bool refused = false;
};
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
    auto* memory = static_cast<PngMemory*>(png_get_mem_ptr(png));
    if (size > kPngLibraryBytes - memory->held) {
        memory->refused = true;
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(std::malloc(kBlockHeader + size));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    memory->held += size;
    return block + kBlockHeader;
}

void PngFree(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    auto* block = static_cast<std::uint8_t*>(pointer) - kBlockHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<PngMemory*>(png_get_mem_ptr(png))->held -= size;
    std::free(block);
}

struct PngReader {
    PngMemory memory;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool tooLarge = false;
    ImagePtr image;
    std::vector<png_bytep> rows;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->size - reader->position < length) png_error(png, "Read Error");
    std::memcpy(data, reader->data + reader->position, length);
    reader->position += length;
}

// Whether every chunk up to the end chunk lies within the file.  A chunk that
// declares more bytes than the file holds after it is damage, whatever
// libpng would make of it: some versions allocate and clear the declared
// length before the read finds the file shorter, others refuse the length.
bool ChunksFitTheFile(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSignature = 8, kChunkFrame = 12;  // length, type, checksum
    std::size_t at = kSignature;
    while (at <= size && size - at >= 8) {
        const std::uint32_t length = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                     (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
    return true;  // a file cut between chunks: libpng finds what is missing
}

// The libpng work; a libpng error jumps back here and gives false.  Only
// the reader (owned by the caller) holds resources, so nothing is skipped.
bool DecodeRows(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    // Sizes beyond the loaders' limits are refused below, as too large.
    png_set_user_limits(r.png, 1u << 20, 1u << 20);
    png_set_chunk_malloc_max(r.png, kPngChunkBytes);
    png_set_chunk_cache_max(r.png, kPngCachedChunks);
    png_set_read_fn(r.png, &r, ReadFromMemory);
    png_read_info(r.png, r.info);
    png_set_expand(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    // 16-bit channels and interlaced files are converted rather than
    // decoded past the row buffer.
    png_set_strip_16(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != static_cast<png_size_t>(width) * 4) return false;
    r.tooLarge = !IsSaneImageSize(width, height);
    r.image = CreateImage(width, height);
    if (!r.image) return false;
    r.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        r.rows[y] = reinterpret_cast<png_bytep>(r.image->GetBits() + static_cast<std::size_t>(y) * width);
    png_read_image(r.png, r.rows.data());
    png_read_end(r.png, nullptr);
    return true;
}

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* stream = nullptr;
};

bool EncodePng(PngWriter& w, const Image& image) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.stream);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(w.png, w.info, &significant);
    png_set_bgr(w.png);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
        auto row = reinterpret_cast<png_const_bytep>(image.GetBits() +
                                                     static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()));
        png_write_row(w.png, row);
    }
    png_write_end(w.png, w.info);
    return true;
}

}  // namespace

ImagePtr DecodePng(const std::uint8_t* data, std::size_t size, LoadError* why) {
    PngReader reader;
    reader.data = data;
    reader.size = data ? size : 0;
    if (reader.size > 8 && !ChunksFitTheFile(data, reader.size)) return Fail(why, LoadError::kDamaged);
    reader.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, &reader.memory,
                                          PngAllocate, PngFree);
    if (!reader.png) return Fail(why, LoadError::kDamaged);
    reader.info = png_create_info_struct(reader.png);
    const bool ok = reader.info && DecodeRows(reader);
    png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    // A file that needed more of libpng than its budget is too large.
    if (!ok) return Fail(why, reader.tooLarge || reader.memory.refused ? LoadError::kTooLarge : LoadError::kDamaged);
    return std::move(reader.image);
}

bool SavePngFile(const std::string& path, const Image& image) {
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetBits()) return false;
    std::string tempPath;
    PngWriter writer;
    writer.stream = platform::CreateTempFileBeside(path, &tempPath);
    if (!writer.stream) return false;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    bool ok = writer.png && writer.info && EncodePng(writer, image);
    if (writer.png) png_destroy_write_struct(&writer.png, writer.info ? &writer.info : nullptr);
    ok = platform::SyncStream(writer.stream) && ok;
    ok = std::fclose(writer.stream) == 0 && ok;
    if (ok) ok = platform::RenameFile(tempPath, path);
    if (!ok) platform::RemoveFile(tempPath);
    return ok;
}

}  // namespace ImageLib
