/*
 * Turns a registry tree into text and back, and replaces the file on disk with that text in one
 * rename. Loading reads the whole file, then parses it line by line into the tree; saving formats
 * the tree, clears stale temporary files and renames a new file into place. None of these
 * functions takes the lock itself: the caller holds a FileLock across its read, change and write,
 * or another process's change made in between would be lost. Stamps let a caller see whether the
 * file changed without reading it.
 */
#include "platform/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/files.h"
#include "platform/folder_sync.h"
#include "platform/last_error.h"

namespace platform {

namespace {

constexpr const char* kHeader = "KRREG 1";
constexpr const char* kEnd = "END";
// A registry file never comes near this; a larger file is read this far.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// Folds ASCII letters only, whatever the locale, so names sort and match the same way in every
// process.
int Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Space and line feed are not plain because they separate fields and lines, nor is '%' because it
// starts an escape. The backslash is plain, so key paths stay readable.
bool IsPlain(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

void Escape(const std::uint8_t* bytes, std::size_t n, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = bytes[i];
        if (IsPlain(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first: a line feed, 0x0A, gives 0 and 10 and is written "%0A".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

void Escape(const std::string& s, std::string& out) {
    Escape(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A field "=<escaped>" back to its bytes.
bool Unescape(const std::string& field, std::string& out) {
    // The '=' keeps an empty name or empty data from being an empty field: "=" alone unescapes to
    // the empty string.
    if (field.empty() || field[0] != '=') return false;
    out.clear();
    for (std::size_t i = 1; i < field.size(); ++i) {
        char c = field[i];
        if (c == '%') {
            // Both digits must lie inside the field: in "=%4" (size 3) the '%' is at 1 and 1 + 2
            // reaches the size, so it is refused, while "=%41" gives "A".
            if (i + 2 >= field.size()) return false;
            int hi = HexDigit(field[i + 1]);
            int lo = HexDigit(field[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (IsPlain(static_cast<unsigned char>(c))) {
            out.push_back(c);
        } else {
            return false;
        }
    }
    return true;
}

// Each space ends a field, so two in a row yield an empty one and the field count no longer fits a
// sound line. An empty line still gives one empty field, so fields[0] exists for every line.
std::vector<std::string> SplitSpaces(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t space = line.find(' ', start);
        fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return fields;
}

// Takes the path after unescaping. An empty part is refused, so "a\\b" with a doubled backslash,
// or one at either end, makes the line unsound.
bool ParseKeyPath(const std::string& text, std::vector<std::string>& parts) {
    parts.clear();
    if (text.empty()) return true;  // the root
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = text.find('\\', start);
        std::string part = text.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (part.empty()) return false;
        parts.push_back(part);
        if (sep == std::string::npos) return true;
        start = sep + 1;
    }
}

bool ParseType(const std::string& text, std::uint32_t& type) {
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the
    // 64-bit sum; 4294967296 also has ten and is caught by the range check below.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    type = static_cast<std::uint32_t>(v);
    return true;
}

bool MakeFolders(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string folder = path.substr(0, slash);
    // Creates the folders from the top down: for "/a/b/file" first "/a", then "/a/b". Starting at
    // 1 skips the leading slash, and a folder that is already there counts as made.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Writes text to path through a temporary file made new beside it (never
// through a link planted there) and a rename.  False, the thread's last
// error set, when a step fails.
bool ReplaceFile(const std::string& path, const std::string& text, bool flush = true) {
    if (!MakeFolders(path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string temp;
    std::FILE* file = CreateTempFileBeside(path, &temp);
    if (file == nullptr) return false;
    // The contents go to the disk before the rename; otherwise a crash could leave the new name on
    // a file whose data never arrived.
    bool ok = WriteStream(file, text.data(), text.size()) && (!flush || SyncStream(file));
    if (ok) {
        ok = CloseStream(file);  // flushes what the stream holds
    } else {
        std::fclose(file);
    }
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        if (flush) SyncFolder(FolderOf(path));
        return true;
    }
    // ok is still true here only when the rename itself failed, so errno is the rename's. A
    // failure in an earlier step leaves the last error as that step left it.
    if (ok) SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_CANTWRITE);
    unlink(temp.c_str());
    return false;
}

// False, errno set, when the file cannot be opened or a read fails part
// way: a part of the settings is never taken for the whole, and so never
// written back short.
bool ReadWhole(const std::string& path, std::string& text) { return ReadWholeFile(path, text, kMaxFileBytes); }

}  // namespace

// The order of both maps in a key. "Key" and "KEY" compare equal and so share one entry, which
// keeps the spelling it was first added with; a name that begins another sorts before it. Bytes
// compare as unsigned, so those above 127 follow the ASCII ones.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = Lower(static_cast<unsigned char>(a[i]));
        int cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

FileStamp StampOfFile(const std::string& path) {
    FileStamp id;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Widened before multiplying, so the product in nanoseconds is computed in 64 bits.
    id.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// Adds to the tree as it goes, so on false the tree holds the entries before bad_line. Values that
// come before the first K line belong to the root, and text after the END line is not looked at.
bool ParseRegistryText(const std::string& text, RegistryTree& tree, std::size_t& bad_line, std::string& reason) {
    RegistryKey* current = &tree.root;
    std::size_t start = 0;
    std::size_t line_no = 0;
    for (;;) {
        ++line_no;
        bad_line = line_no;
        if (start >= text.size()) {
            reason = line_no == 1 ? "the file is empty" : "the file ends early";
            return false;
        }
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            reason = "the last line is cut short";
            return false;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;

        if (line_no == 1) {
            if (line != kHeader) {
                reason = "it is not a registry file";
                return false;
            }
            continue;
        }
        if (line == kEnd) return true;

        std::vector<std::string> fields = SplitSpaces(line);
        if (fields[0] == "K" && fields.size() == 2) {
            std::string path;
            std::vector<std::string> parts;
            if (!Unescape(fields[1], path) || !ParseKeyPath(path, parts)) {
                reason = "a key name is not readable";
                return false;
            }
            // Each K line gives the full path from the root, so parents without a line of their
            // own are created on the way.
            current = &tree.root;
            for (const auto& part : parts) {
                auto& slot = current->sub_keys[part];
                if (!slot) slot = std::make_unique<RegistryKey>();
                current = slot.get();
            }
        } else if (fields[0] == "V" && fields.size() == 4) {
            std::uint32_t type = 0;
            std::string name;
            std::string data;
            if (!ParseType(fields[1], type) || !Unescape(fields[2], name) || !Unescape(fields[3], data)) {
                reason = "a value is not readable";
                return false;
            }
            // A name that appears twice in a key, in any case, keeps the later type and data.
            RegistryValue& value = current->values[name];
            value.type = type;
            value.data.assign(data.begin(), data.end());
        } else {
            reason = "a line is not readable";
            return false;
        }
    }
}

// Walks the tree depth first, each key's line before its values and then its sub keys. The maps
// are sorted, so an unchanged tree formats to the same text. A DWORD 1 named "x" in key "My App"
// becomes "K =My%20App" and "V 4 =x =%01%00%00%00".
std::string FormatRegistryText(const RegistryTree& tree) {
    std::string out = std::string(kHeader) + "\n";
    std::function<void(const RegistryKey&, const std::string&)> write_key = [&](const RegistryKey& key,
                                                                              const std::string& path) {
        // The root gets a line only when it has values; other keys get one even when empty, or
        // they would vanish on the next load.
        if (!path.empty() || !key.values.empty()) {
            out += "K =";
            out += path;
            out += "\n";
        }
        for (const auto& [name, value] : key.values) {
            out += "V ";
            out += std::to_string(value.type);
            out += " =";
            Escape(name, out);
            out += " =";
            Escape(value.data.data(), value.data.size(), out);
            out += "\n";
        }
        for (const auto& [name, sub] : key.sub_keys) {
            std::string sub_path = path;
            if (!sub_path.empty()) sub_path += "\\";
            // The path is built already escaped, so it is written above as it stands; escaping it
            // again would turn each '%' into "%25".
            Escape(name, sub_path);
            write_key(*sub, sub_path);
        }
    };
    write_key(tree.root, "");
    out += kEnd;
    out += "\n";
    return out;
}

RegistryTree LoadRegistryFile(const std::string& path, bool* unreadable) {
    RegistryTree tree;
    std::string text;
    if (unreadable) *unreadable = false;
    if (!ReadWhole(path, text)) {
        // Missing (or with no folder to be in) is a first start; anything
        // else is a file that is there but closed to this account.
        if (errno != ENOENT && errno != ENOTDIR) {
            std::fprintf(stderr,
                         "registry: \"%s\" cannot be read (%s); it is left as it is, and the settings of this run "
                         "are not saved\n",
                         path.c_str(), std::strerror(errno));
            if (unreadable) *unreadable = true;
        }
        return tree;
    }
    std::size_t bad_line = 0;
    std::string reason;
    if (!ParseRegistryText(text, tree, bad_line, reason)) {
        std::fprintf(stderr,
                     "registry: \"%s\" is damaged at line %zu (%s); reading stopped there, a copy is kept as "
                     "\"%s.damaged\"\n",
                     path.c_str(), bad_line, reason.c_str(), path.c_str());
        // The next save writes only what was parsed, so the full text is kept first. A copy from
        // earlier damage is replaced, and a failed copy does not stop the load.
        ReplaceFile(path + ".damaged", text);
    }
    return tree;
}

bool SaveRegistryFile(const std::string& path, const RegistryTree& tree, bool flush) {
    return WriteRegistryText(path, FormatRegistryText(tree), flush);
}

// Needs the file's lock: without it the cleanup could remove the temporary file another process is
// still writing.
bool WriteRegistryText(const std::string& path, const std::string& text, bool flush) {
    // Writers of the file take turns under its lock: a temporary file left
    // by one that was killed is stale.
    RemoveStaleTempFilesBeside(path);
    return ReplaceFile(path, text, flush);
}

FileLock::FileLock(const std::string& path) {
    if (path.empty() || !MakeFolders(path)) return;
    // A separate file is locked because each save renames a new file over path, and a lock on the
    // old one would not hold back a process that opens the new one.
    const std::string lock_path = path + ".lock";
    fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // A signal can interrupt the wait, which then starts again. Another FileLock on the same path
    // waits here even within one process, so a thread must not nest them.
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock. The lock file stays, so that later processes lock
    // the same one; fd_ is -1 when no lock was taken.
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform
