/*
 * Cuts path strings into pieces, folds them to an absolute form, compares them, and creates
 * folders and temporary files through the platform layer. The piece functions share one helper
 * around Split, and SameFile builds on NameExt and FullPath before it asks the platform for
 * identities. No state is kept between calls, but FullPath depends on the process's working folder
 * when a path does not start with a separator.
 */
#include "foundation/files/path.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/errors/fatal_error.h"
#include "foundation/errors/foundation_error.h"
#include "platform/files.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Joins the wanted pieces in path order; "C:\a\b.txt" with name and extension gives "b.txt".
KrString Piece(const char* path, bool drive, bool directory, bool name, bool extension) {
    std::string d, dir, n, e;
    if (!Path::Split(path, &d, &dir, &n, &e)) return KrString();
    KrString result;
    if (drive) result += d;
    if (directory) result += dir;
    if (name) result += n;
    if (extension) result += e;
    return result;
}

}  // namespace

namespace Path {

bool IsRoot(const char* path) {
    if (!path) return false;
    const std::size_t n = std::strlen(path);
    if (n == 1) return IsSeparator(path[0]);
    return n == 3 && path[1] == ':' && IsSeparator(path[2]);
}

bool IsRelative(const char* path) {
    if (!path || path[0] == '\0') return false;
    if (path[1] == '\0') return true;
    // For a bare "C:" the third character is the terminator, which is no separator, so the path
    // counts as relative.
    if (path[1] == ':') return !IsSeparator(path[2]);
    return !IsSeparator(path[0]);
}

bool Split(const char* path, std::string* drive, std::string* directory, std::string* name,
           std::string* extension) {
    for (std::string* out : {drive, directory, name, extension}) {
        if (out) out->clear();
    }
    if (!path || path[0] == ':') return false;

    const char* start = path;
    if (path[0] != '\0' && path[1] == ':') {
        if (drive) drive->assign(path, 2);
        start = path + 2;
    }
    const char* last_separator = nullptr;
    const char* last_dot = nullptr;
    const char* end = start;
    for (; *end; ++end) {
        if (IsSeparator(*end)) last_separator = end;
        if (*end == '.') last_dot = end;
    }
    const char* rest = start;
    if (last_separator) {
        if (directory) directory->assign(start, last_separator + 1);
        rest = last_separator + 1;
    }
    // A dot before the last separator belongs to a folder: "a\b.c\d" has the name "d" and no
    // extension. A dot right at the start of the name still counts, so ".profile" is all extension
    // with an empty name.
    if (last_dot && last_dot >= rest) {
        if (name) name->assign(rest, last_dot);
        if (extension) extension->assign(last_dot, end);
    } else if (name) {
        name->assign(rest, end);
    }
    return true;
}

KrString FolderOf(const char* path) { return Piece(path, true, true, false, false); }
KrString DriveOf(const char* path) { return Piece(path, true, false, false, false); }
KrString NameExt(const char* path) { return Piece(path, false, false, true, true); }
KrString GetFileName(const char* path) { return Piece(path, false, false, true, false); }
KrString ExtOf(const char* path) { return Piece(path, false, false, false, true); }
KrString WithoutDrive(const char* path) { return Piece(path, false, true, true, true); }

KrString FullPath(const char* path) {
    if (!path || *path == '\0') return KrString();
    std::string text(path);
    if (!IsSeparator(text[0])) {
        const std::string cwd = platform::CurrentDirectory();
        if (cwd.empty()) {
            // Saved first, since the formatting calls below may overwrite errno.
            const int err = errno;
            KrString message = KrString::Format("GetFullPathName(%s) failed : ", path);
            message += FormatSystemMessage(err);
            RaiseFoundationError(message.c_str(), "GetFullPathNameA", "");
        }
        text = cwd + "/" + text;
    }
    // Noted before the folding, which drops the separators; "/a/b/" must end in one again.
    const bool trailing = IsSeparator(text.back());

    std::vector<std::string> parts;
    std::string current;
    // Ends one component. ".." removes the component before it and does nothing at the root, while
    // "." and the empty components between doubled separators vanish, so "/a/b/../c/./d" becomes
    // "/a/c/d".
    auto flush = [&] {
        if (current == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (char c : text) {
        if (IsSeparator(c)) {
            flush();
        } else {
            current += c;
        }
    }
    // The last component has no separator after it to end it.
    flush();

    KrString result;
    for (const std::string& part : parts) {
        result += '/';
        result += part;
    }
    // When every component folded away, as in "/..", the root itself is left; the single test
    // keeps a trailing separator from doubling it.
    if (result.empty() || trailing) result += '/';
    return result;
}

KrString ShortPath(const char* path) { return path ? KrString(path) : KrString("?"); }

KrString ResolveDrive(const char* drive) {
    std::string d(drive ? drive : "");
    KrString::ToUpper(d);
    KrString::TrimLeft(d, "\\");
    KrString::TrimRight(d, "\\");
    return KrString::PrefixChars("\\\\NOTFOUND\\", d);
}

// Goes from cheap to costly: texts, then last components, then lookups on disk.
bool SameFile(const char* a, const char* b) {
    const std::string first(a ? a : "");
    const std::string second(b ? b : "");
    if (second.empty()) return first.empty();
    if (KrString::EqualsNoCase(first, second.c_str())) return true;

    const KrString name_a = NameExt(first);
    const KrString name_b = NameExt(second);
    // Last components that differ beyond case settle the answer without a lookup. A '~' in either
    // may mark an 8.3 short name, which can differ in text from the long name of the same file, so
    // such pairs go on.
    if (!KrString::ContainsChar(name_a, '~') && !KrString::ContainsChar(name_b, '~') &&
        !KrString::EqualsNoCase(name_a, name_b.c_str())) {
        return false;
    }

    const KrString full_a = FullPath(first);
    const KrString full_b = FullPath(second);
    const auto id_a = platform::IdentityOf(full_a);
    const auto id_b = platform::IdentityOf(full_b);
    // Past this line both identities are present or both are absent, so testing one is enough
    // before both are dereferenced.
    if (id_a.has_value() != id_b.has_value()) return false;
    if (id_a) return *id_a == *id_b;
    return KrString::EqualsNoCase(full_a, full_b.c_str());
}

}  // namespace Path

// Grows a prefix component by component and makes a folder at each separator of either kind, so
// parents come before children: "a/b" asks for "a/" and then "a/b/". A failure stops the walk and
// leaves the folders made so far.
bool MakeDirs(const char* path) {
    if (!path || *path == '\0') return false;
    std::string prefix;
    std::string part;
    const char* p = path;
    for (;;) {
        const bool at_end = (*p == '\0');
        if (at_end || IsSeparator(*p)) {
            // After a trailing separator the last folder is already made and nothing is pending.
            if (!(at_end && part.empty())) {
                prefix += part;
                prefix += at_end ? '/' : *p;
                // Roots such as "/" or "C:\" are passed over rather than created. Any result but
                // kFailed lets the walk go on.
                if (!Path::IsRoot(prefix) &&
                    platform::MakeDirectory(prefix) == platform::MakeDirectoryResult::kFailed) {
                    return false;
                }
            }
            part.clear();
            if (at_end) break;
        } else {
            part += *p;
        }
        ++p;
    }
    return true;
}

bool FileExists(const char* path) { return path != nullptr && platform::PathExists(path); }

bool IsDirectory(const char* path) { return path != nullptr && platform::IsDirectory(path); }

KrString MakeTempFileName(const char* extension) {
    std::string ext(extension ? extension : "");
    // "htm" and ".htm" give the same names; a null or empty extension becomes a lone dot.
    if (ext.empty() || ext[0] != '.') ext.insert(0, ".");
    const std::string folder = platform::TempDirectory();
    constexpr int kMaxTries = 100000;
    for (int n = 0; n < kMaxTries; ++n) {
        KrString name = KrString::Concat(folder, "KRT" + std::to_string(n) + ext);
        // The existence test only skips taken names; the creation decides. If it fails, the next
        // number is tried, up to the limit.
        if (!FileExists(name) && platform::CreateNewFile(name)) return name;
    }
    return KrString();
}
