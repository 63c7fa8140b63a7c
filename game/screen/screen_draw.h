#pragma once
// Drawing a shared picture (an image bank member) for one frame with a look
// of its own: tile, scale, opacity, angle, additive.  The member's own
// settings come back afterwards, so other users see it unchanged.

#include <cmath>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"

namespace ScreenDraw {

// A coordinate cut towards zero to whole pixels.
inline int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

struct Look {
    int tile = -1;  // -1 keeps the shown tile
    double scaleX = 1.0;
    double scaleY = 1.0;
    // Percent; values outside 0..100 keep the picture's own opacity.
    int opacity = 100;
    int angle = 0;  // thousandths of a degree
    bool additive = false;
};

class Restore {
public:
    explicit Restore(KrOverlay& o)
        : o_(o), tint_(o.GetTint()), sx_(o.GetScaleX()), sy_(o.GetScaleY()), angle_(o.GetAngle()),
          additive_(o.IsAdditive()), x_(o.GetX()), y_(o.GetY()) {}
    ~Restore() {
        o_.SetScale(sx_, sy_);
        o_.SetAngle(angle_);
        o_.SetAdditive(additive_);
        o_.SetTint(tint_);
        o_.SetPos(x_, y_);
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    KrOverlay& o_;
    std::uint32_t tint_;
    double sx_, sy_;
    int angle_;
    bool additive_;
    int x_, y_;
};

inline void Apply(KrOverlay& o, const Look& look) {
    if (look.tile >= 0)
        if (auto* tiles = dynamic_cast<KrTiledOverlay*>(&o)) tiles->SetTile(look.tile);
    o.SetScale(look.scaleX, look.scaleY);
    o.SetAngle(look.angle);
    // A turned picture is drawn from its pixel bits.
    if (look.angle != 0) o.PrepareImageBits();
    o.SetAdditive(look.additive);
    if (look.opacity >= 0 && look.opacity <= 100) o.SetTransparency(100 - look.opacity);
}

// Centred on (x, y) at its scaled size.
inline void Centered(Pyxa::Graphics& g, KrOverlay* o, int x, int y, const Look& look = Look{}) {
    if (o == nullptr) return;
    Restore keep(*o);
    Apply(*o, look);
    o->SetCenter(x, y);
    o->Draw(g);
}

// Top-left corner at (x, y).
inline void At(Pyxa::Graphics& g, KrOverlay* o, int x, int y, const Look& look = Look{}) {
    if (o == nullptr) return;
    Restore keep(*o);
    Apply(*o, look);
    o->SetPos(x, y);
    o->Draw(g);
}

// A percent from a fraction, truncated.
inline int Percent(double fraction) { return static_cast<int>(std::trunc(100.0 * fraction)); }

}  // namespace ScreenDraw
