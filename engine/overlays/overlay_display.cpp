// The global display table: one list per (plane, layer) in show order, the
// sorted active planes and layers, the plane scroll state, dimming and the
// draw of all overlays.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/overlay_listing.h"
#include "engine/overlays/screen_shake.h"
#include "foundation/math/kr_math.h"

namespace {

struct DisplayList {
    KrOverlay* first = nullptr;
    KrOverlay* last = nullptr;
};

// Zero-initialised before any constructor runs, so overlays built before
// the entry point find a valid (empty) table.
DisplayList g_lists[KrOverlay::kPlanes][KrOverlay::kLayers];
int g_activePlanes[KrOverlay::kPlanes];
int g_activePlaneCount = 0;
std::uint32_t g_activeLayers[KrOverlay::kPlanes];  // bit n: layer n is active

bool g_planesReady = false;
float g_planeFactor[KrOverlay::kPlanes];
float g_planeOffsetX[KrOverlay::kPlanes];
float g_planeOffsetY[KrOverlay::kPlanes];
int g_planeIntOffsetX[KrOverlay::kPlanes];
int g_planeIntOffsetY[KrOverlay::kPlanes];

int g_dimLayer = 0;
int g_dimPercent = 0;
bool g_drawing = false;  // the show lock is off
std::uint32_t g_drawTint = KrOverlay::kWhiteRgb;
// The overlay DrawAll visits next; an overlay destroyed meanwhile moves it on.
KrOverlay* g_walkNext = nullptr;
// Shown overlays whose plane or layer changed during DrawAll, relinked in
// their new lists when the draw ends.
std::vector<KrOverlay*> g_pendingRelinks;

void EnterPlane(int plane) {
    const int count = g_activePlaneCount;
    const int at = static_cast<int>(std::lower_bound(g_activePlanes, g_activePlanes + count, plane) - g_activePlanes);
    if (at < count && g_activePlanes[at] == plane) return;
    // Each plane is listed once, so a plane not listed yet always has room.
    if (count >= KrOverlay::kPlanes) return;
    for (int i = count; i > at; --i) g_activePlanes[i] = g_activePlanes[i - 1];
    g_activePlanes[at] = plane;
    g_activePlaneCount = count + 1;
}

void LeavePlaneAt(int index) {
    std::copy(g_activePlanes + index + 1, g_activePlanes + g_activePlaneCount, g_activePlanes + index);
    --g_activePlaneCount;
}

void RelinkPending();

// Scope guard of DrawAll: the show lock comes back on however the draw ends,
// and overlays moved during the draw take their new places.
struct DrawingScope {
    DrawingScope() { g_drawing = true; }
    ~DrawingScope() {
        g_drawing = false;
        g_drawTint = KrOverlay::kWhiteRgb;
        g_walkNext = nullptr;
        RelinkPending();
    }
};

}  // namespace

// The display table's access to an overlay's links.
class OverlayDisplay {
public:
    // Visits every shown overlay, plane by plane and layer by layer in
    // ascending order, each list in show order.
    template <typename Visit>
    static void ForEachShown(Visit visit) {
        for (int i = 0; i < g_activePlaneCount; ++i) {
            const int plane = g_activePlanes[i];
            for (int layer = 0; layer < KrOverlay::kLayers; ++layer) {
                if ((g_activeLayers[plane] & (1u << layer)) == 0) continue;
                for (KrOverlay* o = g_lists[plane][layer].first; o != nullptr;) {
                    KrOverlay* next = o->displayNext_;
                    visit(o, plane, layer);
                    o = next;
                }
            }
        }
    }

    // Every shown overlay in DrawAll's order: planes from the highest down,
    // within a plane layers from 31 down, each list in show order.
    static std::vector<KrOverlay*> InDrawOrder() {
        std::vector<KrOverlay*> order;
        for (int i = g_activePlaneCount - 1; i >= 0; --i) {
            const int plane = g_activePlanes[i];
            for (int layer = KrOverlay::kLayers - 1; layer >= 0; --layer) {
                if ((g_activeLayers[plane] & (1u << layer)) == 0) continue;
                for (KrOverlay* o = g_lists[plane][layer].first; o != nullptr; o = o->displayNext_) order.push_back(o);
            }
        }
        return order;
    }

    static void EnsurePlanes() {
        if (g_planesReady) return;
        for (int p = 0; p < KrOverlay::kPlanes; ++p) {
            g_planeFactor[p] = static_cast<float>(KrOverlay::kPlanes - p) / static_cast<float>(KrOverlay::kPlanes);
            g_planeOffsetX[p] = g_planeOffsetY[p] = 0.0f;
            g_planeIntOffsetX[p] = g_planeIntOffsetY[p] = 0;
        }
        g_planesReady = true;
    }

    static void Append(KrOverlay* o) {
        o->listedPlane_ = o->plane_;
        o->listedLayer_ = o->layer_;
        EnterPlane(o->plane_);
        g_activeLayers[o->plane_] |= 1u << o->layer_;
        DisplayList& list = g_lists[o->plane_][o->layer_];
        o->displayPrev_ = list.last;
        o->displayNext_ = nullptr;
        if (list.last != nullptr)
            list.last->displayNext_ = o;
        else
            list.first = o;
        list.last = o;
    }

    // Takes the overlay out of its list; an emptied list's layer leaves the
    // plane's active layers (the plane stays until the next draw).
    static void Remove(KrOverlay* o) {
        if (g_walkNext == o) g_walkNext = o->displayNext_;
        DropPendingRelink(o);
        const int plane = o->listedPlane_;
        const int layer = o->listedLayer_;
        DisplayList& list = g_lists[plane][layer];
        (o->displayPrev_ != nullptr ? o->displayPrev_->displayNext_ : list.first) = o->displayNext_;
        (o->displayNext_ != nullptr ? o->displayNext_->displayPrev_ : list.last) = o->displayPrev_;
        o->displayPrev_ = o->displayNext_ = nullptr;
        if (list.first == nullptr) g_activeLayers[plane] &= ~(1u << layer);
    }

    // A shown overlay whose plane or layer changed while DrawAll runs stays
    // in the list the walk is going through until the draw ends.
    static void QueueRelink(KrOverlay* o) {
        if (o->relinkPending_) return;
        o->relinkPending_ = true;
        g_pendingRelinks.push_back(o);
    }

    static void DropPendingRelink(KrOverlay* o) {
        if (!o->relinkPending_) return;
        o->relinkPending_ = false;
        g_pendingRelinks.erase(std::find(g_pendingRelinks.begin(), g_pendingRelinks.end(), o));
    }

    // A shown overlay still listed under its old plane or layer goes to the
    // end of its new list.
    static void Relink(KrOverlay* o) {
        if (!o->shown_ || (o->listedPlane_ == o->plane_ && o->listedLayer_ == o->layer_)) return;
        Remove(o);
        Append(o);
    }

    static void RelinkPending() {
        std::vector<KrOverlay*> pending;
        pending.swap(g_pendingRelinks);
        for (KrOverlay* o : pending) {
            o->relinkPending_ = false;
            Relink(o);
        }
    }

    static void Draw(Pyxa::Graphics& g) {
        DrawingScope scope;
        for (int i = g_activePlaneCount - 1; i >= 0; --i) {
            const int plane = g_activePlanes[i];
            int counted = 0;
            for (int layer = KrOverlay::kLayers - 1; layer >= 0; --layer) {
                if ((g_activeLayers[plane] & (1u << layer)) == 0) continue;
                for (KrOverlay* o = g_lists[plane][layer].first; o != nullptr; o = g_walkNext) {
                    g_walkNext = o->displayNext_;
                    ++counted;
                    if (!o->enabled_) continue;
                    g_drawTint = o->tint_ & KrOverlay::kWhiteRgb;
                    o->Draw(g);
                }
            }
            if (counted == 0) LeavePlaneAt(i);
        }
    }
};

// Used by the registry half (overlay.cpp).
void EnsurePlaneTables() { OverlayDisplay::EnsurePlanes(); }
void ForceHide(KrOverlay* o);

namespace {
void RelinkPending() { OverlayDisplay::RelinkPending(); }
}  // namespace

std::vector<KrOverlay*> ShownOverlaysInDrawOrder() { return OverlayDisplay::InDrawOrder(); }

void KrOverlay::Show() {
    if (g_drawing || shown_) return;
    OverlayDisplay::Append(this);
    shown_ = true;
    if (layer_ > g_dimLayer && g_dimPercent != 0) SetDarkness(g_dimPercent);
}

void KrOverlay::Hide() {
    if (g_drawing || !shown_) return;
    OverlayDisplay::Remove(this);
    tint_ |= kWhiteRgb;
    shown_ = false;
}

// The destructor's hide: also while DrawAll runs, so that no list keeps a
// destroyed overlay.
void ForceHide(KrOverlay* o) {
    if (!o->IsShown()) return;
    const bool drawing = g_drawing;
    g_drawing = false;
    o->Hide();
    g_drawing = drawing;
}

void KrOverlay::RestoreShown(bool wasShown) {
    if (wasShown) Show();
    // An overlay whose Show and Hide leave the display alone (a button is
    // shown by its activation) still moves to its new place in the order.
    OverlayDisplay::Relink(this);
}

// Hidden while field takes value; shown again afterwards (also when told
// raises), once told has been called.
void KrOverlay::MoveInTable(int KrOverlay::*field, int value, void (KrOverlay::*told)()) {
    if (g_drawing && shown_) {
        // The lists are being walked: the overlay stays linked where it is
        // until the draw ends, then moves; its tint is what a hide and a
        // show in the new place would leave.
        this->*field = value;
        tint_ |= kWhiteRgb;
        if (layer_ > g_dimLayer && g_dimPercent != 0) SetDarkness(g_dimPercent);
        OverlayDisplay::QueueRelink(this);
        (this->*told)();
        return;
    }
    const bool wasShown = shown_;
    if (wasShown) Hide();
    this->*field = value;
    if (wasShown && field == &KrOverlay::layer_) ApplyDimming();
    struct Guard {
        KrOverlay* overlay;
        bool wasShown;
        ~Guard() { overlay->RestoreShown(wasShown); }
    } guard{this, wasShown};
    (this->*told)();
}

void KrOverlay::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayers || layer == layer_) return;
    MoveInTable(&KrOverlay::layer_, layer, &KrOverlay::OnLayerChanged);
}

void KrOverlay::SetPlane(int plane) {
    if (plane < 0 || plane >= kPlanes || plane == plane_) return;
    MoveInTable(&KrOverlay::plane_, plane, &KrOverlay::OnPlaneChanged);
}

void KrOverlay::ApplyDimming() {
    if (layer_ > g_dimLayer) {
        if (g_dimPercent != 0) SetDarkness(g_dimPercent);
    } else {
        tint_ |= kWhiteRgb;
    }
}

void KrOverlay::DrawAll(Pyxa::Graphics& g) { OverlayDisplay::Draw(g); }

std::uint32_t KrOverlay::CurrentDrawTint() { return g_drawTint; }

int KrOverlay::ActivePlaneCount() { return g_activePlaneCount; }

void KrOverlay::DimLayersBehind(int layer, int percent) {
    if (percent < 0 || percent > 100) return;
    g_dimLayer = layer;
    g_dimPercent = percent;
    OverlayDisplay::ForEachShown([&](KrOverlay* o, int, int l) {
        if (l > layer) o->SetDarkness(percent);
    });
}

void KrOverlay::ScrollPlanes(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    OverlayDisplay::EnsurePlanes();
    for (int p = 0; p < kPlanes; ++p) {
        g_planeOffsetX[p] += g_planeFactor[p] * static_cast<float>(dx);
        g_planeOffsetY[p] += g_planeFactor[p] * static_cast<float>(dy);
        g_planeIntOffsetX[p] = RoundHalfAway(g_planeOffsetX[p]);
        g_planeIntOffsetY[p] = RoundHalfAway(g_planeOffsetY[p]);
    }
    OverlayDisplay::ForEachShown([](KrOverlay* o, int, int) {
        o->transforms_.SetLock(true);
        o->lighting_.SetLock(true);
    });
    OverlayDisplay::ForEachShown([&](KrOverlay* o, int plane, int) {
        o->OnPlaneScroll(g_planeFactor[plane] * static_cast<float>(dx), g_planeFactor[plane] * static_cast<float>(dy));
    });
    OverlayDisplay::ForEachShown([](KrOverlay* o, int, int) {
        o->transforms_.SetLock(false);
        o->lighting_.SetLock(false);
    });
}

void KrOverlay::OnPlaneScroll(float dx, float dy) {
    if (!scrollsWithPlane_) return;
    const int ix = RoundHalfAway(dx);
    const int iy = RoundHalfAway(dy);
    if (plane_ == 0) {
        transforms_.MoveBy(ix, iy, false);
        OffsetRect(&clipRect_, ix, iy);
    }
    OnMove(ix, iy);
}

KrPoint KrOverlay::PlaneOffset(int plane) {
    if (plane < 0 || plane >= kPlanes) return KrPoint{};
    return KrPoint{g_planeIntOffsetX[plane], g_planeIntOffsetY[plane]};
}

int KrOverlay::GetX() const { return scrollsWithPlane_ ? x_ + g_planeIntOffsetX[plane_] : x_; }
int KrOverlay::GetY() const { return scrollsWithPlane_ ? y_ + g_planeIntOffsetY[plane_] : y_; }

void KrOverlay::SetPos(int x, int y) {
    const int oldX = GetX();
    const int oldY = GetY();
    x_ = scrollsWithPlane_ ? x - g_planeIntOffsetX[plane_] : x;
    y_ = scrollsWithPlane_ ? y - g_planeIntOffsetY[plane_] : y;
    // Far-apart positions (a sprite flung off by a huge velocity) give a
    // move that is cut to the int range instead of overflowing.
    const auto delta = [](int now, int before) {
        const std::int64_t d = std::int64_t{now} - before;
        return static_cast<int>(std::clamp<std::int64_t>(d, INT_MIN, INT_MAX));
    };
    const int dx = delta(GetX(), oldX);
    const int dy = delta(GetY(), oldY);
    if (dx != 0 || dy != 0) OnMove(dx, dy);
}

void KrOverlay::StartScreenShake(const std::int32_t (*steps)[2], int count, std::uint32_t period) {
    TheScreenShake().Start(steps, count, period);
}

void KrOverlay::StepScreenShake() { TheScreenShake().Advance(); }

KrPoint KrOverlay::ScreenShakeOffset() { return TheScreenShake().Offset(); }

void KrOverlay::ResetDisplayState() {
    g_dimLayer = 0;
    g_dimPercent = 0;
    g_planesReady = false;
    OverlayDisplay::EnsurePlanes();
    TheScreenShake().Stop();
}
