#include "foundation/files/archive_open.h"

#include "foundation/files/archive_entry.h"
#include "foundation/files/path.h"

namespace {

// Never destroyed: the archive object may be released at exit only after the
// open-file registry it is listed in is gone.
FileHandle& ArchiveHolder() {
    static FileHandle* holder = new FileHandle();
    return *holder;
}

// The open archive's entries, read once when it opens; guarded by FileLock.
KrArchiveFormat::EntryIndex& ArchiveIndex() {
    static auto* index = new KrArchiveFormat::EntryIndex();
    return *index;
}

char FoldSeparatorAndCase(char c) {
    if (c == '\\') return '/';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

FileHandle OpenEntryOfProcessArchive(const KrString& full_path) {
    CSectionGuard lock(FileLock());
    const FileHandle archive = ArchiveHolder();
    if (!archive || !archive->IsOpen()) return FileHandle();
    const KrString name = ArchiveRelativeName(archive->GetPath(), full_path);
    if (name.empty()) return FileHandle();
    return OpenArchiveEntry(archive, ArchiveIndex(), name);
}

}  // namespace

FileHandle GetOpenArchive() {
    CSectionGuard lock(FileLock());
    return ArchiveHolder();
}

bool Kr::OpenProcessArchive(const KrString& path) {
    CSectionGuard lock(FileLock());
    if (!FileExists(path)) return false;
    ArchiveHolder() = OpenFileObject(kOpenReadOnly, path);
    ArchiveIndex() = IndexArchive(ArchiveHolder());
    Kr::SetArchiveEntryOpener(&OpenEntryOfProcessArchive);
    return true;
}

void Kr::CloseProcessArchive() {
    CSectionGuard lock(FileLock());
    Kr::SetArchiveEntryOpener(nullptr);
    ArchiveHolder().Reset();
    ArchiveIndex() = KrArchiveFormat::EntryIndex();
}

KrString ArchiveRelativeName(const KrString& archive_path, const KrString& path) {
    const KrString folder = Path::FolderOf(archive_path);
    if (path.size() < folder.size()) return KrString();
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (FoldSeparatorAndCase(folder[i]) != FoldSeparatorAndCase(path[i])) return KrString();
    }
    return KrString(path.substr(folder.size()));
}

FileHandle Kr::OpenProgramFile(const KrString& path, bool mapped, bool archive_first) {
    const int mode = mapped ? kOpenMapped : archive_first ? kOpenReadOnly : kOpenReadWrite;
    return archive_first ? Kr::OpenFileArchiveFirst(mode, path) : OpenFileObject(mode, path);
}
