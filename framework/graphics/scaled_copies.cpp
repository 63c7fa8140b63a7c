/*
 * Makes point-sampled scaled copies of a picture and hands back an earlier one when the same
 * rectangle and size are asked for again. Get drops its copies if the source view differs, then
 * searches, and only then scales and scans. The view is compared by pointers and size, so pixels
 * changed in place are not noticed here.
 */
#include "framework/graphics/scaled_copies.h"

#include <algorithm>

namespace Pyxa {

void ScalePixels(const PixelSource& pixels, const Rect& src, int w, int h, uint32_t* out) {
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(w));
    // Scaling 5 columns to 2 gives 1.25 and 3.75, so columns 1 and 3 are read.
    for (int i = 0; i < w; ++i)
        columns[static_cast<size_t>(i)] = src.x + std::min(src.width - 1, static_cast<int>((i + 0.5) * src.width / w));
    WithReader(pixels, [&](auto reader) {
        uint32_t* to = out;
        for (int j = 0; j < h; ++j) {
            const int sy = src.y + std::min(src.height - 1, static_cast<int>((j + 0.5) * src.height / h));
            const size_t row = pixels.Offset(0, sy);
            for (int i = 0; i < w; ++i) *to++ = reader[row + static_cast<size_t>(columns[static_cast<size_t>(i)])];
        }
    });
}

const ScaledCopy& ScaledCopies::Get(const PixelSource& pixels, const Rect& src, int w, int h) {
    if (pixels.bits != bits_ || pixels.indices != indices_ || pixels.palette != palette_ ||
        pixels.width != width_ || pixels.height != height_) {
        kept_.clear();
        keptPixels_ = 0;
        bits_ = pixels.bits, indices_ = pixels.indices, palette_ = pixels.palette;
        width_ = pixels.width, height_ = pixels.height;
    }
    for (const auto& copy : kept_)
        if (copy->src == src && copy->width == w && copy->height == h) return *copy;
    const size_t area = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Passing the limit drops all the kept copies, not just the oldest, which ends references
    // returned earlier.
    if (keptPixels_ + area > kMostKept) {
        kept_.clear();
        keptPixels_ = 0;
    }
    kept_.push_back(std::make_unique<ScaledCopy>());
    keptPixels_ += area;
    ScaledCopy* copy = kept_.back().get();
    copy->src = src;
    copy->width = w;
    copy->height = h;
    copy->pixels.resize(area);
    ScalePixels(pixels, src, w, h, copy->pixels.data());
    copy->weighing.Scan(copy->Source(), Rect(0, 0, w, h), false, LeastWeighingAlpha(-1));
    return *copy;
}

}  // namespace Pyxa
