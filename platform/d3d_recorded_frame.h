#pragma once
// Internal to the software 3D device: a frame's draws recorded in order and
// made later, all at once, in horizontal bands of rows on several threads.
// Every band makes all the frame's draws that reach its rows, in order,
// clipped to its rows; as the rasteriser's pixels do not depend on where the
// clip cuts a primitive, the result is bit for bit that of drawing each
// primitive at once on one thread.

#include <cstdint>
#include <vector>

#include "platform/d3d_raster.h"

namespace platform::d3d {

class RecordedFrame {
public:
    bool Empty() const { return draws_.empty(); }
    // The pixels of the rectangles round the draws, summed: the work ahead.
    std::int64_t AreaDrawn() const { return area_; }

    // Every draw goes into this target (its clip aside, which each draw keeps).
    void SetTarget(const RasterTarget& target) { target_ = target; }
    bool HasTarget() const { return target_.pixels != nullptr; }
    const RasterTarget& Target() const { return target_; }

    // The state the next draws use, its texture copied (null: untextured).
    void SetState(const RasterState& state);

    // Draws as the rasteriser's calls of the same names, inside clip.
    void Fill(const RECT& clip, std::uint32_t colour);
    void Triangle(const RECT& clip, const D3DScreenVertex& a, const D3DScreenVertex& b, const D3DScreenVertex& c);
    void StripQuad(const RECT& clip, const D3DScreenVertex vertices[4]);
    void Line(const RECT& clip, const D3DScreenVertex& a, const D3DScreenVertex& b);

    // Makes every draw in bands threads at a time (1: on the calling thread
    // alone), then forgets them.
    void Play(int threads);
    // Makes the draws that reach rows [top, bottom) there.
    void PlayRows(int top, int bottom) const;
    // Forgets the draws and the target.
    void Clear();

private:
    enum class Kind : std::uint8_t { kFill, kTriangle, kStripQuad, kLine };
    struct Draw {
        Kind kind;
        int state;        // index into states_
        int vertex;       // index of the first vertex; the fill's colour in diffuse
        RECT clip;        // the draw's own clip (the viewport, or the fill's rectangle)
        int top, bottom;  // rows it may touch
    };
    struct State {
        RasterState state;
        int texture = -1;  // index into textures_
    };

    void Add(Kind kind, const RECT& clip, const D3DScreenVertex* v, int n);

    RasterTarget target_;
    std::vector<Draw> draws_;
    std::vector<D3DScreenVertex> vertices_;
    std::vector<State> states_;
    std::vector<RasterTexture> textures_;
    std::int64_t area_ = 0;
};

// How many bands a frame of this height is cut into for so many threads:
// a few per thread, so a thread that finishes early takes another.
int BandsFor(int height, int threads);

}  // namespace platform::d3d
