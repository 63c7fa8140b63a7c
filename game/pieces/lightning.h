#pragma once
// Lightning: a bolt drawn as a row of jittered glowing balls from a start
// point towards an end point, one ball every 20 pixels.  It grows from the
// start to the end over its 10 ticks and flickers each frame.  The
// colorblast piece embeds one, counts its ticks down and draws it.
//
// Saved form: 32 bytes, little-endian int32: ticks left, segments, step x,
// step y, start x, start y, end x, end y.

#include <cstddef>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"

class Lightning : public KrOverlay {
public:
    static constexpr int kTicks = 10;
    static constexpr int kSegmentLength = 20;
    static constexpr int kJitter = 8;
    static constexpr std::size_t kBlockSize = 32;
    // Longer bolts than this are refused on loading (the screen's diagonal
    // holds 50 segments).
    static constexpr int kMaxSegments = 1000;

    Lightning();

    // A bolt from (x1, y1) to (x2, y2): 10 ticks, one segment per 20 pixels.
    void Start(int x1, int y1, int x2, int y2);
    // One tick less (not below 0).
    void Tick();
    // The balls shown at the current tick: (10 - ticks) x segments / 10.
    int BallsShown() const;
    // The balls, additively, with the bank's lightning ball (nothing
    // without one or once the ticks have run out).
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    int Ticks() const { return ticks_; }
    int Segments() const { return segments_; }
    int StepX() const { return stepX_; }
    int StepY() const { return stepY_; }

protected:
    // The ball picture (the image bank's).
    virtual KrOverlay* BallPicture();

private:
    std::int32_t ticks_ = 0;
    std::int32_t segments_ = 0;
    std::int32_t stepX_ = 0;
    std::int32_t stepY_ = 0;
    std::int32_t x1_ = 0, y1_ = 0;
    std::int32_t x2_ = 0, y2_ = 0;
};
