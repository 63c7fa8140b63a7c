#pragma once
// How the image loaders reach their files: the program's file layer, archive
// first, with whole-file reads under the global file lock.

#include <cstdint>
#include <string>

#include "foundation/files/file_object.h"
#include "framework/assets/image_lib.h"

namespace ImageLib {

// Largest image file read into memory whole.
inline constexpr std::uint32_t kMaxImageFileBytes = 256u << 20;

// The program file at path (archive entry first); the handle may be not open.
FileHandle OpenImageFile(const std::string& path);

// Reads the whole file from its start into buffer under the file lock:
// kMissing when the file is not open, kTooLarge beyond kMaxImageFileBytes,
// kDamaged when the read comes up short.
LoadError ReadWholeImageFile(const FileHandle& file, FileBuffer& buffer);

// Opens path, reads it whole and decodes it with decode; a picture the
// active DecodeAhead decoded ahead (image_decode_ahead.h) is taken from it
// instead.
using MemoryDecoder = ImagePtr (*)(const std::uint8_t* data, std::size_t size, LoadError* why);
ImagePtr LoadWithDecoder(const std::string& path, MemoryDecoder decode, LoadError* why);

// Stores error in *why when why is given; returns null for the loaders' tails.
inline ImagePtr Fail(LoadError* why, LoadError error) {
    if (why) *why = error;
    return nullptr;
}

}  // namespace ImageLib
