/*
 * Judges a save by the version in its first int32, retires files that should not be read again,
 * and puts new ones on the disk through a temporary file and a rename. The writer runs its steps
 * through a SaveFileSystem, whose own methods just forward to the platform layer. The header check
 * and the writer take the same file lock. Functions that close a handle first copy its path, since
 * the handle is empty afterwards.
 */
#include "game/saves/save_file.h"

#include "foundation/files/save_stream.h"
#include "foundation/ini/ini_section.h"
#include "game/app/profiles.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace Saves {

std::int32_t SaveGameVersion(const KrInifile& gameIni) {
    return KrInifile::GetGlobalSection(gameIni).GetInt("SaveGameVersion", 0);
}

SaveHeader ReadSaveHeader(const FileHandle& file, std::int32_t version) {
    if (!KrFileLockedIsOpen(file)) return SaveHeader::kDamaged;
    // Held over the whole tell, seek, read and seek back, so that no other holder of this lock can
    // move the position in between.
    CSectionGuard lock(FileLock());
    const std::int32_t at = KrFileLockedTell(file);
    if (at < 0 || !KrFileLockedSeek(file, 0, kSeekFromStart)) return SaveHeader::kDamaged;
    std::int32_t saved = 0;
    const bool read = Kr::SerializeValue(saved, SaveStream(file, true));
    // Done before the read's result is looked at, so a file too short for a version gets its
    // position back as well.
    const bool back = KrFileLockedSeek(file, at, kSeekFromStart);
    if (!read || !back) return SaveHeader::kDamaged;
    if (saved == version) return SaveHeader::kCurrent;
    // With version 7, a saved 3 is an earlier version, while 0, -1 and 8 are damaged.
    return saved >= 1 && saved < version ? SaveHeader::kEarlierVersion : SaveHeader::kDamaged;
}

bool CheckSaveVersion(const FileHandle& file, std::int32_t version) {
    return ReadSaveHeader(file, version) == SaveHeader::kCurrent;
}

bool CloseAndDeleteFile(FileHandle& file) {
    if (!file) return false;
    const std::string path = KrFileLockedGetPath(file).c_str();
    file = FileHandle();
    if (path.empty()) return false;
    return platform::RemoveFile(path);
}

std::string DamagedSavePath(const std::string& path) { return PlayerProfiles::DamagedSavePath(path); }

std::string CloseAndKeepAside(FileHandle& file) {
    if (!file) return {};
    const std::string path = KrFileLockedGetPath(file).c_str();
    file = FileHandle();
    return KeepAside(path);
}

std::string KeepAside(const std::string& path) {
    if (path.empty() || !platform::PathExists(path)) return {};
    const std::string kept = DamagedSavePath(path);
    if (platform::RenameFile(path, kept)) return kept;
    platform::RemoveFile(path);
    return {};
}

// ---- Writing in one piece.

std::FILE* SaveFileSystem::CreateTemp(const std::string& path, std::string* tempPath) {
    return platform::CreateTempFileBeside(path, tempPath);
}

bool SaveFileSystem::Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) {
    return platform::WriteStream(file, bytes, count);
}

bool SaveFileSystem::Sync(std::FILE* file) { return platform::SyncStream(file); }

bool SaveFileSystem::Close(std::FILE* file) { return platform::CloseStream(file); }

bool SaveFileSystem::Rename(const std::string& from, const std::string& to) { return platform::RenameFile(from, to); }

bool SaveFileSystem::Remove(const std::string& path) { return platform::RemoveFile(path); }

SaveFileSystem& SaveFileSystem::Default() {
    static SaveFileSystem files;
    return files;
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, SaveFileSystem& files,
                         std::uint32_t* error) {
    CSectionGuard lock(FileLock());
    // The first failing step's error is the one that tells why.
    std::uint32_t why = platform::ERROR_SUCCESS;
    // If a full disk fails the write and the close then fails too, the disk error is kept.
    const auto step = [&why](bool done) {
        if (!done && why == platform::ERROR_SUCCESS) why = platform::GetLastError();
        return done;
    };
    const auto failed = [&why, error] {
        if (error != nullptr) *error = why;
        return false;
    };
    platform::SetLastError(platform::ERROR_SUCCESS);
    // A save killed before its rename left its temporary file behind; saves
    // are written one at a time under the file lock, so any found is stale.
    platform::RemoveStaleTempFilesBeside(path);
    // The cleanup may leave an error of its own, which must not be taken for that of a later step.
    platform::SetLastError(platform::ERROR_SUCCESS);
    std::string temp;
    std::FILE* file = files.CreateTemp(path, &temp);
    if (!step(file != nullptr)) return failed();
    const bool written = step(files.Write(file, bytes.data(), bytes.size()));
    // Skipped after a failed write.
    const bool synced = written && step(files.Sync(file));
    // The file is closed whatever happened before.
    const bool closed = step(files.Close(file));
    // The rename comes last, so the old file is untouched until the new one is complete and
    // closed.
    if (written && synced && closed && step(files.Rename(temp, path))) {
        if (error != nullptr) *error = platform::ERROR_SUCCESS;
        return true;
    }
    // Not passed through step, so a failed removal cannot change the reported error.
    files.Remove(temp);
    return failed();
}

}  // namespace Saves
