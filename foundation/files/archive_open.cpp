/*
 * Keeps the process's one packed archive as three pieces of shared state: the file handle, the
 * index of its entries and a sentence saying why it cannot be read. Opening fills all three under
 * FileLock and hands the file layer a callback, which turns a full path into a name relative to
 * the archive's folder and looks it up in the index. Closing takes the callback away and empties
 * the state.
 */
#include "foundation/files/archive_open.h"

#include <cerrno>

#include "foundation/errors/fatal_error.h"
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

// Why the open archive cannot be read; guarded by FileLock.
std::string& ArchiveFault() {
    static auto* fault = new std::string();
    return *fault;
}

// The order of the checks matters: an empty file has no header either, and would be reported as
// damaged at its start if its size were not tested first.
std::string FaultOf(const FileHandle& archive, const KrArchiveFormat::EntryIndex& index, int openError) {
    if (!archive || !archive->IsOpen()) {
        const std::string reason = openError != 0 ? FormatSystemMessage(openError) : std::string();
        return reason.empty() ? "The file cannot be opened." : "The file cannot be opened: " + reason + ".";
    }
    if (archive->GetSize() == 0) return "The file is empty.";
    const auto& header = index.GetHeader();
    if (!header || !KrArchiveFormat::IsSupported(*header)) {
        return "The file is not the game's archive or its start is damaged.";
    }
    if (!index.IsWhole()) return "The file is damaged or cut short.";
    return std::string();
}

char FoldSeparatorAndCase(char c) {
    if (c == '\\') return '/';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty handle from here sends Kr::OpenFileArchiveFirst on to the plain file. That caller
// already holds FileLock, so the lock must let the same thread in again.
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
    // Cleared so that an error left by some earlier call is not taken for the reason this open
    // failed.
    errno = 0;
    ArchiveHolder() = OpenFileObject(kOpenReadOnly, path);
    // Saved at once, since the folder check that follows may change errno.
    const int error = errno;
    // A folder in the file's place is refused before the system is asked.
    const int openError = IsDirectory(path) ? EISDIR : error;
    ArchiveIndex() = IndexArchive(ArchiveHolder());
    ArchiveFault() = FaultOf(ArchiveHolder(), ArchiveIndex(), openError);
    // Plugged in even when a fault was found, so the entries before a damaged spot can still be
    // served.
    Kr::SetArchiveEntryOpener(&OpenEntryOfProcessArchive);
    return true;
}

void Kr::CloseProcessArchive() {
    CSectionGuard lock(FileLock());
    Kr::SetArchiveEntryOpener(nullptr);
    ArchiveHolder().Reset();
    ArchiveIndex() = KrArchiveFormat::EntryIndex();
    ArchiveFault().clear();
}

std::string Kr::ProcessArchiveFault() {
    CSectionGuard lock(FileLock());
    return ArchiveFault();
}

KrString ArchiveRelativeName(const KrString& archive_path, const KrString& path) {
    const KrString folder = Path::FolderOf(archive_path);
    // The folder includes its closing separator: for /g/prog.DAT it is /g/. So /g itself is too
    // short to match, and /game/x differs at the third character.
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
