/*
 * Asks the processor at run time; other builds answer false.
 */
#include "platform/simd_dispatch.h"

namespace platform {

bool CpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace platform
