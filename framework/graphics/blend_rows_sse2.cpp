// The row kernels for SSE2, four pixels at a time (every x86-64 processor).

#include <cstdint>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "framework/graphics/blend_rows_simd.h"

namespace Pyxa {
namespace simd_rows {
namespace {
KR_SIMD_ROWS_ADAPTER(Sse2Ops, __m128i, _mm, si128, 4, 0xFFFF);
struct Sse2 : Sse2Ops {
    static V DupLow16(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xA0), 0xA0); }
    static V AlphaBothHalves(V p) { return DupLow16(_mm_srli_epi32(p, 24)); }
};
}  // namespace
}  // namespace simd_rows

const BlendRowKernels* Sse2BlendRows() { return &simd_rows::kRows<simd_rows::Sse2>; }

}  // namespace Pyxa

#else

namespace Pyxa {
const BlendRowKernels* Sse2BlendRows() { return nullptr; }
}  // namespace Pyxa

#endif
