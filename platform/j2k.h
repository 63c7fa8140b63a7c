#pragma once
// The JPEG 2000 decoding kit: raw codestreams (".j2k") and JP2 files
// (".jp2") held in memory, decoded into 32-bit 0xAARRGGBB pixels.

#include <cstddef>
#include <cstdint>

namespace platform {

// Largest picture the kit opens: its sides, pixels, components and tiles
// are read from the header and checked before any decoding starts.
inline constexpr std::uint32_t kJ2kMaxSide = 32768;
inline constexpr std::uint64_t kJ2kMaxPixels = std::uint64_t{1} << 26;
inline constexpr std::uint32_t kJ2kMaxComponents = 16;
inline constexpr std::uint64_t kJ2kMaxTiles = 1024;

// One opened picture.  The memory given to J2K_OpenMemory must outlive it.
struct J2kImage;

// The kit's version; loaders refuse kits reporting 0x11FFFF or lower.
std::uint32_t J2K_GetVersion();

// True when the picture at data has a readable header that declares a
// picture beyond the limits above (J2K_OpenMemory then refuses it).
bool J2K_ExceedsLimits(const std::uint8_t* data, std::size_t size);

// Reads the header of the picture at data; null when it is not a JPEG 2000
// codestream or JP2 file, the header is damaged, or the picture is beyond
// the limits above.  The first picture opened sets the C library's heap to
// keep the decoder's large work buffers for reuse (blocks below 32 MB come
// from the heap, up to 64 MB of freed space stays at its top) instead of
// mapping fresh pages for every picture, and threads started from then on to
// share that heap.
J2kImage* J2K_OpenMemory(const std::uint8_t* data, std::size_t size);

// The picture's size and component count; 0 on success.
int J2K_GetInfo(J2kImage* image, int* width, int* height, int* components);

// Decodes into buffer (size bytes, rows pitch bytes apart) with the options
// "bpp=4" (the only ones supported): one to four components become grey,
// grey + alpha, RGB, or RGB + alpha; alpha is 255 without an alpha channel.
// Luma and chroma (sYCC, or subsampled chroma in a bare codestream) are
// converted to RGB; subsampled components are sampled from the picture's
// and their own origins.
// 0 on success.
int J2K_Decode(J2kImage* image, std::uint8_t* buffer, std::size_t size, const char* options, int pitch);

// Releases the picture; null is ignored.
void J2K_Close(J2kImage* image);

// Sets up the heap as J2K_OpenMemory does, for threads that are about to
// decode: to be called before they start, so that they share one heap.
void J2K_PrepareDecodingThreads();

// Hands the work buffers kept for reuse (see J2K_OpenMemory) back to the
// system, those of every thread's heap: for the end of a run of decoding.
void J2K_ReleaseWorkBuffers();

}  // namespace platform
