#pragma once
// Transforms whose answers are looked up in a precomputed buffer: one column
// of source points per region column, shared by counted references.

#include <cstdint>
#include <vector>

#include "engine/overlays/pixel_op.h"
#include "foundation/files/refs.h"

// width columns of height answers each, all (0, 0) at creation.
template <typename T>
class PIXEL_OP_BUFFER : public REFS {
public:
    PIXEL_OP_BUFFER(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The first answer of column x; the column is Height() long.
    T* Column(int x) { return &cells_[static_cast<size_t>(x) * static_cast<size_t>(height_)]; }
    const T* Column(int x) const { return &cells_[static_cast<size_t>(x) * static_cast<size_t>(height_)]; }
    T& At(int x, int y) { return Column(x)[y]; }

private:
    int width_;
    int height_;
    std::vector<T> cells_;
};

// An operation with a buffer of the region's size, answering columns from it.
template <typename T>
class BUFFERED_PIXEL_OP : public PIXEL_OP<T> {
public:
    BUFFERED_PIXEL_OP(const KrRect& region, int changedCode);
    // For x in [left, right) and top .. bottom inside the region: the
    // buffer's column from row top, with the region's corner as origin.
    bool GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) override;
    PIXEL_OP_BUFFER<T>& Buffer() { return *buffer_; }

private:
    SMARTPTR<PIXEL_OP_BUFFER<T>> buffer_;
};

// A transform answering from its buffer: the stored point plus the region's corner.
class KrBufferedTransform : public KrTransform {
public:
    explicit KrBufferedTransform(const KrRect& region);
    // (x, y) relative to the region must lie in the buffer, and the stored
    // point must be inside the buffer's size; else there is no source pixel.
    bool MapPoint(int x, int y, KrPoint* out) override;
    bool GetColumn(int x, int top, int bottom, const KrPoint** column, KrPoint* origin) override;
    // The lock reaches the buffered part too.
    void SetLock(bool on) override;
    // Moves both the transform and its buffered part, together: when a lock
    // keeps the transform from moving again, the buffered part stays too.
    void MoveBy(int dx, int dy, bool silent) override;

protected:
    PIXEL_OP_BUFFER<KrPoint>& Buffer() { return buffered_.Buffer(); }

private:
    BUFFERED_PIXEL_OP<KrPoint> buffered_;
};

// The parameters of a funnel: rows narrow exponentially toward the rows
// where b ^ ((H - o - e) / d) + w is small.
struct FunnelParams {
    KrRect frame;           // only top and bottom count: H = bottom - top
    std::int32_t rowOffset = 0;
    std::int32_t base = 0;
    std::int32_t divisor = 1;
    std::int32_t widthOffset = 0;
};

// Squeezes each row of the region into the funnel's span on that row; the
// buffer is filled once, at construction.
class KrFunnelTransform : public KrBufferedTransform {
public:
    KrFunnelTransform(const KrRect& region, const FunnelParams& params);
};
