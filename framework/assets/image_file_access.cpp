#include "framework/assets/image_file_access.h"

#include "foundation/files/archive_open.h"
#include "foundation/app/kr_win_app.h"

namespace ImageLib {

FileHandle OpenImageFile(const std::string& path) {
    if (KrWinApp* app = KrWinApp::Instance()) return app->OpenFile(path.c_str(), false, true);
    return OpenProgramFile(KrString(path), false, true);
}

bool ReadWholeImageFile(const FileHandle& file, FileBuffer& buffer) {
    CSectionGuard lock(FileLock());
    if (!KrFileLockedIsOpen(file)) return false;
    const std::uint32_t size = KrFileLockedGetSize(file);
    if (size > kMaxImageFileBytes) return false;
    if (!KrFileLockedSeek(file, 0, kSeekFromStart)) return false;
    if (!KrFileLockedReadBuffer(file, buffer, size)) return false;
    return buffer.Size() == size;
}

}  // namespace ImageLib
