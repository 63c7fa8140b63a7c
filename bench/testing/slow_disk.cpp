#include "bench/testing/slow_disk.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_fsync_ms{0};

void SlowDisk() {
    if (const int ms = g_fsync_ms.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

namespace bench_testing {

void SetFsyncDelayMs(int ms) { g_fsync_ms = ms; }

}  // namespace bench_testing

// Stand in for the C library's own: the call goes to the system after the wait.
extern "C" int fsync(int fd) {
    SlowDisk();
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    SlowDisk();
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
