#pragma once
// How the image loaders reach their files: the program's file layer, archive
// first, with whole-file reads under the global file lock.

#include <cstdint>
#include <string>

#include "foundation/files/file_object.h"

namespace ImageLib {

// Largest image file read into memory whole.
inline constexpr std::uint32_t kMaxImageFileBytes = 256u << 20;

// The program file at path (archive entry first); the handle may be not open.
FileHandle OpenImageFile(const std::string& path);

// Reads the whole file from its start into buffer under the file lock.
// False when the file is not open, larger than kMaxImageFileBytes, or the
// read comes up short.
bool ReadWholeImageFile(const FileHandle& file, FileBuffer& buffer);

}  // namespace ImageLib
