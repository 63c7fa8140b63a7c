/*
 * Walks the kernel's table of System V segments and narrows those this process created to their
 * owner.
 */
#include "platform/private_shared_memory.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace platform {

int MakeOwnSharedMemoryPrivate() {
    shm_info info {};
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    if (highest < 0) return 0;
    const pid_t self = getpid();
    int changed = 0;
    for (int index = 0; index <= highest; ++index) {
        shmid_ds segment {};
        const int id = shmctl(index, SHM_STAT, &segment);
        // SHM_STAT takes a table index and returns the segment's id, which IPC_SET needs; an index
        // without a usable segment gives -1.
        if (id < 0 || segment.shm_cpid != self || (segment.shm_perm.mode & 077) == 0) continue;
        // Mode 0666 becomes 0600, and bits above the low nine are kept.
        segment.shm_perm.mode = (segment.shm_perm.mode & ~0777u) | 0600u;
        if (shmctl(id, IPC_SET, &segment) == 0) ++changed;
    }
    return changed;
}

}  // namespace platform
