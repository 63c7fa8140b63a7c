#pragma once
// The registry's file: the tree it holds, how it is read and written.
//
// Text, one entry a line, every line ending in a line feed:
//   KRREG 1                          header
//   K =<key path>                    a key (names separated by backslashes)
//   V <type> =<name> =<data bytes>   a value of the key above
//   END                              the end of a complete file
// Names and data are written with every byte outside '!'..'~', and '%',
// as %HH.  Reading stops at the first line that is not sound and keeps what
// came before it.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Orders names without regard to ASCII case.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct RegistryKey {
    std::map<std::string, std::unique_ptr<RegistryKey>, NoCaseLess> sub_keys;
    std::map<std::string, RegistryValue, NoCaseLess> values;
};

struct RegistryTree {
    RegistryKey root;
};

// Tells whether a file was replaced or changed since it was last read.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);

// Reads the file; a missing file is an empty tree.  Damage is reported on
// stderr and the damaged file is copied to path + ".damaged".  A file that
// exists but cannot be read is an empty tree too, reported on stderr, with
// *unreadable set (else cleared).
RegistryTree LoadRegistryFile(const std::string& path, bool* unreadable = nullptr);
// Parses file text; false (with the line and reason) when it is not all sound.
bool ParseRegistryText(const std::string& text, RegistryTree& tree, std::size_t& bad_line, std::string& reason);
std::string FormatRegistryText(const RegistryTree& tree);
// Writes a temporary file beside path, made new (a link planted there is
// never followed), flushed to the disk when asked, and renames it over path,
// creating the folder.  False, the thread's last error set (ERROR_DISK_FULL,
// ERROR_ACCESS_DENIED...), when a step fails; the old file is then whole.
// Call it holding the file's FileLock.
bool SaveRegistryFile(const std::string& path, const RegistryTree& tree, bool flush = true);
// The same with the text already formatted (FormatRegistryText).
bool WriteRegistryText(const std::string& path, const std::string& text, bool flush = true);

// Holds the exclusive cross-process lock of the file (path + ".lock") for its
// lifetime.  A link planted at the lock's path is never followed: the lock is
// then not taken.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace platform
