#pragma once
// Path strings and file-system helpers.
//
// Paths are byte strings in which both '\' and '/' separate components
// (MakeDirs splits at backslashes only).  A path may start with a drive
// ("C:"), which only the string functions interpret.  Everything that
// touches the disk goes through the platform's path resolver, so any letter
// case and either separator finds a file.  Callers that touch files hold
// FileLock themselves; nothing here keeps state.

#include <string>

#include "foundation/text/kr_string.h"

namespace Path {

// True for a lone separator and for "X:" followed by a separator.
bool IsRoot(const char* path);
inline bool IsRoot(const std::string& path) { return IsRoot(path.c_str()); }

// False for an empty path; true for any one-character path (a lone separator
// too); after "X:" true unless a separator follows; else true unless the
// path starts with a separator.
bool IsRelative(const char* path);
inline bool IsRelative(const std::string& path) { return IsRelative(path.c_str()); }

// Splits into drive ("C:"), directory (up to and including the last
// separator), name and extension (from the last dot after the directory).
// Every given out string is emptied first.  False for a null path and for a
// path that starts with ':'.
bool Split(const char* path, std::string* drive = nullptr, std::string* directory = nullptr,
           std::string* name = nullptr, std::string* extension = nullptr);

// Pieces from Split; empty when the split fails.
KrString FolderOf(const char* path);      // drive + directory
KrString DriveOf(const char* path);       // drive
KrString NameExt(const char* path);       // name + extension
KrString GetFileName(const char* path);   // name
KrString ExtOf(const char* path);         // extension, with its dot
KrString WithoutDrive(const char* path);  // directory + name + extension
inline KrString FolderOf(const std::string& p) { return FolderOf(p.c_str()); }
inline KrString DriveOf(const std::string& p) { return DriveOf(p.c_str()); }
inline KrString NameExt(const std::string& p) { return NameExt(p.c_str()); }
inline KrString GetFileName(const std::string& p) { return GetFileName(p.c_str()); }
inline KrString ExtOf(const std::string& p) { return ExtOf(p.c_str()); }
inline KrString GetExtension(const std::string& p) { return ExtOf(p.c_str()); }
inline KrString WithoutDrive(const std::string& p) { return WithoutDrive(p.c_str()); }

// The absolute form, lexically: a relative path is taken under the working
// folder, separators become '/', "." and ".." components and doubled
// separators are folded.  The file need not exist.  When the working folder
// cannot be read, raises the foundation error
// "GetFullPathName(<path>) failed : <reason>".
KrString FullPath(const char* path);
inline KrString FullPath(const std::string& p) { return FullPath(p.c_str()); }

// The system's short (8.3) form.  This file system has no short names, so
// it is the path itself; "?" for a null path.
KrString ShortPath(const char* path);

// The device path behind a drive.  No drive letters exist here, so every
// drive answers the "not found" form "\\NOTFOUND\" + drive.
KrString ResolveDrive(const char* drive);

// Whether two paths name one file: equal texts (ignoring case); an existing
// file against a missing one never; two existing files by their identity on
// disk; two missing files by their full paths ignoring case.
bool SameFile(const char* a, const char* b);
inline bool SameFile(const std::string& a, const std::string& b) { return SameFile(a.c_str(), b.c_str()); }

}  // namespace Path

// Creates every missing folder of the path (cut at backslashes; a last part
// without a trailing backslash counts as a folder too).  True when all exist.
bool MakeDirs(const char* path);
inline bool MakeDirs(const std::string& path) { return MakeDirs(path.c_str()); }

// False for a null path; true when the file or folder exists.
bool FileExists(const char* path);
inline bool FileExists(const std::string& path) { return FileExists(path.c_str()); }

// True when the path exists and is a folder.
bool IsDirectory(const char* path);
inline bool IsDirectory(const std::string& path) { return IsDirectory(path.c_str()); }

// A new file in the temporary folder named "KRT" + n + extension for the
// smallest n whose name is free.  The file is created empty and private, so
// no one else can take the name between this call and its use; empty when
// no file could be created.
KrString MakeTempFileName(const char* extension = ".TMP");
