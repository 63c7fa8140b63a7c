#pragma once
// Conversions between the engine's edge rectangles and colours and the
// framework's.

#include <cstdint>

#include "foundation/math/kr_rect.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"

inline Pyxa::Rect ToPyxaRect(const KrRect& r) { return Pyxa::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

inline int RectWidth(const KrRect& r) { return r.right - r.left; }
inline int RectHeight(const KrRect& r) { return r.bottom - r.top; }

inline KrRect OffsetRect(const KrRect& r, int dx, int dy) {
    return KrRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// 0xAARRGGBB to a framework colour.
inline Pyxa::Rgba ToRgba(std::uint32_t argb) {
    return Pyxa::Rgba(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                      static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}
