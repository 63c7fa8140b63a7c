// DDImage: sprite batches.  In 3D the whole batch goes to the device at
// once; on the surface road the filtered stretches of a batch without turned
// sprites share one lock; any other batch draws the sprites one by one.

#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/sprite_batch.h"
#include "framework/graphics/stretch_blit.h"
#include "framework/graphics/surface_resample.h"

namespace Pyxa {

void DDImage::BltSprites(Image* source, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast) {
    if (sprites == nullptr || count <= 0) return;
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->BltSprites(source, sprites, count, clip, mode, fast);
        return;
    }
    // The road each single stretch would take, decided once: the surface
    // road only when every sprite would take it (an image drawn onto itself
    // changes between sprites, so it goes one by one).
    // A batch with turned sprites goes one by one too: each turns through
    // the 2D stretched rotation, in its place in the order.
    bool turned = false;
    for (int i = 0; i < count; ++i) turned |= sprites[i].angle != 0;
    MemoryImage* from = source->AsMemoryImage();
    if (fast || turned || from == nullptr || source == this || NeedsMemoryRoad(true)) {
        Image::BltSprites(source, sprites, count, clip, mode, fast);
        return;
    }
    thread_local std::vector<SmoothStretchJob> jobs;
    jobs.clear();
    const Rect limit = Rect::Intersection(clip, Rect(0, 0, width, height));
    for (int i = 0; i < count; ++i) {
        const Sprite& s = sprites[i];
        SmoothStretchJob job;
        if (!ClipStretch(s.box, limit, s.src, &job.C, &job.region)) continue;
        if (job.C.width <= 0 || job.C.height <= 0) continue;
        job.colour = s.colour;
        jobs.push_back(job);
    }
    SurfaceSmoothStretchBatch(*this, *from, jobs.data(), static_cast<int>(jobs.size()), mode);
}

}  // namespace Pyxa
