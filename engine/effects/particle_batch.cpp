// The particle batch: each particle's sprite worked out as the overlay's
// draw path would work out its framework call.

#include "engine/effects/particle_batch.h"

#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/overlays/engine_rect.h"
#include "foundation/math/kr_math.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/graphics.h"

namespace {

bool CloseToOne(double v) { return std::fabs(v - 1.0) <= 0.001; }

// RoundHalfAway, worked out in place for the sizes a strip can have: the
// whole part, moved away from zero when the rest is at least a half (both
// exact for these magnitudes).
int RoundedSize(double v) {
    if (!(std::fabs(v) < 1073741824.0)) return RoundHalfAway(v);
    const double whole = static_cast<double>(static_cast<int>(v));
    const double rest = v - whole;
    return static_cast<int>(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole);
}

// The sprites waiting for their batch, kept between frames.  A batch is
// empty whenever anything else draws, so nested batches may share it.
std::vector<Pyxa::Sprite>& Waiting() {
    static std::vector<Pyxa::Sprite> sprites;
    return sprites;
}

}  // namespace

bool KrParticleBatch::IsBatchable(KrTiledOverlay& strip) {
    return typeid(strip) == typeid(KrTiledOverlay) && strip.IsEnabled() && strip.HasImage() &&
           strip.Transforms().Count() == 0 && !strip.IsAnimating() && !strip.IsMirrored();
}

void KrParticleBatch::Add(KrParticle& particle) {
    if (particle.DrawsAsTile()) {
        if (particle.strip == nullptr) return;  // draws nothing
        // Nothing else draws along a run, so its strip stays batchable.
        if (run_.strip != particle.strip) {
            EndRun();
            if (IsBatchable(*particle.strip)) BeginRun(*particle.strip);
        }
        if (run_.strip != nullptr && Queue(particle)) return;
    }
    // Drawn by itself, after everything queued before it.
    EndRun();
    particle.Draw(g_);
}

void KrParticleBatch::Finish() { EndRun(); }

void KrParticleBatch::BeginRun(KrTiledOverlay& strip) {
    run_ = Run{};
    run_.strip = &strip;
    // Setting the transparency readies the image's pixels: once is enough,
    // as drawing the particles does not change them.
    strip.PrepareImageBits();
    run_.clipArea = strip.BeginDrawClip(g_);
    run_.shake = KrOverlay::ScreenShakeOffset();
    run_.drawTint = KrOverlay::CurrentDrawTint();
    run_.source = strip.GetSourceRect();
    run_.tile = strip.GetCurrentTile();
    run_.tint = strip.GetTint();
    run_.imageColour = g_.GetTintImages() ? g_.GetColor() : Pyxa::Rgba::White;
}

bool KrParticleBatch::Queue(KrParticle& particle) {
    const ParticleState& s = particle.state;
    // An unscaled particle is blitted or turned in place, not stretched.
    if (CloseToOne(s.sx) && CloseToOne(s.sy)) return false;
    Run& r = run_;
    KrTiledOverlay& strip = *r.strip;
    // The strip's attributes as SetUpStrip leaves them.  It centres the
    // strip before it changes the tile, by the size of the tile shown before.
    const int x = Pyxa::TruncToInt(s.x) - RoundedSize(RectWidth(r.source) * s.sx) / 2;
    const int y = Pyxa::TruncToInt(s.y) - RoundedSize(RectHeight(r.source) * s.sy) / 2;
    if (s.alpha >= 0 && s.alpha <= 100)
        r.tint = (r.tint & 0x00FFFFFFu) | static_cast<std::uint32_t>(255 - (100 - s.alpha) * 255 / 100) << 24;
    if (static_cast<std::uint32_t>(s.frame) < static_cast<std::uint32_t>(strip.GetTileCount()) && s.frame != r.tile) {
        r.tile = s.frame;
        const int columns = strip.GetColumns();
        if (!strip.IsImageMissing() && columns > 0) {
            const int c = s.frame % columns, row = s.frame / columns;
            const int w = strip.GetTileWidth(), h = strip.GetTileHeight();
            r.source = KrRect{c * w, row * h, (c + 1) * w, (row + 1) * h};
        }
    }
    r.last = &particle;

    // The draw of the strip: centred at the particle's position, tinted by
    // the display's draw tint when it has one.
    const std::uint32_t colour = r.drawTint == KrOverlay::kWhiteRgb ? r.tint : (r.tint & 0xFF000000u) | r.drawTint;
    if ((colour >> 24) == 0) return true;  // drawn fully transparent: nothing at all
    const Pyxa::Rect src = ToPyxaRect(r.source);
    const int angle = KrParticle::StripAngle(s.rot);
    const int mode = particle.additive ? Pyxa::kDrawModeAdditive : Pyxa::kDrawModeNormal;
    std::vector<Pyxa::Sprite>& sprites = Waiting();
    if (!sprites.empty() && mode != r.mode) FlushSprites();
    r.mode = mode;

    Pyxa::Sprite sprite;
    sprite.src = src;
    sprite.box = Pyxa::Rect(x + r.shake.x, y + r.shake.y, Pyxa::TruncToInt(src.width * s.sx),
                            Pyxa::TruncToInt(src.height * s.sy));
    sprite.angle = angle == 0 ? 0.0 : KrOverlay::ThousandthsToRadians(angle);
    if (colour != KrOverlay::kOpaqueWhite) {
        sprite.colour = ToRgba(colour);
        r.colourSet = sprite.colour;
    } else {
        sprite.colour = r.imageColour;
    }
    // Every draw ends with tinting off.
    r.imageColour = Pyxa::Rgba::White;
    r.drew = true;
    sprites.push_back(sprite);
    return true;
}

void KrParticleBatch::FlushSprites() {
    std::vector<Pyxa::Sprite>& sprites = Waiting();
    if (sprites.empty()) return;
    g_.SetDrawMode(run_.mode);
    g_.DrawSprites(run_.strip->GetImage(), sprites.data(), static_cast<int>(sprites.size()));
    sprites.clear();
}

void KrParticleBatch::EndRun() {
    if (run_.strip == nullptr) return;
    FlushSprites();
    Run& r = run_;
    if (r.drew) {
        if (r.colourSet) g_.SetColor(*r.colourSet);
        g_.SetTintImages(false);
        g_.SetDrawMode(Pyxa::kDrawModeNormal);
    }
    KrOverlay::EndDrawClip(g_, r.clipArea);
    if (r.last != nullptr) {
        // The strip as the last particle's own set-up leaves it: the tile
        // and tint reached along the run, then that particle's attributes.
        r.strip->SetTile(r.tile);
        r.strip->SetTint(r.tint);
        r.last->SetUpStrip();
    }
    run_ = Run{};
}
