// How an overlay becomes framework drawing calls: its clip, the screen
// shake, the plain blits of the simple case and the full draw with tint,
// additive mode, scale, rotation and mirroring.

#include <cmath>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/engine_rect.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/graphics.h"

namespace {

constexpr double kThousandthDegreeToRadian = 3.141592654 / 180000.0;

bool g_gameAreaRead = false;
std::uint32_t g_gameAreaHost = 0;
KrRect g_gameArea;

// The game area, read at the first draw and remembered until another host
// is installed.
const KrRect& RememberedGameArea() {
    if (!g_gameAreaRead || g_gameAreaHost != EngineHostGeneration()) {
        g_gameArea = GetEngineHost().GameArea();
        g_gameAreaHost = EngineHostGeneration();
        g_gameAreaRead = true;
    }
    return g_gameArea;
}

bool NearOne(double v) { return std::fabs(v - 1.0) <= 0.001; }

// The part of src inside an image of width x height, and how far the drawn
// position moves for it; false when nothing is left.  Columns cut at the
// left of a mirrored draw show at its right end, so they do not move it.
bool ClipSourceToImage(KrRect* src, int width, int height, bool mirrored, int* x, int* y) {
    const KrRect whole{0, 0, width, height};
    KrRect inside;
    if (!Kr::RectIntersection(*src, whole, &inside)) return false;
    *x += mirrored ? src->right - inside.right : inside.left - src->left;
    *y += inside.top - src->top;
    *src = inside;
    return true;
}

// A plain blit of the part of src inside the image, mirrored or not.
void BlitInsideImage(Pyxa::Graphics& g, Pyxa::DDImage* image, int x, int y, KrRect src, bool mirrored) {
    if (!ClipSourceToImage(&src, image->GetWidth(), image->GetHeight(), mirrored, &x, &y)) return;
    if (mirrored)
        g.DrawImageMirror(image, x, y, ToPyxaRect(src));
    else
        g.DrawImageSrc(image, x, y, ToPyxaRect(src));
}

}  // namespace

KrRect KrOverlay::ClipArea() const {
    KrRect clip = ownClip_ ? clipRect_ : RememberedGameArea();
    if (clipToVisible_) Kr::RectIntersection(clip, GetEngineHost().VisibleArea(), &clip);
    return clip;
}

void KrOverlay::Draw(Pyxa::Graphics& g) {
    if (!enabled_ || !HasImage()) return;
    if (transforms_.Count() == 1) {
        DrawThroughTransforms(g, *transforms_.Member(0));
        return;
    }
    if (transforms_.Count() > 1) {
        DrawThroughTransforms(g, transforms_);
        return;
    }
    DrawClipped(g, GetX(), GetY(), source_);
}

KrRect KrOverlay::BeginDrawClip(Pyxa::Graphics& g) const {
    const KrRect area = ClipArea();
    g.SetClipRect(ToPyxaRect(area));
    return area;
}

void KrOverlay::EndDrawClip(Pyxa::Graphics& g, const KrRect& area) {
    // Drawing leaves the context's clip alone, so when the overlay's clip is
    // the game area it is already what the draw should leave behind.
    const KrRect& gameArea = RememberedGameArea();
    if (!(area == gameArea)) g.SetClipRect(ToPyxaRect(gameArea));
}

double KrOverlay::ThousandthsToRadians(int thousandths) { return thousandths * kThousandthDegreeToRadian; }

void KrOverlay::DrawClipped(Pyxa::Graphics& g, int x, int y, const KrRect& src) {
    const KrRect area = BeginDrawClip(g);
    const KrPoint shake = ScreenShakeOffset();
    DrawIntegerPath(g, x + shake.x, y + shake.y, src);
    EndDrawClip(g, area);
}

void KrOverlay::DrawPart(Pyxa::Graphics& g, const KrRect& src) { DrawPartAt(g, src, GetX(), GetY()); }

void KrOverlay::DrawPartAt(Pyxa::Graphics& g, const KrRect& src, int x, int y) {
    Pyxa::DDImage* image = GetImage();
    if (!enabled_ || image == nullptr) return;
    if (src.left < 0 || src.top < 0 || RectWidth(src) > image->GetWidth() || RectHeight(src) > image->GetHeight())
        return;
    DrawClipped(g, x, y, src);
}

void KrOverlay::DrawIntegerPath(Pyxa::Graphics& g, int x, int y, const KrRect& src) {
    const std::uint32_t drawTint = CurrentDrawTint();
    if (angle_ == 0 && !scaled_ && drawTint == kWhiteRgb && tint_ == kOpaqueWhite && !additive_) {
        BlitInsideImage(g, GetImage(), x, y, src, mirrored_);
        return;
    }
    const std::uint32_t colour = drawTint == kWhiteRgb ? tint_ : (tint_ & 0xFF000000u) | drawTint;
    DrawFull(g, colour, x, y, src);
}

void KrOverlay::DrawFull(Pyxa::Graphics& g, std::uint32_t colour, int x, int y, const KrRect& src) {
    if (colour != kOpaqueWhite) {
        if ((colour >> 24) == 0) return;
        g.SetColor(ToRgba(colour));
        g.SetTintImages(true);
    }
    if (additive_) g.SetDrawMode(Pyxa::kDrawModeAdditive);

    Pyxa::DDImage* image = GetImage();
    const Pyxa::Rect s = ToPyxaRect(src);
    const double radians = ThousandthsToRadians(angle_);
    if (NearOne(scaleX_) && NearOne(scaleY_)) {
        if (angle_ == 0) {
            BlitInsideImage(g, image, x, y, src, mirrored_);
        } else if (!mirrored_) {
            g.DrawImageRotated(image, x, y, radians, &s);
        } else {
            g.DrawImageMirrorRotated(image, x, y, radians, &s);
        }
    } else {
        const int w = Pyxa::TruncToInt(s.width * scaleX_);
        const int h = Pyxa::TruncToInt(s.height * scaleY_);
        if (angle_ == 0) {
            if (mirrored_)
                g.DrawImageMirrorStretched(image, Pyxa::Rect(x, y, w, h), s);
            else
                g.DrawImageStretched(image, Pyxa::Rect(x, y, w, h), s);
        } else if (!mirrored_) {
            g.DrawImageStretchedRotated(image, x + w / 2, y + h / 2, w, h, radians, &s);
        } else {
            g.DrawImageMirrorStretchedRotated(image, x + w / 2, y + h / 2, w, h, radians, &s);
        }
    }
    g.SetTintImages(false);
    g.SetDrawMode(Pyxa::kDrawModeNormal);
}
