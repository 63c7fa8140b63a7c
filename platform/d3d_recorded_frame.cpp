/*
 * Stores draws as small records that point by index into shared vertex, state and texture arrays,
 * then rasterises them in bands of rows. Triangle, StripQuad and Line go through Add, which ties
 * each draw to the latest SetState and drops those that reach no row of their clip; Fill needs no
 * state. Play has PlayRows walk the whole draw list for each band and ends with Clear, so target
 * and state must be set again before more draws.
 */
#include "platform/d3d_recorded_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/raster_workers.h"

namespace platform::d3d {
namespace {

constexpr int kBandsPerThread = 3;
constexpr int kLeastBandRows = 8;

// The rows (axis y) or columns (axis x) a primitive through these vertices
// may touch: every one whose centre it can cover, with a margin of one for
// lines, which round to the nearest.
void SpanOf(const D3DScreenVertex* v, int n, float D3DScreenVertex::*axis, int* first, int* end) {
    float low = v[0].*axis, high = v[0].*axis;
    for (int i = 1; i < n; ++i) {
        low = std::min(low, v[i].*axis);
        high = std::max(high, v[i].*axis);
    }
    constexpr float kLimit = 1 << 24;
    // The tests are negated so that a NaN bound, which fails both comparisons, also lands here;
    // the limit keeps the casts below within int. Bounds of 10.2 and 12.7 give first 9 and end 15.
    if (!(low >= -kLimit) || !(high <= kLimit)) {  // far away or not a number: all of them
        *first = std::numeric_limits<int>::min();
        *end = std::numeric_limits<int>::max();
        return;
    }
    *first = static_cast<int>(std::floor(low)) - 1;
    *end = static_cast<int>(std::ceil(high)) + 2;
}

std::int64_t Area(int left, int top, int right, int bottom) {
    return static_cast<std::int64_t>(std::max(0, right - left)) * std::max(0, bottom - top);
}

}  // namespace

int BandsFor(int height, int threads) {
    if (threads <= 1) return 1;
    // At 4 threads, 480 rows give min(12, 60) = 12 bands and 50 rows give 6; under 8 rows the
    // quotient is 0, and one band remains.
    return std::max(1, std::min(threads * kBandsPerThread, height / kLeastBandRows));
}

void RecordedFrame::SetState(const RasterState& state) {
    State s;
    s.state = state;
    if (state.texture != nullptr) {
        // The same texture as the last state's is kept once.
        const bool same = !textures_.empty() && state.texture->texelFormat != TexelFormat::kPalette8 &&
                          textures_.back().pixels == state.texture->pixels &&
                          textures_.back().texelFormat == state.texture->texelFormat &&
                          textures_.back().width == state.texture->width;
        // Only the last stored texture is compared, so one that comes back after another is stored
        // again; a kPalette8 texture is stored every time.
        if (!same) textures_.push_back(*state.texture);
        s.texture = static_cast<int>(textures_.size()) - 1;
    }
    s.state.texture = nullptr;  // set when played: textures_ may still move
    states_.push_back(s);
}

void RecordedFrame::Add(Kind kind, const RECT& clip, const D3DScreenVertex* v, int n) {
    // The indices are taken before anything is appended, so vertex is where this draw's first
    // vertex will land. SetState must have been called since the last Clear: without it state
    // would be -1, no valid index into states_.
    Draw d{kind, static_cast<int>(states_.size()) - 1, static_cast<int>(vertices_.size()), clip, 0, 0};
    SpanOf(v, n, &D3DScreenVertex::y, &d.top, &d.bottom);
    d.top = std::max(d.top, static_cast<int>(clip.top));
    d.bottom = std::min(d.bottom, static_cast<int>(clip.bottom));
    if (d.top >= d.bottom) return;
    int left = 0, right = 0;
    SpanOf(v, n, &D3DScreenVertex::x, &left, &right);
    area_ += Area(std::max(left, static_cast<int>(clip.left)), d.top, std::min(right, static_cast<int>(clip.right)),
                  d.bottom);
    vertices_.insert(vertices_.end(), v, v + n);
    draws_.push_back(d);
}

void RecordedFrame::Fill(const RECT& clip, std::uint32_t colour) {
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    D3DScreenVertex v;
    v.diffuse = colour;
    // The -1 means no state: PlayRows handles a fill before it looks at states_.
    draws_.push_back(Draw{Kind::kFill, -1, static_cast<int>(vertices_.size()), clip, static_cast<int>(clip.top),
                          static_cast<int>(clip.bottom)});
    area_ += Area(clip.left, clip.top, clip.right, clip.bottom);
    vertices_.push_back(v);
}

void RecordedFrame::Triangle(const RECT& clip, const D3DScreenVertex& a, const D3DScreenVertex& b,
                             const D3DScreenVertex& c) {
    const D3DScreenVertex v[3] = {a, b, c};
    Add(Kind::kTriangle, clip, v, 3);
}

void RecordedFrame::StripQuad(const RECT& clip, const D3DScreenVertex vertices[4]) {
    Add(Kind::kStripQuad, clip, vertices, 4);
}

void RecordedFrame::Line(const RECT& clip, const D3DScreenVertex& a, const D3DScreenVertex& b) {
    const D3DScreenVertex v[2] = {a, b};
    Add(Kind::kLine, clip, v, 2);
}

void RecordedFrame::PlayRows(int top, int bottom) const {
    // Each call narrows the clip in its own copy of the target, so calls on several threads can
    // share the recorded arrays, which they only read.
    RasterTarget t = target_;
    for (const Draw& d : draws_) {
        if (d.bottom <= top || d.top >= bottom) continue;
        t.clip = RECT{d.clip.left, std::max<std::int32_t>(d.clip.top, top), d.clip.right,
                      std::min<std::int32_t>(d.clip.bottom, bottom)};
        const D3DScreenVertex* v = &vertices_[static_cast<size_t>(d.vertex)];
        if (d.kind == Kind::kFill) {
            RasterFill(t, t.clip, v->diffuse);
            continue;
        }
        const State& s = states_[static_cast<size_t>(d.state)];
        RasterState state = s.state;
        if (s.texture >= 0) state.texture = &textures_[static_cast<size_t>(s.texture)];
        switch (d.kind) {
            case Kind::kTriangle: RasterTriangle(t, state, v[0], v[1], v[2]); break;
            case Kind::kStripQuad: RasterStripQuad(t, state, v); break;
            case Kind::kLine: RasterLine(t, state, v[0], v[1]); break;
            case Kind::kFill: break;
        }
    }
}

void RecordedFrame::Play(int threads) {
    if (draws_.empty()) return;
    const int bands = BandsFor(target_.height, threads);
    if (bands <= 1) {
        PlayRows(0, target_.height);
    } else {
        const int height = target_.height;
        RunOnWorkers(threads, bands, [&](int band) {
            // Each band ends where the next begins, so no row is missed or drawn twice: 100 rows
            // in 3 bands give [0, 33), [33, 66) and [66, 100). The product is taken in 64 bits to
            // avoid overflow.
            PlayRows(static_cast<int>(static_cast<std::int64_t>(height) * band / bands),
                     static_cast<int>(static_cast<std::int64_t>(height) * (band + 1) / bands));
        });
    }
    Clear();
}

void RecordedFrame::Clear() {
    draws_.clear();
    vertices_.clear();
    states_.clear();
    textures_.clear();
    target_ = RasterTarget{};
    area_ = 0;
}

}  // namespace platform::d3d
