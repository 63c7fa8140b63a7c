#pragma once
// Path helpers on byte strings; "\" and "/" are both separators everywhere.

#include <cstdint>
#include <string>

namespace Pyxa {

// Text after the last separator and before the last "." that follows it.
std::string GetBaseName(const std::string& path);

// Text before the last separator; empty when there is none.
std::string GetDirectoryPart(const std::string& path);

// path without one final "\" or "/".
std::string StripTrailingSlash(const std::string& path);

// Empty stays empty; a path ending in a separator is unchanged; otherwise "\"
// is appended.
std::string EnsureTrailingSlash(const std::string& path);

// Creates every folder along the path, ignoring failures.
void MakeDirectories(const std::string& path);

// Joins path to baseDir, resolving its leading "." and ".." components; a
// path with a drive ("x:") is returned unchanged.  Separators of the result
// all take the style of path (else of baseDir, else "/").
std::string ResolvePath(const std::string& path, const std::string& baseDir);

// Last write time of the file in seconds since 1970-01-01 UTC; 0 when no
// file matches.
int64_t FileModifiedTime(const std::string& path);

}  // namespace Pyxa
