/*
 * Gives sound decoders a bounded, seekable view of one file. Open records the size once, and Read
 * and Seek keep the position within it, so neither does anything useful before a successful Open.
 */
#include "sound/sound_source.h"

#include "foundation/files/archive_open.h"
#include "foundation/app/kr_win_app.h"
#include "foundation/files/path.h"

bool SoundSource::Open(const std::string& path) {
    Close();
    KrWinApp* app = KrWinApp::Instance();
    // Without a running application the file layer is asked directly.
    file_ = app != nullptr ? app->OpenFile(path.c_str(), false, true) : Kr::OpenProgramFile(path, false, true);
    if (!KrFileLockedIsOpen(file_)) {
        file_ = FileHandle();
        return false;
    }
    size_ = KrFileLockedGetSize(file_);
    position_ = 0;
    open_ = true;
    return true;
}

void SoundSource::Close() {
    file_ = FileHandle();
    position_ = size_ = 0;
    open_ = false;
}

std::uint32_t SoundSource::Read(void* buffer, std::uint32_t size) {
    if (!open_ || buffer == nullptr || size == 0 || position_ >= size_) return 0;
    // The check above guarantees position_ < size_, so this cannot wrap: at 90 of 100 bytes, a
    // request for 50 becomes 10.
    if (size > size_ - position_) size = size_ - position_;
    CSectionGuard hold(FileLock());
    if (!file_->Seek(static_cast<std::int32_t>(position_), kSeekFromStart)) return 0;
    const std::size_t got = file_->Read(buffer, 1, size);
    position_ += static_cast<std::uint32_t>(got);
    return static_cast<std::uint32_t>(got);
}

bool SoundSource::Seek(std::int64_t offset, int origin) {
    if (!open_) return false;
    // Any origin other than start or current counts from the end.
    std::int64_t base = origin == kSeekFromStart ? 0 : origin == kSeekFromCurrent ? position_ : size_;
    const std::int64_t target = base + offset;
    if (target < 0 || target > size_) return false;
    position_ = static_cast<std::uint32_t>(target);
    return true;
}
