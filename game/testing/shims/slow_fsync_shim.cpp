// Loaded into the program (LD_PRELOAD) to make its disk slow, as a busy or
// USB disk or a network home is: every fsync and fdatasync waits the
// milliseconds the file named by KR_SLOW_FSYNC_FILE holds (read at each
// call, so a test slows the disk once the program has started; none while
// the file is missing or holds 0), then runs as the system's own.

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int DelayMs() {
    const char* path = std::getenv("KR_SLOW_FSYNC_FILE");
    if (path == nullptr) return 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[16] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? std::atoi(text) : 0;
}

void SlowDisk() {
    const int ms = DelayMs();
    if (ms <= 0) return;
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0) {
    }
}

}  // namespace

extern "C" int fsync(int fd) {
    SlowDisk();
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    SlowDisk();
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
