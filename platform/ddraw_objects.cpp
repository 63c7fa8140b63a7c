/*
 * Reference-counted clipper and palette objects: each deletes itself when its last reference is
 * dropped, and palette reads and writes are range-checked against 256 entries.
 */
#include "platform/ddraw_objects.h"

namespace platform::ddraw {

HRESULT Clipper::QueryInterface(const IID&, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t Clipper::Release() {
    // The count is kept in a local because refs_ is gone once the object is deleted.
    const std::uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT Clipper::SetHWnd(std::uint32_t, DDWindow window) {
    if (window == nullptr) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

Palette::Palette(const PALETTEENTRY* entries) {
    // A null table gives zeroed entries, so no entry is left uninitialised.
    for (int i = 0; i < 256; ++i) entries_[i] = entries != nullptr ? entries[i] : PALETTEENTRY{};
}

HRESULT Palette::QueryInterface(const IID&, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t Palette::Release() {
    const std::uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT Palette::GetEntries(std::uint32_t, std::uint32_t base, std::uint32_t count, PALETTEENTRY* out) {
    // Subtracting from 256 avoids the wraparound base + count could have: base 250 allows up to 6
    // entries, and base 256 only a count of 0.
    if (out == nullptr || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    for (std::uint32_t i = 0; i < count; ++i) out[i] = entries_[base + i];
    return DD_OK;
}

HRESULT Palette::SetEntries(std::uint32_t, std::uint32_t base, std::uint32_t count, const PALETTEENTRY* in) {
    if (in == nullptr || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    for (std::uint32_t i = 0; i < count; ++i) entries_[base + i] = in[i];
    return DD_OK;
}

}  // namespace platform::ddraw
