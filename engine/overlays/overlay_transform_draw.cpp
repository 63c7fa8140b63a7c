// Drawing through point transforms: the parts of the overlay the transform
// leaves alone are drawn by plain blits; the rest is resampled pixel by
// pixel into the overlay's scratch overlay, which is then drawn.

#include <algorithm>

#include "engine/overlays/engine_rect.h"
#include "engine/overlays/kr_overlay.h"
#include "foundation/math/rect_list.h"
#include "framework/graphics/dd_image.h"

KrOverlay& KrOverlay::PrepareScratch(int width, int height) {
    KrOverlay* scratch = scratch_ ? scratch_->Get() : nullptr;
    Pyxa::DDImage* image = scratch != nullptr ? scratch->GetImage() : nullptr;
    if (image != nullptr && image->GetWidth() == width && image->GetHeight() == height) return *scratch;
    auto* fresh = new KrOverlay(kBackLayer);
    fresh->CreateImage(width, height, true, true);
    scratch_ = new ScratchHolder(fresh);
    return *fresh;
}

void KrOverlay::DrawThroughTransforms(Pyxa::Graphics& g, KrTransform& op) {
    op.Rebuild();
    const KrRect r = GetRect();
    const KrRect a = op.Region();
    KrRect t;
    if (!Kr::RectIntersection(r, a, &t)) {
        DrawClipped(g, GetX(), GetY(), source_);
        return;
    }
    // Part p of the overlay's screen rectangle, drawn as it is.
    const auto drawPlain = [&](const KrRect& p) {
        const KrRect src = OffsetRect(p, source_.left - r.left, source_.top - r.top);
        DrawPartAt(g, src, p.left, p.top);
    };
    for (const KrRect& outside : SubtractRectToList(r, a)) drawPlain(outside);
    for (const KrRect& pass : op.PassRects()) {
        KrRect part;
        if (!Kr::RectIntersection(pass, r, &part)) continue;
        drawPlain(part);
        if (part == r) return;
    }
    if (!op.ActiveRects().Intersects(r)) return;

    Pyxa::DDImage* image = GetImage();
    KrOverlay& scratch =
        PrepareScratch(std::min(RectWidth(a), image->GetWidth()), std::min(RectHeight(a), image->GetHeight()));
    scratch.clipToVisible_ = clipToVisible_;
    const KrRect src = OffsetRect(t, source_.left - r.left, source_.top - r.top);
    const KrRect dest{0, 0, RectWidth(t), RectHeight(t)};

    op.MoveBy(-t.left, -t.top, true);
    scratch.GetImage()->Clear();
    Resample(scratch, dest, src, op);
    op.MoveBy(t.left, t.top, true);
    scratch.DrawClipped(g, t.left, t.top, scratch.source_);
}

void KrOverlay::Resample(KrOverlay& scratch, const KrRect& dest, const KrRect& src, KrTransform& op) {
    op.Rebuild();
    Pyxa::DDImage* to = scratch.GetImage();
    Pyxa::DDImage* from = GetImage();
    std::uint32_t* out = to != nullptr ? to->GetBits() : nullptr;
    const std::uint32_t* in = from != nullptr ? from->GetBits() : nullptr;
    if (out == nullptr || in == nullptr) return;
    op.Prepare();

    const int outWidth = to->GetWidth();
    const int inWidth = from->GetWidth();
    // Source points must lie in src and in the image.
    KrRect readable;
    Kr::RectIntersection(src, KrRect{0, 0, inWidth, from->GetHeight()}, &readable);
    KrRect writable;
    Kr::RectIntersection(dest, KrRect{0, 0, outWidth, to->GetHeight()}, &writable);
    const int shiftX = src.left - dest.left;
    const int shiftY = src.top - dest.top;
    const std::uint32_t alphaMask = HasTransparency() ? 0u : 0xFF000000u;

    for (const KrRect& q : op.ActiveRects()) {
        KrRect part;
        if (!Kr::RectIntersection(q, writable, &part)) continue;
        for (int i = part.left; i < part.right; ++i) {
            const KrPoint* column = nullptr;
            KrPoint origin;
            const bool buffered = op.GetColumn(i, part.top, part.bottom, &column, &origin) && column != nullptr;
            for (int j = part.top; j < part.bottom; ++j) {
                std::uint32_t& pixel = out[static_cast<size_t>(j) * static_cast<size_t>(outWidth) + i];
                KrPoint p;
                bool mapped;
                if (buffered) {
                    p = column[j - part.top];
                    mapped = p.x >= 0 && p.y >= 0;
                    p.x += origin.x;
                    p.y += origin.y;
                } else {
                    mapped = op.MapPoint(i, j, &p);
                }
                p.x += shiftX;
                p.y += shiftY;
                if (!mapped || !PointInRect(readable, p.x, p.y)) {
                    pixel = 0;
                    continue;
                }
                pixel = in[static_cast<size_t>(p.y) * static_cast<size_t>(inWidth) + p.x] | alphaMask;
            }
        }
    }
    op.Finish();
    to->MarkBitsChanged();
    // The scratch picture was made with transparency and no translucency
    // declared: what it holds now is the source's pixels and clear ones, so
    // it is translucent when the source is.  Declared opaque-or-clear, a 2D
    // display would key out one colour and show the clear pixels black.
    to->SetTransparencyFlags(true, alphaMask == 0 && from->hasTranslucency);
}
