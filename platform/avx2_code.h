#pragma once
// Marks a stretch of a source file as AVX2 code, compiled for AVX2 whatever
// the build's own flags, for kernels a run-time dispatch uses only on
// processors that have it (see simd_dispatch.h).  GCC and clang only; put
// the intrinsics header and everything the kernels inline after the begin.
//
//   KR_AVX2_CODE_BEGIN
//   ...kernels...
//   KR_AVX2_CODE_END

#if defined(__clang__)
#define KR_AVX2_CODE_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KR_AVX2_CODE_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define KR_AVX2_CODE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KR_AVX2_CODE_END _Pragma("GCC pop_options")
#endif
