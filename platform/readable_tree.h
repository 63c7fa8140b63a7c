#pragma once
// Whether files the program needs can be read: a file, or a folder with
// everything in it.

#include <optional>
#include <string>

namespace platform {

struct Unreadable {
    std::string path;    // the file or folder that cannot be read
    std::string reason;  // the system's words ("Permission denied")
};

// The first file or folder at or under `path` (folders in name order) that
// is there but cannot be opened and read; nothing when all can, or when
// `path` is missing.  `path` names a folder when it ends with a separator,
// else a file, and something of the other kind there cannot be read as
// what it names.  Links are followed; other kinds of file are passed over.
std::optional<Unreadable> FirstUnreadable(const std::string& path);

}  // namespace platform
