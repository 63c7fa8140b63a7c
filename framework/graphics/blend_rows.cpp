// The plain C++ row kernels, and the choice of the kernels in use.

#include "framework/graphics/blend_rows.h"

#include "framework/graphics/pixel_blend.h"

namespace Pyxa {
namespace {

void MixOntoOpaqueRow(const uint32_t* src, uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = MixOntoOpaque(src[i], dst[i]);
}

void OverBlitRow(const uint32_t* src, uint32_t* dst, int n) {
    // OverBlendBlit takes the destination first, the reverse of MixOntoOpaque above; both are
    // plain pixel words, so a swap would still compile.
    for (int i = 0; i < n; ++i) dst[i] = OverBlendBlit(dst[i], src[i], ArgbAlpha(src[i]));
}

void OverBlitTintedRow(const uint32_t* src, uint32_t* dst, int n, const BlendTint& tint) {
    for (int i = 0; i < n; ++i) dst[i] = OverBlendTintedPixel(dst[i], src[i], tint);
}

void AddRow(const uint32_t* src, uint32_t* dst, int n, AddWeight weight, const BlendTint& k) {
    // k is handed on as given, so for the tinted weights the caller must already have multiplied
    // the tint's alpha into its channels.
    for (int i = 0; i < n; ++i) dst[i] = AddPixel(src[i], dst[i], weight, k);
}

void FillOverRow(uint32_t* dst, int n, const BlendTint& c) {
    for (int i = 0; i < n; ++i) dst[i] = OverBlend(dst[i], c.red, c.green, c.blue, c.alpha);
}

void SurfaceOverRow(const uint32_t* src, uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = SurfaceOver(src[i], dst[i]);
}

void SurfaceAddRow(const uint32_t* src, uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = SurfaceAdd(src[i], dst[i]);
}

// The block forms: the row kernels row by row.
template <typename Row, typename... Args>
void EachRowOf(const BlendBlock& block, Row row, const Args&... args) {
    // Strides count pixels, not bytes: with a srcStride of 100, row 2 starts 200 words after src.
    // A height of 0 or less draws nothing.
    for (int r = 0; r < block.height; ++r)
        row(block.src + r * block.srcStride, block.dst + r * block.dstStride, block.width, args...);
}

void MixOntoOpaqueBlock(const BlendBlock& block) { EachRowOf(block, MixOntoOpaqueRow); }
void OverBlitBlock(const BlendBlock& block) { EachRowOf(block, OverBlitRow); }
void OverBlitTintedBlock(const BlendBlock& block, const BlendTint& tint) {
    EachRowOf(block, OverBlitTintedRow, tint);
}
void AddBlock(const BlendBlock& block, AddWeight weight, const BlendTint& k) { EachRowOf(block, AddRow, weight, k); }

// The entries are matched to the table's fields by position. Several share one signature, such as
// OverBlitRow and SurfaceOverRow, so a wrong order would compile and draw with the wrong kernel.
constexpr BlendRowKernels kScalarRows{MixOntoOpaqueRow,   OverBlitRow,   OverBlitTintedRow,   AddRow,
                                      FillOverRow,        SurfaceOverRow, SurfaceAddRow,      MixOntoOpaqueBlock,
                                      OverBlitBlock,      OverBlitTintedBlock, AddBlock};
}  // namespace

const BlendRowKernels& ScalarBlendRows() { return kScalarRows; }

const BlendRowKernels* BlendRowsAt(SimdLevel level) {
    switch (level) {
        case SimdLevel::kScalar:
            return &ScalarBlendRows();
        case SimdLevel::kSse2:
            return Sse2BlendRows();
        case SimdLevel::kAvx2:
            // The build may hold AVX2 code that this processor cannot run, so the processor is
            // asked before the table is handed out.
            return platform::CpuHasAvx2() ? Avx2BlendRows() : nullptr;
    }
    // Reached only by a level value that the switch does not name.
    return nullptr;
}

namespace {
// The three functions below share this one object, so a level chosen through UseSimdLevel applies
// to later BlendRows calls throughout the program.
platform::SimdDispatch<BlendRowKernels> dispatch{&BlendRowsAt};
}  // namespace

SimdLevel BestSimdLevel() { return dispatch.Best(); }

const BlendRowKernels& BlendRows() { return dispatch.Current(); }

SimdLevel UseSimdLevel(SimdLevel level) { return dispatch.Use(level); }

}  // namespace Pyxa
