/*
 * Gives the program file access on top of POSIX, with paths that may use either separator and any
 * ASCII letter case. The usual course is to turn the path into a native one with ResolvePath, look
 * for a simulated fault registered for it, make the system call and translate errno into the
 * thread's last-error value. The fault registries are process-wide, each behind its own lock, and
 * are filled by the Scoped objects for as long as these live. They compare path text, so a file
 * must resolve to the same spelling when a fault is registered and when it is looked up.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/last_error.h"
#include "platform/write_behind.h"

namespace platform {
namespace {

// Records errno as the thread's last-error value.
void SetLastErrorFromErrno(int err) {
    // Codes without a case below, EIO among them, are reported as ERROR_GEN_FAILURE.
    std::uint32_t code = ERROR_GEN_FAILURE;
    switch (err) {
        case 0: code = ERROR_SUCCESS; break;
        case ENOENT: code = ERROR_FILE_NOT_FOUND; break;
        case ENOTDIR: code = ERROR_PATH_NOT_FOUND; break;
        case EACCES:
        case EPERM:
        case EROFS: code = ERROR_ACCESS_DENIED; break;
        case EEXIST: code = ERROR_ALREADY_EXISTS; break;
        case ENOMEM: code = ERROR_NOT_ENOUGH_MEMORY; break;
        case EINVAL: code = ERROR_INVALID_PARAMETER; break;
        case ENAMETOOLONG: code = ERROR_INSUFFICIENT_BUFFER; break;
        case ENOSPC:
        case EDQUOT: code = ERROR_DISK_FULL; break;
        default: break;
    }
    SetLastError(code);
}

// A multiset, so that several objects can name the same path at once; the path stays listed until
// the last of them is gone.
struct DeniedPaths {
    std::mutex lock;
    std::multiset<std::string> paths;
};

DeniedPaths& TheDeniedWrites() {
    // Never deleted, so a destructor that runs while the process exits can still use it.
    static auto* denied = new DeniedPaths;
    return *denied;
}

bool WriteIsDenied(const std::string& native) {
    DeniedPaths& d = TheDeniedWrites();
    std::lock_guard<std::mutex> g(d.lock);
    return d.paths.count(native) != 0;
}

// The files that cannot be read (ScopedReadDenied).
DeniedPaths& TheDeniedReads() {
    static auto* denied = new DeniedPaths;
    return *denied;
}

bool ReadIsDenied(const std::string& native) {
    DeniedPaths& d = TheDeniedReads();
    std::lock_guard<std::mutex> g(d.lock);
    return d.paths.count(native) != 0;
}

// The files whose reads fail part way (ScopedReadDenied, kFailsPartWay).
DeniedPaths& TheFailingReads() {
    static auto* failing = new DeniedPaths;
    return *failing;
}

bool ReadFailsPartWay(const std::string& native) {
    DeniedPaths& d = TheFailingReads();
    std::lock_guard<std::mutex> g(d.lock);
    return d.paths.count(native) != 0;
}

// A stream over a file whose reads fail past its first half, with EIO.
struct FailingReadFile {
    std::FILE* file = nullptr;
    long good = 0;  // the bytes that read before the failure
};

// The position in the real file decides, not a count of bytes delivered, so seeking back makes the
// first half readable again. With 10 bytes good is 5: a request for 8 bytes at position 3 gets 2,
// and the next one fails with EIO.
ssize_t FailingRead(void* cookie, char* buffer, std::size_t size) {
    auto* failing = static_cast<FailingReadFile*>(cookie);
    const long position = std::ftell(failing->file);
    if (position < 0 || position >= failing->good) {
        errno = EIO;
        return -1;
    }
    const std::size_t n = std::fread(buffer, 1, std::min(size, static_cast<std::size_t>(failing->good - position)),
                                     failing->file);
    // Zero bytes without a stream error means end of file and is passed on as 0; an error has to
    // be -1.
    return n == 0 && std::ferror(failing->file) ? -1 : static_cast<ssize_t>(n);
}

// A cookie's write function reports failure as 0, not as a negative number.
ssize_t FailingWrite(void*, const char*, std::size_t) {
    errno = EBADF;
    return 0;
}

// Moves the real file and writes the resulting absolute offset back through the pointer, as
// fopencookie requires of a seek function.
int FailingSeek(void* cookie, off64_t* position, int whence) {
    std::FILE* file = static_cast<FailingReadFile*>(cookie)->file;
    if (::fseeko(file, *position, whence) != 0) return -1;
    *position = ::ftello(file);
    return *position < 0 ? -1 : 0;
}

int FailingClose(void* cookie) {
    auto* failing = static_cast<FailingReadFile*>(cookie);
    const int result = std::fclose(failing->file);
    delete failing;
    return result;
}

// The open file behind a stream whose reads fail part way; null (the file
// closed) on failure.
std::FILE* OnFailingReads(std::FILE* file) {
    if (file == nullptr) return nullptr;
    struct stat st {};
    // Half the size, rounded down: 7 bytes give 3. When fstat fails it is 0, so the first read
    // already fails.
    auto* cookie = new FailingReadFile{file, ::fstat(::fileno(file), &st) == 0 ? static_cast<long>(st.st_size / 2) : 0};
    const cookie_io_functions_t io{FailingRead, FailingWrite, FailingSeek, FailingClose};
    std::FILE* stream = ::fopencookie(cookie, "rb", io);
    // No stream took over the cookie, so FailingClose will not run and both the file and the
    // cookie are released here. errno is recorded before fclose can change it.
    if (stream == nullptr) {
        SetLastErrorFromErrno(errno);
        std::fclose(file);
        delete cookie;
    }
    return stream;
}

// The folders whose files cannot be written (ScopedWriteFault), innermost
// last.
struct FaultedFolder {
    // Tells registrations apart on removal, since two may share both folder and fault.
    std::uint64_t id = 0;
    std::string prefix;  // the resolved folder, ending with '/'
    WriteFault fault = WriteFault::kNotWritable;
};
struct WriteFaults {
    std::mutex lock;
    std::vector<FaultedFolder> folders;
    std::uint64_t next = 1;
};

WriteFaults& TheWriteFaults() {
    static auto* faults = new WriteFaults;
    return *faults;
}

// The fault of the innermost faulted folder holding a file, if any.  A plain
// pair rather than an optional: the compilers' flow analysis sees through it.
struct FaultAt {
    bool faulted = false;
    WriteFault fault = WriteFault::kNotWritable;
    bool Is(WriteFault which) const { return faulted && fault == which; }
};

FaultAt WriteFaultAt(const std::string& native) {
    WriteFaults& f = TheWriteFaults();
    std::lock_guard<std::mutex> g(f.lock);
    // Searched from the newest entry backwards, so a later registration overrides an earlier one
    // that covers the same file. The prefix ends with '/', so "/a/b/" covers "/a/b/c" but not
    // "/a/bc".
    for (auto it = f.folders.rbegin(); it != f.folders.rend(); ++it)
        if (native.compare(0, it->prefix.size(), it->prefix) == 0) return FaultAt{true, it->fault};
    return FaultAt{};
}

bool NotWritableAt(const std::string& native) { return WriteFaultAt(native).Is(WriteFault::kNotWritable); }

// A stream over a file on a disk that is full: reads and seeks reach the
// file, every write fails with ENOSPC.
struct FullDiskFile {
    std::FILE* file = nullptr;
};

ssize_t FullDiskRead(void* cookie, char* buffer, std::size_t size) {
    std::FILE* file = static_cast<FullDiskFile*>(cookie)->file;
    const std::size_t n = std::fread(buffer, 1, size, file);
    return n == 0 && std::ferror(file) ? -1 : static_cast<ssize_t>(n);
}

// Runs only when the stream empties its buffer, so a small write may seem to succeed and the full
// disk shows at the flush or the close.
ssize_t FullDiskWrite(void*, const char*, std::size_t) {
    errno = ENOSPC;
    return 0;
}

int FullDiskSeek(void* cookie, off64_t* position, int whence) {
    std::FILE* file = static_cast<FullDiskFile*>(cookie)->file;
    if (::fseeko(file, *position, whence) != 0) return -1;
    *position = ::ftello(file);
    return *position < 0 ? -1 : 0;
}

int FullDiskClose(void* cookie) {
    auto* full = static_cast<FullDiskFile*>(cookie);
    const int result = std::fclose(full->file);
    delete full;
    return result;
}

// The open file behind a stream whose bytes cannot be written; null (the
// file closed) on failure.
std::FILE* OnFullDisk(std::FILE* file, const char* mode) {
    // A failed open is passed through unchanged; the caller has already recorded its error.
    if (file == nullptr) return nullptr;
    auto* cookie = new FullDiskFile{file};
    const cookie_io_functions_t io{FullDiskRead, FullDiskWrite, FullDiskSeek, FullDiskClose};
    std::FILE* stream = ::fopencookie(cookie, mode, io);
    if (stream == nullptr) {
        SetLastErrorFromErrno(errno);
        std::fclose(file);
        delete cookie;
    }
    return stream;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Folds A to Z only. Other bytes, such as those of accented letters in UTF-8, must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Uses lstat, so a link counts as present even when its target is missing.
bool Exists(const std::string& native) {
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// The name in `folder` that equals `component` without regard to case; the
// byte-wise smallest when several do.  Empty when none does.
std::string FindNoCase(const std::string& folder, const std::string& component) {
    // An empty folder means the current one; opendir would refuse an empty name.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // readdir promises no order, so taking the smallest name makes the choice repeatable.
        if (EqualsNoCase(name, component) && (best.empty() || name < best)) best = name;
    }
    ::closedir(dir);
    return best;
}

std::mutex& ExecutableOverrideMutex() {
    static std::mutex m;
    return m;
}

// Callers hold ExecutableOverrideMutex for as long as they use the reference.
std::string& ExecutableOverride() {
    static std::string path;
    return path;
}

}  // namespace

// Rebuilds the path one component at a time, preferring the exact name and otherwise taking one
// that differs only in case. A component found neither way is kept as written, so the path of a
// file yet to be created still resolves. If the disk has "save/game.dat", then "SAVE\GAME.DAT"
// gives "save/game.dat"; if "save" holds no such file, it gives "save/GAME.DAT".
std::string ResolvePath(const std::string& path) {
    if (path.empty()) return {};
    const bool absolute = IsSeparator(path[0]);
    const bool trailing = IsSeparator(path.back());

    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        if (IsSeparator(c)) {
            // Empty pieces are dropped, so a run of separators counts as one.
            if (!current.empty()) components.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is emptied before the next
            // component is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) components.push_back(std::move(current));

    std::string result = absolute ? "/" : "";
    bool matching = true;  // false once a component matched nothing
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        std::string folder = result;
        std::string candidate = result + component;
        // The folder is read only when the exact name is missing, which spares a listing in the
        // common case and lets an exact match win over other spellings.
        if (matching && component != "." && component != ".." && !Exists(candidate)) {
            std::string found = FindNoCase(folder, component);
            if (found.empty()) {
                // The remaining components are then appended as written, without further lookups.
                matching = false;
            } else {
                candidate = folder + found;
            }
        }
        result = std::move(candidate);
        // A separator goes between components, and one at the end of the input survives as a
        // single '/'.
        if (i + 1 < components.size() || trailing) result += '/';
    }
    if (result.empty() && absolute) result = "/";
    return result;
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    if (path.empty() || !mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string native = ResolvePath(path);
    // A 'w', 'a' or '+' anywhere means that the stream can write, so "r+b" counts as writing and
    // "rb" does not.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    const FaultAt fault = writes ? WriteFaultAt(native) : FaultAt{};
    if ((writes && (WriteIsDenied(native) || fault.Is(WriteFault::kNotWritable))) || ReadIsDenied(native)) {
        // errno is set too, as a real fopen would leave it, for callers that look there.
        errno = EACCES;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A folder is not a file: refuse it as the original system does, instead
    // of handing out a stream whose size and reads are meaningless.
    struct stat st;
    // stat follows links, so a link to a folder is refused as well. A missing file passes this
    // test and is left to fopen, which may create it.
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::FILE* f = std::fopen(native.c_str(), mode);
    if (!f) SetLastErrorFromErrno(errno);
    // The wrapping stream takes over f: closing the stream closes f too. A null f comes back as
    // null.
    if (!writes && ReadFailsPartWay(native)) return OnFailingReads(f);
    return fault.Is(WriteFault::kDiskFull) ? OnFullDisk(f, mode) : f;
}

bool WriteStream(std::FILE* stream, const void* bytes, std::size_t count) {
    if (!stream) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (count == 0) return true;
    // Cleared so that an old errno is not mistaken for the cause. A short write that sets none is
    // reported as EIO.
    errno = 0;
    if (std::fwrite(bytes, 1, count, stream) == count) return true;
    SetLastErrorFromErrno(errno != 0 ? errno : EIO);
    return false;
}

bool CloseStream(std::FILE* stream) {
    if (!stream) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    errno = 0;
    // fclose writes out what is still buffered, so a failed write may first show here. The stream
    // is gone whatever the result and must not be used again.
    if (std::fclose(stream) == 0) return true;
    SetLastErrorFromErrno(errno != 0 ? errno : EIO);
    return false;
}

bool SyncStream(std::FILE* stream) {
    if (!stream) return false;
    // The flush has to come first: fsync covers only what the kernel already has, not bytes still
    // in the stream's buffer.
    if (std::fflush(stream) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    // A stream with no descriptor of its own has nothing more to sync.
    const int fd = ::fileno(stream);
    if (fd < 0) return true;
    if (::fsync(fd) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// freopen closes the old stream even when it fails, so after a null result the caller must not use
// the stream it passed in.
std::FILE* ReopenStream(const std::string& path, const char* mode, std::FILE* stream) {
    std::FILE* f = std::freopen(ResolvePath(path).c_str(), mode, stream);
    if (!f) SetLastErrorFromErrno(errno);
    return f;
}

// stat follows links, so a link without a target is absent here, although Exists counts it as
// present.
bool PathExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// No value means that the path is empty or stat failed; an empty file gives 0.
std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(ResolvePath(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Inode numbers repeat across file systems, so only device and inode together identify a file. Two
// paths to one file, hard links included, give equal pairs.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(ResolvePath(path).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

MakeDirectoryResult MakeDirectory(const std::string& path) {
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return MakeDirectoryResult::kFailed;
    }
    const std::string native = ResolvePath(path);
    if (::mkdir(native.c_str(), 0700) == 0) return MakeDirectoryResult::kCreated;
    const int err = errno;
    SetLastErrorFromErrno(err);
    // mkdir reports EEXIST for anything that bears the name, so kAlreadyExists does not prove that
    // a folder is there.
    return err == EEXIST ? MakeDirectoryResult::kAlreadyExists : MakeDirectoryResult::kFailed;
}

// An unreadable folder and an empty one both give an empty list; only the failure sets the
// last-error value.
std::vector<DirectoryEntry> ListDirectory(const std::string& path) {
    std::vector<DirectoryEntry> entries;
    const std::string native = path.empty() ? "." : ResolvePath(path);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) {
        SetLastErrorFromErrno(errno);
        return entries;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        std::string full = native + (native.back() == '/' ? "" : "/") + name;
        // stat follows links, so a link to a folder is listed as a folder. An entry whose stat
        // fails is still listed, as not a folder.
        bool is_dir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({std::move(name), is_dir});
    }
    ::closedir(dir);
    // Sorted by bytes, as the order of readdir may differ from one file system to the next.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

std::atomic<FolderSyncHook> g_folderSyncHook{nullptr};

}  // namespace

void SetFolderSyncHookForTesting(FolderSyncHook hook) { g_folderSyncHook = hook; }

// Purely textual: "a/b" gives "a", "/a" gives "/" and "a" gives ".". With a closing separator only
// that is cut off, so "a/b/" gives "a/b".
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new or changed name is an entry in its folder, so it is the folder, not the file, that must be
// synced for a rename to last through a power failure.
bool SyncFolder(const std::string& folder) {
    const std::string native = folder.empty() ? "." : ResolvePath(folder);
    // The writer's next write flushes this folder after its own rename.
    if (NextWriteFlushesFolder(native)) return true;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) SetLastErrorFromErrno(errno);
    ::close(fd);
    // The hook gets the resolved folder, also after a failed fsync. It is loaded once, so it
    // cannot become null between the test and the call.
    if (FolderSyncHook hook = g_folderSyncHook.load()) hook(native);
    return ok;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string target = ResolvePath(to);
    // Both ends are checked, because a rename changes the source's folder as well as the target's.
    if (NotWritableAt(target) || NotWritableAt(ResolvePath(from))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // An existing target is replaced in a single step, so a reader opening that name finds either
    // the old file or the new one.
    if (std::rename(ResolvePath(from).c_str(), target.c_str()) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    // The new file is in place; a folder that cannot be synced leaves the
    // rename to the system's own schedule.
    SyncFolder(FolderOf(target));
    return true;
}

// Tries up to three ways: a rename with RENAME_NOREPLACE, which checks and moves in one step; a
// new link followed by removal of the old name; and a check followed by a plain rename. It moves
// on only when the error says that the operation is not supported. Other errors are the answer, so
// an existing target ends the call with ERROR_ALREADY_EXISTS.
bool RenameFileNoReplace(const std::string& from, const std::string& to) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    if (NotWritableAt(target) || NotWritableAt(source)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        // A file system without the flag: a new link fails when the target
        // exists; the old name goes only once the new one is in place.
        if (::link(source.c_str(), target.c_str()) != 0) {
            if (errno != EPERM && errno != EOPNOTSUPP) {
                SetLastErrorFromErrno(errno);
                return false;
            }
            // Nor links (FAT): the target is looked for, then the rename
            // made.  The game's data folder is its one copy's alone, so
            // nothing of ours comes between the two.
            if (Exists(target)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return false;
            }
            if (std::rename(source.c_str(), target.c_str()) != 0) {
                SetLastErrorFromErrno(errno);
                return false;
            }
            SyncFolder(FolderOf(target));
            return true;
        }
        // If the old name cannot be removed the file would be left with two, so the new one is
        // taken away again. errno is saved first because that second unlink may change it.
        if (::unlink(source.c_str()) != 0) {
            const int err = errno;
            ::unlink(target.c_str());
            SetLastErrorFromErrno(err);
            return false;
        }
    }
    SyncFolder(FolderOf(target));
    return true;
}

// Removes matching files whatever their age, so it must not run while a temporary file for the
// same path is still in use.
int RemoveStaleTempFilesBeside(const std::string& path) {
    const std::string native = ResolvePath(path);
    const std::string folder = FolderOf(native);
    const std::string::size_type slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // CreateTempFileBeside's names: "." + name + "." + six characters.
    const std::string prefix = "." + name + ".";
    int removed = 0;
    for (const DirectoryEntry& entry : ListDirectory(folder)) {
        // The exact length matters. For "game.sav" the prefix has 10 characters, so only names of
        // 16 qualify, and a temporary file made for "game.sav.bak" is spared although it starts
        // with the same prefix.
        if (entry.is_directory || entry.name.size() != prefix.size() + 6 || entry.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (::unlink((folder + "/" + entry.name).c_str()) == 0) ++removed;
    }
    return removed;
}

bool RemoveFile(const std::string& path) {
    const std::string native = ResolvePath(path);
    if (NotWritableAt(native)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::unlink(native.c_str()) == 0) return true;
    SetLastErrorFromErrno(errno);
    return false;
}

bool CreateNewFile(const std::string& path) {
    const std::string native = ResolvePath(path);
    if (NotWritableAt(native)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // O_EXCL makes the check and the creation one step: an existing file fails with EEXIST and
    // keeps its contents. Mode 0600 leaves access to the owner alone.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// The file is made in the target's own folder so that a rename can later move it into place;
// rename does not work across file systems. temp_path is set only on success.
std::FILE* CreateTempFileBeside(const std::string& path, std::string* temp_path) {
    std::string native = ResolvePath(path);
    std::string::size_type slash = native.rfind('/');
    // Keeps its closing '/', or stays empty for a bare name, so that the pattern can be joined on
    // directly.
    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const FaultAt fault = WriteFaultAt(native);
    if (fault.Is(WriteFault::kNotWritable)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp writes the chosen name over the six X's, hence the writable, terminated copy. The
    // same buffer then serves the clean-up below and temp_path.
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    // Until fdopen succeeds no stream owns the descriptor, so it is closed by hand here and the
    // new file removed.
    if (!f) {
        SetLastErrorFromErrno(errno);
        ::close(fd);
        ::unlink(buffer.data());
        return nullptr;
    }
    if (fault.Is(WriteFault::kDiskFull)) {
        f = OnFullDisk(f, "wb");
        // OnFullDisk has already closed the file, so only its name is left to remove.
        if (f == nullptr) {
            ::unlink(buffer.data());
            return nullptr;
        }
    }
    if (temp_path) *temp_path = buffer.data();
    return f;
}

// An empty TMPDIR counts as unset. The result ends with '/', so a file name can be appended as it
// is.
std::string TempDirectory() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env && *env) ? env : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE, a buffer too small, is worth another try. The limit looks at the size just
        // tried, so a buffer of exactly 1 MiB is still doubled once before the search gives up.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            SetLastErrorFromErrno(errno);
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string ExecutablePath() {
    {
        std::lock_guard<std::mutex> lock(ExecutableOverrideMutex());
        // The string is copied out while the lock is held, so a later override cannot change it
        // under the caller.
        if (!ExecutableOverride().empty()) return ExecutableOverride();
    }
    std::vector<char> buffer(PATH_MAX);
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        SetLastErrorFromErrno(errno);
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// An empty path removes the override, because ExecutablePath uses only one that is not empty.
void SetExecutablePathOverride(const std::string& path) {
    std::lock_guard<std::mutex> lock(ExecutableOverrideMutex());
    ExecutableOverride() = path;
}

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path, std::uint64_t max_size) {
    // The old mapping goes first, so a failed Open leaves the object empty instead of still
    // showing the previous file.
    Close();
    int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    // mmap rejects a length of 0, so an empty file is refused here. The size is known to be
    // positive before it is cast to unsigned and compared with max_size.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > max_size) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved at once, since the close that follows may change errno.
    const int err = errno;
    ::close(fd);  // the mapping keeps the file readable
    if (address == MAP_FAILED) {
        SetLastErrorFromErrno(err);
        return false;
    }
    data_ = static_cast<const std::uint8_t*>(address);
    size_ = size;
    return true;
}

// Pointers into the mapping are invalid afterwards. Clearing data_ makes a second call do nothing,
// as when the destructor follows an explicit Close.
void MappedFile::Close() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(size_));
    data_ = nullptr;
    size_ = 0;
}

// write may take fewer bytes than it is given, so the loop continues at the first one not yet
// written: if 4 of 10 are taken, the next call offers the other 6. An interrupted call is
// repeated, and a result of 0 counts as failure so that the loop cannot spin. After a failure,
// part of the data may already be in the file.
bool WriteAllToDescriptor(int fd, const char* bytes, std::size_t count) {
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd, bytes + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

AppendFile::AppendFile(const std::string& path) {
    const std::string native = ResolvePath(path);
    if (native.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    const FaultAt fault = WriteFaultAt(native);
    if (WriteIsDenied(native) || fault.Is(WriteFault::kNotWritable)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return;
    }
    // A simulated full disk still lets the file be opened, and created if missing; only Write
    // fails.
    diskFull_ = fault.Is(WriteFault::kDiskFull);
    // With O_APPEND the kernel puts a write at the file's current end, so data added by another
    // writer in the meantime is not overwritten.
    fd_ = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) SetLastErrorFromErrno(errno);
}

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Write(const char* bytes, std::size_t count) {
    if (fd_ >= 0 && diskFull_ && count > 0) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return fd_ >= 0 && WriteAllToDescriptor(fd_, bytes, count);
}

bool AppendFile::Close() {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    // Linux frees the descriptor even when close reports an error. Forgetting the number in both
    // cases keeps a later Close from hitting an unrelated file that has since been given it.
    fd_ = -1;
    return closed;
}

// Whole seconds since 1970, so two changes within the same second cannot be told apart.
std::optional<std::int64_t> ModifiedTime(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(ResolvePath(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtime);
}

ScopedWriteDenied::ScopedWriteDenied(const std::string& path) : native_(ResolvePath(path)) {
    DeniedPaths& d = TheDeniedWrites();
    std::lock_guard<std::mutex> g(d.lock);
    d.paths.insert(native_);
}

ScopedWriteDenied::~ScopedWriteDenied() {
    DeniedPaths& d = TheDeniedWrites();
    std::lock_guard<std::mutex> g(d.lock);
    // Erases a single entry through its iterator. Erasing by value would drop equal entries too,
    // and with them the denial held by another live object.
    d.paths.erase(d.paths.find(native_));
}

// Uses the path as given, without ResolvePath, and reports failure through errno instead of the
// last-error value.
int OpenForReading(const std::string& path) {
    if (ReadIsDenied(path)) {
        errno = EACCES;
        return -1;
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// On failure errno holds the cause, and bytes may hold what was read until then. Reaching
// max_bytes is no failure: the contents are cut to that length and the result is true, so a length
// equal to max_bytes may mean that there was more.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t max_bytes) {
    bytes.clear();
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    // Past the first half of a file whose reads fail part way, reads fail.
    std::size_t good = SIZE_MAX;
    struct stat st {};
    if (ReadFailsPartWay(ResolvePath(path)) && ::fstat(fd, &st) == 0) good = static_cast<std::size_t>(st.st_size) / 2;
    char buffer[65536];
    for (;;) {
        if (bytes.size() >= good) {
            ::close(fd);
            errno = EIO;
            return false;
        }
        // Without a simulated fault good is SIZE_MAX and the buffer's size sets the limit. With
        // one, the request stops at the half: a file of 100000 bytes has good at 50000, so no read
        // asks for more than that, and once they are in the loop fails with EIO.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, good - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() >= max_bytes) {
            bytes.resize(max_bytes);
            break;
        }
    }
    ::close(fd);
    return true;
}

ScopedReadDenied::ScopedReadDenied(const std::string& path, ReadFault fault)
    : native_(ResolvePath(path)), fault_(fault) {
    DeniedPaths& d = fault_ == ReadFault::kDenied ? TheDeniedReads() : TheFailingReads();
    std::lock_guard<std::mutex> g(d.lock);
    d.paths.insert(native_);
}

ScopedReadDenied::~ScopedReadDenied() {
    // fault_ selects the registry that the constructor used; in the other one, find would not meet
    // this object's entry.
    DeniedPaths& d = fault_ == ReadFault::kDenied ? TheDeniedReads() : TheFailingReads();
    std::lock_guard<std::mutex> g(d.lock);
    d.paths.erase(d.paths.find(native_));
}

ScopedWriteFault::ScopedWriteFault(const std::string& folder, WriteFault fault) {
    std::string prefix = ResolvePath(folder);
    // The closing '/' limits the match to whole folder names. As the match is on text, a relative
    // folder covers only files that are named relative to the same place.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    WriteFaults& f = TheWriteFaults();
    std::lock_guard<std::mutex> g(f.lock);
    id_ = f.next++;
    f.folders.push_back(FaultedFolder{id_, std::move(prefix), fault});
}

ScopedWriteFault::~ScopedWriteFault() {
    WriteFaults& f = TheWriteFaults();
    std::lock_guard<std::mutex> g(f.lock);
    // Removed by id and not by position, so these objects may end in any order.
    f.folders.erase(std::remove_if(f.folders.begin(), f.folders.end(),
                                   [this](const FaultedFolder& folder) { return folder.id == id_; }),
                    f.folders.end());
}

// Takes the path as given, without ResolvePath. The current folder belongs to the whole process,
// so relative paths used afterwards, on other threads too, start from the new one.
bool SetCurrentFolder(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

}  // namespace platform
