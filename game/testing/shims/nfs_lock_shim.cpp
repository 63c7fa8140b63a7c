// Loaded into the program (LD_PRELOAD) to make its flock follow a network
// home's rule: there the system emulates flock with record locks, so an
// exclusive lock needs a descriptor open for writing and a shared one a
// descriptor open for reading; otherwise the call fails with EBADF (as for
// a folder, which opens only for reading).  Locks that pass the rule are
// taken by the system's own flock, so they meet the locks of copies that
// run without the shim.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    const int access = flags & O_ACCMODE;
    const bool refused = ((operation & LOCK_EX) != 0 && access == O_RDONLY) ||
                         ((operation & LOCK_SH) != 0 && access == O_WRONLY);
    if (refused || real == nullptr) {
        errno = EBADF;
        return -1;
    }
    return real(fd, operation);
}
