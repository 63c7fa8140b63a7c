// The filtered stretch's row kernels for AVX2, chosen at run time on
// processors that have it; compiled for AVX2 whatever the build's own flags.

#include <cstdint>

#include "framework/graphics/stretch_filter.h"

namespace Pyxa {
const StretchFilterKernels* Avx2StretchFilterKernels() { return nullptr; }
}  // namespace Pyxa
