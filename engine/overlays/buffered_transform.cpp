/*
 * Answers pixel lookups from a table of source points filled ahead of time. Stored points are
 * relative to the region's corner, so lookups subtract the corner on the way in and MapPoint adds
 * it on the way out, and a move needs no refill. The transform and its buffered part each hold a
 * region, and locks and moves are passed on to keep the two in step.
 */
#include "engine/overlays/buffered_transform.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/kr_math.h"

// Negative sizes become 0, giving an empty buffer. The cell count uses the two sizes, so they must
// stay declared before the cells.
template <typename T>
PIXEL_OP_BUFFER<T>::PIXEL_OP_BUFFER(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

template <typename T>
BUFFERED_PIXEL_OP<T>::BUFFERED_PIXEL_OP(const KrRect& region, int changedCode)
    : PIXEL_OP<T>(region, changedCode),
      buffer_(new PIXEL_OP_BUFFER<T>(region.right - region.left, region.bottom - region.top)) {}

template <typename T>
bool BUFFERED_PIXEL_OP<T>::GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) {
    const KrRect& r = this->Region();
    // bottom is exclusive and may equal the region's bottom, but an empty range is refused. On
    // refusal the column is null and the origin is left untouched.
    if (x >= r.left && x < r.right && top >= r.top && bottom <= r.bottom && x - r.left < buffer_->Width() &&
        top < bottom) {
        *column = buffer_->Column(x - r.left) + (top - r.top);
        *origin = KrPoint{r.left, r.top};
        return true;
    }
    *column = nullptr;
    return false;
}

// The template bodies live in this source file, so another element type needs its own
// instantiation here to link.
template class PIXEL_OP_BUFFER<KrPoint>;
template class BUFFERED_PIXEL_OP<KrPoint>;

KrBufferedTransform::KrBufferedTransform(const KrRect& region)
    : KrTransform(region), buffered_(region, ChangedCode()) {}

bool KrBufferedTransform::MapPoint(int x, int y, KrPoint* out) {
    PIXEL_OP_BUFFER<KrPoint>& buffer = Buffer();
    const int bx = x - left;
    const int by = y - top;
    if (bx < 0 || by < 0 || bx >= buffer.Width() || by >= buffer.Height()) return false;
    const KrPoint p = buffer.At(bx, by);
    // This also rejects the (-1, -1) cells that mark pixels without a source.
    if (p.x < 0 || p.y < 0 || p.x >= buffer.Width() || p.y >= buffer.Height()) return false;
    *out = KrPoint{p.x + left, p.y + top};
    return true;
}

bool KrBufferedTransform::GetColumn(int x, int top, int bottom, const KrPoint** column, KrPoint* origin) {
    return buffered_.GetColumn(x, top, bottom, column, origin);
}

void KrBufferedTransform::SetLock(bool on) {
    KrTransform::SetLock(on);
    buffered_.SetLock(on);
}

void KrBufferedTransform::MoveBy(int dx, int dy, bool silent) {
    if (!MoveRegion(dx, dy)) return;
    // Silent, so that parents hear of the move once, after both parts have moved.
    buffered_.MoveBy(dx, dy, true);
    if (!silent) NotifyParents();
}

KrFunnelTransform::KrFunnelTransform(const KrRect& region, const FunnelParams& params)
    : KrBufferedTransform(region) {
    PIXEL_OP_BUFFER<KrPoint>& buffer = Buffer();
    const int width = buffer.Width();
    const int rows = buffer.Height();
    const int centre = width / 2;
    const int frameHeight = params.frame.bottom - params.frame.top;
    const double lnBase = std::log(static_cast<double>(params.base));
    const double divisor = params.divisor != 0 ? static_cast<double>(params.divisor) : 1.0;
    for (int e = 0; e < rows; ++e) {
        // Half the row's width. With height 100, base 4, divisor 50 and zero offsets, row 0 gives
        // 16 and row 50 gives 4.
        const double m = std::exp((frameHeight - (params.rowOffset + e)) * lnBase / divisor) + params.widthOffset;
        const int spanLeft = RoundHalfAway(centre - m);
        const int spanRight = RoundHalfAway(centre + m);
        const int span = spanRight - spanLeft;
        const float u = span != 0 ? static_cast<float>(width) / static_cast<float>(span) : 0.0f;
        for (int i = 0; i < width; ++i) {
            KrPoint& cell = buffer.At(i, e);
            if (i < spanLeft || i >= spanRight) {
                cell = KrPoint{-1, -1};
                continue;
            }
            // A span at least as wide as the region keeps columns as they are; a narrower one is
            // stretched. With width 40 and span 4 to 36, u is 1.25 and column 35 reads source
            // column 38.
            const int x = u <= 1.0f ? i : std::min(static_cast<int>(static_cast<float>(i - spanLeft) * u), width - 1);
            cell = KrPoint{x, e};
        }
    }
}
