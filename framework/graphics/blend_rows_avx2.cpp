// The row kernels for AVX2, eight pixels at a time.  They are compiled for
// AVX2 whatever the build's own flags; the dispatch uses them only on
// processors that have it.  Everything included before the target switch
// stays plain code.

#include <cstdint>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/pixel_blend.h"
#include "platform/avx2_code.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

KR_AVX2_CODE_BEGIN

#include "framework/graphics/blend_rows_simd.h"

namespace Pyxa {
namespace simd_rows {
namespace {
KR_SIMD_ROWS_ADAPTER(Avx2Ops, __m256i, _mm256, si256, 8, 0xFFFFFFFFu);
struct Avx2 : Avx2Ops {
    static V DupLow16(V v) {
        const long long lo = 0x0504050401000100, hi = 0x0D0C0D0C09080908;  // byte picks within each 128 bits
        return _mm256_shuffle_epi8(v, _mm256_set_epi64x(hi, lo, hi, lo));
    }
    static V AlphaBothHalves(V p) {
        const long long lo = static_cast<long long>(0x8007800780038003), hi = static_cast<long long>(0x800F800F800B800B);
        return _mm256_shuffle_epi8(p, _mm256_set_epi64x(hi, lo, hi, lo));
    }
};
}  // namespace
}  // namespace simd_rows
}  // namespace Pyxa

KR_AVX2_CODE_END

namespace Pyxa {
const BlendRowKernels* Avx2BlendRows() { return &simd_rows::kRows<simd_rows::Avx2>; }
}  // namespace Pyxa

#else

namespace Pyxa {
const BlendRowKernels* Avx2BlendRows() { return nullptr; }
}  // namespace Pyxa

#endif
