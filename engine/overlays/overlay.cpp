// Overlay construction, copying, the registry of live overlays, attributes,
// sizes and alignment.

#include <algorithm>
#include <cmath>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "foundation/math/kr_math.h"

// Both are defined in overlay_display.cpp, beside the display table they work on.
void EnsurePlaneTables();
void ForceHide(KrOverlay* o);

namespace {

// The registry of live overlays (a list through the overlays themselves).
KrOverlay* g_registryFirst = nullptr;
int g_registryCount = 0;

}  // namespace

class OverlayRegistry {
public:
    static void Add(KrOverlay* o) {
        o->registryNext_ = g_registryFirst;
        if (g_registryFirst != nullptr) g_registryFirst->registryPrev_ = o;
        g_registryFirst = o;
        ++g_registryCount;
    }
    // Call once per registered overlay. With no previous link o is taken for the head of the list,
    // so a second call would lose the other entries and miscount.
    static void Remove(KrOverlay* o) {
        (o->registryPrev_ != nullptr ? o->registryPrev_->registryNext_ : g_registryFirst) = o->registryNext_;
        if (o->registryNext_ != nullptr) o->registryNext_->registryPrev_ = o->registryPrev_;
        o->registryPrev_ = o->registryNext_ = nullptr;
        --g_registryCount;
    }
    static void DropAllImages() {
        // Only the holder reference goes: each overlay stays registered and keeps its image size
        // and source rectangle.
        for (KrOverlay* o = g_registryFirst; o != nullptr; o = o->registryNext_) o->image_.Reset();
    }
};

namespace {

// A layer outside 0..31 would shift past the layer mask's width and index
// past the display table: it is taken to the nearest layer there is.
int ValidLayer(int layer) { return std::clamp(layer, 0, KrOverlay::kLayers - 1); }

}  // namespace

KrOverlay::KrOverlay(int layer)
    : image_(new DDImage), scratch_(new ScratchHolder), layer_(ValidLayer(layer)) {
    // Overlays can be built before the entry point, so the first one fills in the plane scroll
    // factors; later calls change nothing until the display state is reset.
    EnsurePlaneTables();
    OverlayRegistry::Add(this);
}

// The delegated constructor registers the copy and makes new holders, which CopyAttributes then
// replaces with the source's shared ones.
KrOverlay::KrOverlay(const KrOverlay& source) : KrOverlay(kBackLayer) {
    CopyAttributes(source);
    hitAlphaThreshold_ = source.hitAlphaThreshold_;
}

// By now the object is a plain KrOverlay to virtual calls, so ForceHide reaches KrOverlay::Hide
// even when a subclass overrides Hide. The overlay therefore leaves the display table before its
// memory goes.
KrOverlay::~KrOverlay() {
    image_.Reset();
    ForceHide(this);
    OverlayRegistry::Remove(this);
}

// The holders are shared, not cloned: pixels drawn through one overlay show in the other until one
// of them takes a new holder.
void KrOverlay::CopyAttributes(const KrOverlay& source) {
    image_ = source.image_;
    scratch_ = source.scratch_;
    enabled_ = source.enabled_;
    mirrored_ = source.mirrored_;
    scaleX_ = source.scaleX_;
    scaleY_ = source.scaleY_;
    angle_ = source.angle_;
    tint_ = source.tint_;
    additive_ = source.additive_;
    imageWidth_ = source.imageWidth_;
    imageHeight_ = source.imageHeight_;
    source_ = source.source_;
}

void KrOverlay::DropAllImages() { OverlayRegistry::DropAllImages(); }

int KrOverlay::LiveOverlayCount() { return g_registryCount; }

// --- Attributes

void KrOverlay::SetScale(double x, double y) {
    scaleX_ = x;
    scaleY_ = y;
    // Written as a negated test so that a NaN factor counts as scaled. The exact factors are kept
    // even when the flag is cleared: 1.0005 is stored but sizes ignore it.
    scaled_ = !(std::fabs(x - 1.0) <= 0.001 && std::fabs(y - 1.0) <= 0.001);
}

void KrOverlay::SetTransparency(int percent) {
    if (percent < 0 || percent > 100) return;
    PrepareImageBits();
    // The division cuts: 30 percent gives 255 - 76 = 179.
    const std::uint32_t alpha = static_cast<std::uint32_t>(255 - percent * 255 / 100);
    tint_ = (tint_ & 0x00FFFFFFu) | (alpha << 24);
}

void KrOverlay::SetOpacity(int percent) {
    if (percent < 0 || percent > 100) return;
    // Goes through the virtual SetTransparency, so an override there also sees opacity changes.
    SetTransparency(100 - percent);
}

void KrOverlay::SetDarkness(int percent) {
    // 50 percent gives 127 in each channel. The percentage is not range-checked; the mask keeps an
    // odd value from spilling into the neighbouring channels or the alpha. The old tint colour is
    // replaced, not darkened further.
    const std::uint32_t level = static_cast<std::uint32_t>((100 - percent) * 255 / 100) & 0xFFu;
    tint_ = (tint_ & 0xFF000000u) | (level << 16) | (level << 8) | level;
}

void KrOverlay::SetClipRect(const KrRect& r) {
    // Four zeros are the off switch, and clipRect_ keeps its last value then. An empty rectangle
    // elsewhere, such as (5, 5, 5, 5), still turns the clip on.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
        ownClip_ = false;
        return;
    }
    clipRect_ = r;
    ownClip_ = true;
}

// --- Size and place

int KrOverlay::ScaledWidth() const {
    // Measured from the source rectangle, not the whole image, and without regard to the angle.
    const int w = source_.right - source_.left;
    return scaled_ ? RoundHalfAway(w * scaleX_) : w;
}

int KrOverlay::ScaledHeight() const {
    const int h = source_.bottom - source_.top;
    return scaled_ ? RoundHalfAway(h * scaleY_) : h;
}

KrRect KrOverlay::GetRect() const {
    const int x = GetX();
    const int y = GetY();
    return KrRect{x, y, x + ScaledWidth(), y + ScaledHeight()};
}

bool KrOverlay::IsOffScreen() const {
    const KrRect r = GetRect();
    const EngineHost& host = GetEngineHost();
    // Right and bottom are exclusive, so merely touching an edge counts as off: on a screen 800
    // wide, left 800 is off and 799 is not. Rotation and screen shake are not considered.
    return r.bottom <= 0 || r.right <= 0 || r.top >= host.ScreenHeight() || r.left >= host.ScreenWidth();
}

// Halves the size just as GetCenterX does, so the centre reads back exactly: width 5 centred on 10
// starts at 8, and 8 + 2 is 10.
void KrOverlay::SetCenter(int x, int y) { SetPos(x - ScaledWidth() / 2, y - ScaledHeight() / 2); }

namespace {

bool IsWholeScreen(const KrRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

KrRect OrScreen(const KrRect& r) {
    if (!IsWholeScreen(r)) return r;
    const EngineHost& host = GetEngineHost();
    return KrRect{0, 0, host.ScreenWidth(), host.ScreenHeight()};
}

}  // namespace

void KrOverlay::CenterIn(const KrRect& area) {
    if (IsWholeScreen(area)) {
        const EngineHost& host = GetEngineHost();
        SetCenter(host.ScreenWidth() / 2, host.ScreenHeight() / 2);
        return;
    }
    // Area and overlay are halved separately, so odd sizes round differently from AlignLeftCenter:
    // height 51 in 0..100 starts at 50 - 25 = 25 here, but at 49 / 2 = 24 there.
    SetPos((area.left + area.right) / 2 - ScaledWidth() / 2, (area.top + area.bottom) / 2 - ScaledHeight() / 2);
}

void KrOverlay::AlignTopLeft(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.left, r.top);
}

void KrOverlay::AlignTopRight(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.right - ScaledWidth(), r.top);
}

void KrOverlay::AlignBottomLeft(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.left, r.bottom - ScaledHeight());
}

void KrOverlay::AlignBottomRight(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.right - ScaledWidth(), r.bottom - ScaledHeight());
}

void KrOverlay::AlignTopCenter(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt((r.left + r.right) / 2 - ScaledWidth() / 2, r.top);
}

void KrOverlay::AlignBottomCenter(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt((r.left + r.right) / 2 - ScaledWidth() / 2, r.bottom - ScaledHeight());
}

void KrOverlay::AlignLeftCenter(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.left, (r.top + r.bottom - ScaledHeight()) / 2);
}

void KrOverlay::AlignRightCenter(const KrRect& area) {
    const KrRect r = OrScreen(area);
    AlignAt(r.right - ScaledWidth(), (r.top + r.bottom - ScaledHeight()) / 2);
}
