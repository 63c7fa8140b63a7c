/*
 * Opens image files, reads them whole and hands the bytes to a decoder. LoadWithDecoder asks
 * DecodeAhead first and does the work itself only when that declines.
 */
#include "framework/assets/image_file_access.h"

#include "foundation/files/archive_open.h"
#include "foundation/app/kr_win_app.h"
#include "framework/assets/image_decode_ahead.h"

namespace ImageLib {

FileHandle OpenImageFile(const std::string& path) {
    if (KrWinApp* app = KrWinApp::Instance()) return app->OpenFile(path.c_str(), false, true);
    return Kr::OpenProgramFile(KrString(path), false, true);
}

LoadError ReadWholeImageFile(const FileHandle& file, FileBuffer& buffer) {
    // Held from the open check to the read, so no other holder of the lock can move the file
    // position in between.
    CSectionGuard lock(FileLock());
    if (!KrFileLockedIsOpen(file)) return LoadError::kMissing;
    const std::uint32_t size = KrFileLockedGetSize(file);
    if (size > kMaxImageFileBytes) return LoadError::kTooLarge;
    if (!KrFileLockedSeek(file, 0, kSeekFromStart)) return LoadError::kDamaged;
    if (!KrFileLockedReadBuffer(file, buffer, size) || buffer.Size() != size) return LoadError::kDamaged;
    return LoadError::kNone;
}

ImagePtr LoadWithDecoder(const std::string& path, MemoryDecoder decode, LoadError* why) {
    // True with a null picture is final: the early decode failed and why already has the reason.
    if (ImagePtr early; DecodeAhead::Take(path, &early, why)) return early;
    FileBuffer bytes;
    const LoadError read = ReadWholeImageFile(OpenImageFile(path), bytes);
    if (read != LoadError::kNone) return Fail(why, read);
    return decode(bytes.Data(), bytes.Size(), why);
}

}  // namespace ImageLib
