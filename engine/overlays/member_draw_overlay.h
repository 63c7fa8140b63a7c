#pragma once
// An overlay whose drawing is a member function of another object: it
// takes that object's drawing into the display table's order.

#include "engine/overlays/kr_overlay.h"

template <class Owner>
class KrMbrCallOnDraw : public KrOverlay {
public:
    using DrawFunction = void (Owner::*)(Pyxa::Graphics&);

    KrMbrCallOnDraw(Owner* owner, DrawFunction draw, int layer = kBackLayer)
        : KrOverlay(layer), owner_(owner), draw_(draw) {}

    void Draw(Pyxa::Graphics& g) override {
        if (owner_ != nullptr && draw_ != nullptr) (owner_->*draw_)(g);
    }
    bool HasImage() override { return true; }

private:
    Owner* owner_;
    DrawFunction draw_;
};
