#pragma once
// The point-sampled scaled copies a picture's stretched and turned draws on
// a surface read from (each pixel of a copy the source pixel under its
// centre), kept with the picture, and the faint texels of each, so that a
// puff drawn again at a size it had before is neither scaled nor scanned
// again.  The picture throws them away whenever its pixels change.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/base/rect.h"
#include "framework/graphics/pixel_view.h"
#include "framework/graphics/weighing_texels.h"

namespace Pyxa {

// src of pixels scaled to w x h into out (w x h words): each pixel the source
// pixel under its centre.
void ScalePixels(const PixelSource& pixels, const Rect& src, int w, int h, uint32_t* out);

struct ScaledCopy {
    Rect src;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Its texels that can weigh in a draw that does not fade them: a scan
    // that also serves a faded draw, which weighs fewer.
    WeighingTexels weighing;

    PixelSource Source() const { return PixelSource{pixels.data(), nullptr, nullptr, width, height}; }
};

class ScaledCopies {
public:
    // The largest copy kept, and the most pixels kept for one picture.
    static constexpr size_t kLargestKept = size_t{1} << 18;
    static constexpr size_t kMostKept = size_t{1} << 20;

    // The copy of src of pixels scaled to w x h (w and h at least 1, at
    // most kLargestKept pixels, src inside pixels), kept from an earlier
    // draw of the same pixels or made now.  It stays valid until the next
    // call.
    const ScaledCopy& Get(const PixelSource& pixels, const Rect& src, int w, int h);

private:
    // The pixels the kept copies were made from.
    const uint32_t* bits_ = nullptr;
    const uint8_t* indices_ = nullptr;
    const uint32_t* palette_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<std::unique_ptr<ScaledCopy>> kept_;
    size_t keptPixels_ = 0;
};

}  // namespace Pyxa
