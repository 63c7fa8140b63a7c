/*
 * Looks for the first file or folder that cannot be read by really opening and reading it, not by
 * judging permission bits. FirstUnreadable settles whether a file or a folder is meant and checks
 * that against the disk, then TreeUnreadable descends depth first and hands regular files to
 * FileUnreadable. The first failure ends the search and travels back up with the system's error
 * text.
 */
#include "platform/readable_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

// Folders inside folders deeper than this are not looked into (a loop of links).
constexpr int kDeepest = 16;

Unreadable Because(const std::string& path, int error) { return Unreadable{path, std::strerror(error)}; }

std::optional<Unreadable> FileUnreadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Because(path, errno);
    char byte = 0;
    ssize_t n;
    // One byte is enough to show that reading works; an empty file gives 0 and counts as readable.
    while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
    }
    // Saved at once, because close may change errno.
    const int error = errno;
    ::close(fd);
    if (n < 0) return Because(path, error);
    return std::nullopt;
}

std::optional<Unreadable> TreeUnreadable(const std::string& path, int depth) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Besides a missing path this passes over a dangling link and an entry removed since its
        // folder was listed.
        if (errno == ENOENT) return std::nullopt;
        return Because(path, errno);
    }
    if (S_ISREG(st.st_mode)) return FileUnreadable(path);
    // The starting path has depth 0, so folders down to depth 16 are listed and one at 17 is
    // skipped.
    if (!S_ISDIR(st.st_mode) || depth > kDeepest) return std::nullopt;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return Because(path, errno);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return Because(path, error);
    // readdir gives no fixed order; sorting makes the same entry come first each time.
    std::sort(names.begin(), names.end());
    const std::string prefix = path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) {
        if (auto unreadable = TreeUnreadable(prefix + name, depth + 1)) return unreadable;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Unreadable> FirstUnreadable(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Taken from the path as given, since the trailing slashes are stripped below.
    const bool folder = path.back() == '/' || path.back() == '\\';
    std::string native = ResolvePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // What is there must be of the kind asked for.
    struct stat st {};
    // If stat fails here, TreeUnreadable meets the failure again and decides whether it counts.
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) != folder) {
        return Because(native, folder ? ENOTDIR : EISDIR);
    }
    return TreeUnreadable(native, 0);
}

}  // namespace platform
