/*
 * Presents one entry of an archive as a read-only file confined to the entry's own bytes.
 * Construction normalises the name, finds the entry by a scan or through an index, and records its
 * start and size; until that succeeds found_ stays false and reads deliver nothing. The cursor is
 * an absolute archive offset private to the object, but the archive's stream position is shared.
 * Reads therefore take FileLock, limit the request to what is left, seek the archive to the cursor
 * and then advance it.
 */
#include "foundation/files/archive_entry.h"

#include <algorithm>
#include <limits>

#include "foundation/files/archive_format.h"
#include "foundation/files/path.h"

namespace {

// The archive's Seek takes a signed 32-bit offset, so 2147483647 is the furthest reachable byte;
// offsets are compared with this before they are narrowed.
constexpr std::uint64_t kMaxSeek = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Reads through the archive file object; the caller holds FileLock.
KrArchiveFormat::ByteSource SourceOf(IFILE_POINTER& archive) {
    // Holds the archive by reference, so the source must not outlive the file object.
    return [&archive](std::uint64_t offset, void* out, std::uint32_t n) {
        if (offset > kMaxSeek) return false;
        if (!archive.Seek(static_cast<std::int32_t>(offset), kSeekFromStart)) return false;
        // Asks for one element of n bytes, so a result of 1 means that all n arrived.
        return archive.Read(out, n, 1) == 1;
    };
}

}  // namespace

KrArchivedFileImpl::KrArchivedFileImpl(const FileHandle& archive, const KrString& name) : archive_(archive) {
    const std::string normalized = KrArchiveFormat::NormalizeEntryName(name);
    CSectionGuard lock(FileLock());
    if (!archive_ || !archive_->IsOpen()) return;
    const KrArchiveFormat::ByteSource source = SourceOf(*archive_);
    Locate(KrArchiveFormat::ReadHeader(source), normalized,
           [&] { return KrArchiveFormat::FindEntry(source, archive_->GetSize(), normalized); });
}

KrArchivedFileImpl::KrArchivedFileImpl(const FileHandle& archive, const KrArchiveFormat::EntryIndex& index,
                                       const KrString& name)
    : archive_(archive) {
    const std::string normalized = KrArchiveFormat::NormalizeEntryName(name);
    CSectionGuard lock(FileLock());
    if (!archive_ || !archive_->IsOpen()) return;
    Locate(index.GetHeader(), normalized, [&] { return index.Find(normalized); });
}

// The order of the checks decides what a failure leaves behind. A bad header size or an absolute
// name leaves path_ empty; a wrong version or an unknown name leaves path_ set and found_ false.
// The lookup comes last, so a refused header costs no scan.
template <typename Find>
void KrArchivedFileImpl::Locate(const std::optional<KrArchiveFormat::Header>& header, const std::string& normalized,
                                Find find) {
    if (!header || header->headerSize != KrArchiveFormat::kHeaderSize) return;
    if (!Path::IsRelative(normalized)) return;
    path_ = Path::FolderOf(archive_->GetPath()) + normalized;
    if (header->version != KrArchiveFormat::kVersion) return;
    const std::optional<KrArchiveFormat::EntryLocation> entry = find();
    if (!entry) return;
    start_ = cursor_ = entry->dataStart;
    size_ = entry->size;
    found_ = true;
}

bool KrArchivedFileImpl::SeekArchive() {
    return cursor_ <= kMaxSeek && archive_->Seek(static_cast<std::int32_t>(cursor_), kSeekFromStart);
}

char* KrArchivedFileImpl::GetLine(char* buffer, int capacity) {
    if (!buffer || capacity <= 0 || !found_) return nullptr;
    CSectionGuard lock(FileLock());
    if (Left() == 0 || !SeekArchive()) return nullptr;
    // One more than Left() makes room for the NUL: with two bytes left and a 64-byte buffer cut is
    // 3, so the line cannot run into the next entry.
    const std::uint64_t cut = std::min<std::uint64_t>(static_cast<std::uint64_t>(capacity), Left() + 1);
    char* line = archive_->GetLine(buffer, static_cast<int>(cut));
    const std::int32_t position = archive_->Tell();
    // The position comes from the archive because a line may hold NUL bytes, which would make its
    // string length too short.
    if (position >= 0) cursor_ = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(position), start_, End());
    return line;
}

int KrArchivedFileImpl::GetChar() {
    if (!found_) return -1;
    CSectionGuard lock(FileLock());
    if (Left() == 0 || !SeekArchive()) return -1;
    const int c = archive_->GetChar();
    if (c >= 0) ++cursor_;
    return c;
}

std::size_t KrArchivedFileImpl::Read(void* buffer, std::size_t element_size, std::size_t count) {
    if (!found_ || element_size == 0) return 0;
    CSectionGuard lock(FileLock());
    // Only whole elements count: with 3 bytes left, a request for 4 elements of 3 bytes becomes 1.
    // Dividing avoids the overflow that multiplying a huge count could cause.
    count = std::min<std::uint64_t>(count, Left() / element_size);
    if (count == 0 || !SeekArchive()) return 0;
    const std::size_t read = archive_->Read(buffer, element_size, count);
    cursor_ += read * element_size;
    return read;
}

bool KrArchivedFileImpl::ReadBuffer(FileBuffer& buffer, std::uint32_t n) {
    if (!found_) return false;
    CSectionGuard lock(FileLock());
    // With 2 bytes left and n of 4, the 2 are read and the answer is false.
    const bool whole = n <= Left();
    const std::uint32_t take = whole ? n : static_cast<std::uint32_t>(Left());
    if (!SeekArchive()) return false;
    const bool read = archive_->ReadBuffer(buffer, take);
    // A short read leaves the buffer holding the bytes that did arrive.
    cursor_ += read ? take : std::min<std::uint64_t>(buffer.Size(), take);
    return whole && read;
}

bool KrArchivedFileImpl::Seek(std::int32_t offset, int origin) {
    CSectionGuard lock(FileLock());
    std::int64_t target;
    switch (origin) {
        case kSeekFromStart: target = static_cast<std::int64_t>(start_) + offset; break;
        case kSeekFromCurrent: target = static_cast<std::int64_t>(cursor_) + offset; break;
        // The offset is subtracted here: 3 in a ten-byte entry gives position 7.
        case kSeekFromEnd: target = static_cast<std::int64_t>(End()) - offset; break;
        default: return false;
    }
    // The end itself is a valid position. Only the cursor changes; the next read moves the
    // archive.
    if (target < static_cast<std::int64_t>(start_) || target > static_cast<std::int64_t>(End())) return false;
    cursor_ = static_cast<std::uint64_t>(target);
    return true;
}

std::FILE* KrArchivedFileImpl::GetHandle() {
    CSectionGuard lock(FileLock());
    if (!archive_ || !SeekArchive()) return nullptr;
    return archive_->GetHandle();
}

FileHandle OpenArchiveEntry(const FileHandle& archive, const KrString& name) {
    // The constructor takes FileLock again, so the lock must let its holder re-enter it.
    CSectionGuard lock(FileLock());
    return FileHandle(new KrArchivedFileImpl(archive, name));
}

FileHandle OpenArchiveEntry(const FileHandle& archive, const KrArchiveFormat::EntryIndex& index,
                            const KrString& name) {
    CSectionGuard lock(FileLock());
    return FileHandle(new KrArchivedFileImpl(archive, index, name));
}

KrArchiveFormat::EntryIndex IndexArchive(const FileHandle& archive) {
    CSectionGuard lock(FileLock());
    if (!archive || !archive->IsOpen()) return KrArchiveFormat::EntryIndex();
    return KrArchiveFormat::EntryIndex(SourceOf(*archive), archive->GetSize());
}
