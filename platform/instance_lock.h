#pragma once
// The mark of a running copy of the program on its data, and the notice a
// second copy gives the running one.
//
// The mark is an exclusive lock (flock) on the lock file `kInstanceLockFile`
// in the data folder, held until it is given up or the process ends; the
// system drops it then, also after a crash.  The file is made for the
// account alone and opened for writing without following links: a network
// home emulates these locks with record locks, which need a descriptor open
// for writing, and another account cannot open it to hold it.  Where the
// file can be neither made nor opened (a folder the copy cannot write to, a
// read-only mount), the folder itself is locked, opened for reading.  So
// every copy that works on the same folder finds the same lock, whatever
// path, environment or account it reaches the folder by, and copies working
// on different folders never meet.  Within one process, marks of different
// names on one folder belong to the same copy and do not exclude each other.
//
// The notice goes over a Unix stream socket in the abstract namespace, named
// by the mark's name and the folder's identity: it needs no file, so it
// works for a folder that cannot be written, and a second copy reaches the
// running one from any environment.  The running copy takes notices only
// from processes of its own user.

#include <string>

namespace platform {

enum class InstanceLockResult {
    kAcquired,       // this process holds the mark now
    kHeldElsewhere,  // another process holds the folder, or this one already holds this mark on it
    kFailed,         // the folder cannot be opened, or nothing in it can be locked
};

inline constexpr const char* kInstanceLockFile = ".instance.lock";

// Where the mark may go: the lock file (made when missing), or only the
// folder itself (or a lock file already there) when the folder is not the
// copy's own data folder but the nearest one above it.
enum class LockPlace { kFileInFolder, kFolderOnly };

// Takes the mark `name` on the folder the copy works on.
InstanceLockResult AcquireInstanceLock(const std::string& name, const std::string& folder,
                                       LockPlace place = LockPlace::kFileInFolder);
// Gives up the mark `name` this process took on the folder; the folder's
// lock goes with its last mark.  Nothing for a mark not held.
void ReleaseInstanceLock(const std::string& name, const std::string& folder);

// The running copy's end of the notice for the mark `name` on the folder.
class InstanceNoticeListener {
public:
    InstanceNoticeListener() = default;
    ~InstanceNoticeListener();
    InstanceNoticeListener(const InstanceNoticeListener&) = delete;
    InstanceNoticeListener& operator=(const InstanceNoticeListener&) = delete;

    // Starts listening; call it only while holding the mark of the same name
    // on the folder.  False when the folder cannot be found or the socket's
    // name is taken.
    bool Listen(const std::string& name, const std::string& folder);
    // Never blocks: true when at least one notice arrived since the last call.
    bool Poll();
    bool IsListening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The second copy's end: true when the running copy's socket took the notice.
bool SendInstanceNotice(const std::string& name, const std::string& folder);

}  // namespace platform
