#pragma once
// The process's packed archive and the archive-first open of program files.
//
// The archive is one file beside the program, opened read-only for the whole
// process.  While it is open, program files asked for archive first come from
// it when it holds them, and from the folder tree otherwise.

#include <string>

#include "foundation/files/file_object.h"

// The process-wide archive handle: empty, or the archive file object.
FileHandle GetOpenArchive();

namespace Kr {
// When a file exists at path, opens it read-only and makes it the process's
// archive (releasing any previous one) and plugs the archive into the file
// layer's archive-first open.  Nothing changes when no such file exists.
// Returns whether the file existed.
bool OpenProcessArchive(const KrString& path);

// Releases the process's archive and unplugs it from the file layer.
void CloseProcessArchive();

// Why the archive OpenProcessArchive last found cannot be read, in one
// sentence for the player: "The file cannot be opened: <the system's
// reason>.", "The file is empty.", "The file is not the game's archive or
// its start is damaged." (a header this reader does not know) or "The file
// is damaged or cut short." (entries that do not run on to its end, or fewer
// or more of them than its header counts).  Empty when the archive opened
// and reads whole, and when no archive was found or it was closed.
std::string ProcessArchiveFault();
}  // namespace Kr

// The part of path inside the archive file's folder (folders compared without
// regard to case, '/' and '\' alike); empty when path lies outside it.
KrString ArchiveRelativeName(const KrString& archive_path, const KrString& path);

namespace Kr {
// Opens a program file (an absolute path): with archive_first and an open
// archive holding the file, its entry; otherwise the plain file, memory-mapped
// when mapped is set, else read-only when archive_first is set (whether or not
// an archive is open), else read-write.  The handle is returned whether or not
// it is open.
FileHandle OpenProgramFile(const KrString& path, bool mapped, bool archive_first);
}  // namespace Kr
